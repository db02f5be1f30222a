// SPDX-License-Identifier: MIT
// The settings kept between runs, under their keys; see stored_settings.h.
#include "ui/settings/stored_settings.h"

#include "matching/match_band.h"
#include "ui/settings/settings_keys.h"

#include <algorithm>

#include <QFileInfo>
#include <QSettings>

namespace stored_settings {

namespace {

/// The columns kept before their count was: the list's names, score, ROM folder and "Matched
/// by", which the Target column followed.
constexpr int kColumnsBeforeCountKept = 6;

// Dest breaks out to the return after the switch, so any value the cases do not name also reads
// and writes the destination folder's key.
QLatin1StringView FolderKey(Browse browse) {
    switch (browse) {
    case Browse::Source:
        return kSourceFolderKey;
    case Browse::Rom:
        return kRomFolderKey;
    case Browse::Dest:
        break;
    }
    return kDestFolderKey;
}

} // namespace

// A default-constructed QSettings uses the application's organisation and name, so every function
// here reads and writes the same store.
QByteArray WindowGeometry() {
    return QSettings().value(kGeometryKey).toByteArray();
}

void StoreWindowGeometry(const QByteArray& geometry) {
    QSettings().setValue(kGeometryKey, geometry);
}

// An empty header state counts as never stored. A state written before the count was kept reads as
// six columns, and a negative stored count reads as 0.
std::optional<KeptColumns> ListColumns() {
    const QSettings settings;
    QByteArray state = settings.value(kColumnsKey).toByteArray();
    if (state.isEmpty()) {
        return std::nullopt;
    }
    return KeptColumns{
        .state = std::move(state),
        .count = std::max(0, settings.value(kColumnCountKey, kColumnsBeforeCountKept).toInt())};
}

void StoreListColumns(const QByteArray& state, int count) {
    QSettings settings;
    settings.setValue(kColumnsKey, state);
    settings.setValue(kColumnCountKey, count);
}

QByteArray StoredColumnWidths(int controlId) {
    return QSettings().value(ColumnWidthsKey(controlId)).toByteArray();
}

QString LastFolder(Browse browse) {
    return QSettings().value(FolderKey(browse)).toString();
}

void StoreLastFolder(Browse browse, const QString& folder) {
    QSettings().setValue(FolderKey(browse), folder);
}

// Unchecked on the first run.
bool StoredMatchByTitle() {
    return QSettings().value(kMatchByTitleKey, false).toBool();
}

void StoreMatchByTitle(bool checked) {
    QSettings().setValue(kMatchByTitleKey, checked);
}

// A missing or unrecognised layout name falls back to the plain folder.
tallowick::Layout StoredLayout() {
    const QString name = QSettings().value(kCopyLayoutKey).toString();
    return tallowick::LayoutNamed(name.toStdString()).value_or(tallowick::Layout::Plain);
}

void StoreLayout(tallowick::Layout layout) {
    // By its command-line name, which stays when the list of layouts grows.
    const std::string_view name = tallowick::LayoutName(layout);
    // The name's size is passed explicitly because a string_view need not end in a null character.
    QSettings().setValue(kCopyLayoutKey,
                         QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
}

double StoredDoubtfulBelow() {
    return QSettings().value(kDoubtfulBelowKey, tallowick::kDefaultDoubtfulBelow).toDouble();
}

void StoreDoubtfulBelow(double score) {
    QSettings().setValue(kDoubtfulBelowKey, score);
}

QString ListFolder() {
    return QSettings().value(kListFolderKey).toString();
}

// Keeps only the absolute folder, not the file: a relative "lists/a.txt" is stored as the working
// directory's absolute path followed by "/lists".
void StoreListFolder(const QString& listPath) {
    QSettings().setValue(kListFolderKey, QFileInfo(listPath).absolutePath());
}

} // namespace stored_settings
