// SPDX-License-Identifier: MIT
// The main window's settings and their keys; see window_settings.h.
#include "ui/window/window_settings.h"

#include "ui/list/sort_header_ctrl.h"
#include "ui/list/sort_list_ctrl.h"

#include <algorithm>
#include <vector>

#include <QSettings>
#include <QWidget>

namespace window_settings {

namespace {

const QString kGeometryKey = QStringLiteral("Window/Geometry");
const QString kColumnsKey = QStringLiteral("Window/Columns");
/// How many columns the list had when its columns were kept.
const QString kColumnCountKey = QStringLiteral("Window/ColumnCount");
/// The columns kept before their count was: the list's names, score, ROM folder and "Matched
/// by", which the Target column followed.
constexpr int kColumnsBeforeCountKept = 6;
const QString kCopyLayoutKey = QStringLiteral("Copies/Layout");

QString FolderKey(Browse browse) {
    switch (browse) {
    case Browse::Source:
        return QStringLiteral("Folders/Source");
    case Browse::Rom:
        return QStringLiteral("Folders/Rom");
    case Browse::Dest:
        break;
    }
    return QStringLiteral("Folders/Destination");
}

} // namespace

void RestoreGeometry(QWidget& window) {
    const QByteArray geometry = QSettings().value(kGeometryKey).toByteArray();
    if (!geometry.isEmpty()) {
        window.restoreGeometry(geometry);
    }
}

void SaveGeometry(const QWidget& window) {
    QSettings().setValue(kGeometryKey, window.saveGeometry());
}

void RestoreColumns(CSortListCtrl& list) {
    const QSettings settings;
    const QByteArray columns = settings.value(kColumnsKey).toByteArray();
    if (columns.isEmpty()) {
        return;
    }
    // Qt shows a column that the kept state does not know last, at its default width.
    CSortHeaderCtrl& header = list.Header();
    const int kept = std::max(0, settings.value(kColumnCountKey, kColumnsBeforeCountKept).toInt());
    struct Added {
        int width;
        bool hidden;
        int place; ///< visual index
    };
    std::vector<Added> added;
    for (int column = kept; column < header.count(); ++column) {
        const bool hidden = header.isSectionHidden(column);
        header.setSectionHidden(column, false); // a hidden column's size reads 0
        added.push_back({header.sectionSize(column), hidden, header.visualIndex(column)});
        header.setSectionHidden(column, hidden);
    }
    header.restoreState(columns);
    for (std::size_t i = 0; i < added.size(); ++i) {
        const int column = kept + static_cast<int>(i);
        header.setSectionHidden(column, false);
        header.resizeSection(column, added[i].width);
        header.setSectionHidden(column, added[i].hidden);
        header.moveSection(header.visualIndex(column), added[i].place);
    }
}

void SaveColumns(const CSortListCtrl& list) {
    QSettings settings;
    settings.setValue(kColumnsKey, list.Header().saveState());
    settings.setValue(kColumnCountKey, list.Header().count());
}

QString LastFolder(Browse browse) {
    return QSettings().value(FolderKey(browse)).toString();
}

void SetLastFolder(Browse browse, const QString& folder) {
    QSettings().setValue(FolderKey(browse), folder);
}

bool MatchByTitle() {
    return QSettings().value(QStringLiteral("Settings/MatchByTitle"), false).toBool();
}

void SetMatchByTitle(bool checked) {
    QSettings().setValue(QStringLiteral("Settings/MatchByTitle"), checked);
}

tallowick::Layout CopyLayout() {
    const QString name = QSettings().value(kCopyLayoutKey).toString();
    return tallowick::LayoutNamed(name.toStdString()).value_or(tallowick::Layout::Plain);
}

void SetCopyLayout(tallowick::Layout layout) {
    // By its command-line name, which stays when the list of layouts grows.
    const std::string_view name = tallowick::LayoutName(layout);
    QSettings().setValue(kCopyLayoutKey,
                         QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
}

} // namespace window_settings
