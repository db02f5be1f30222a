// SPDX-License-Identifier: MIT
// The list saved and opened; see list_file.h.
#include "ui/list/list_file.h"

#include "files/file_text.h"
#include "plan/plan_reader.h"

#include <sstream>
#include <string>
#include <string_view>

#include <QFile>
#include <QObject>
#include <QSaveFile>

namespace {

// A write may take only the bytes that still fit on the disk and report no error; writing the rest
// then fails and sets the reason.
bool WriteAll(QSaveFile& file, std::string_view bytes) {
    while (!bytes.empty()) {
        const qint64 written = file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

tallowick::RowFormat ListFileFormat(const QString& fileName) {
    if (fileName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) {
        return tallowick::RowFormat::Csv;
    }
    if (fileName.endsWith(QLatin1String(".json"), Qt::CaseInsensitive)) {
        return tallowick::RowFormat::Json;
    }
    return tallowick::RowFormat::Tsv;
}

QStringList ListFileFilters() {
    return {QObject::tr("Tab-Separated Values (*.tsv)"),
            QObject::tr("Comma-Separated Values (*.csv)"), QObject::tr("JSON (*.json)")};
}

std::optional<QString> SaveListFile(const QString& path, std::span<const tallowick::ResultRow> rows,
                                    std::size_t candidates, const tallowick::ListExtras* extras,
                                    const tallowick::LayoutExtras* layout) {
    std::ostringstream text;
    tallowick::WriteRows(
        text, rows, ListFileFormat(path),
        {.toTerminal = false, .candidates = candidates, .list = extras, .layout = layout});
    const std::string bytes = text.str();

    // QSaveFile writes a new file beside the old one and renames it over the old one only on
    // commit(); left uncommitted, the new file is removed and the old one kept.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !WriteAll(file, bytes) || !file.commit()) {
        return file.errorString();
    }
    return std::nullopt;
}

std::variant<tallowick::ListFile, QString> OpenListFile(const QString& path) {
    // Looked at before it is read, without waiting: a named pipe or a device without end would
    // hold the window or fill the memory.
    auto read =
        tallowick::ReadRegularFile(QFile::encodeName(path).toStdString(), tallowick::kLargestPlan);
    if (const auto* unread = std::get_if<tallowick::UnreadText>(&read)) {
        return QObject::tr("it %1").arg(
            QString::fromStdString(tallowick::UnreadTextReason(*unread, "a list")));
    }
    std::string& text = std::get<std::string>(read);
    const tallowick::RowFormat format = tallowick::DetectRowFormat(text);
    return tallowick::ReadListFile(std::move(text), format);
}
