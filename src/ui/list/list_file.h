// SPDX-License-Identifier: MIT
// The list as a file on disk: the format its name asks for, and the save and the open
// themselves, without a window. The commands that ask for the file are ListFileActions'.
#pragma once

#include "formats/row_writer.h"
#include "plan/list_file_reader.h"
#include "rows/result_row.h"

#include <cstddef>
#include <optional>
#include <span>
#include <variant>

#include <QString>
#include <QStringList>

/// The format a list is saved in, by the extension of `fileName` whatever its case: CSV for
/// ".csv", JSON for ".json", TSV for any other.
tallowick::RowFormat ListFileFormat(const QString& fileName);

/// The name filters of the file dialog that saves a list, one per format: TSV, CSV, JSON.
QStringList ListFileFilters();

/// Writes `rows` to `path` in the format of its extension (see ListFileFormat), byte for byte as
/// tallowick-cli writes them to a file, with `candidates` candidate columns, and with what
/// `extras` adds when given, and the columns of `layout` (a collection's rows keep their system
/// and media type so). An existing file is replaced only once the new one is complete, so a
/// failure leaves it as it was. Gives nothing once saved, else why the list could not be saved.
std::optional<QString> SaveListFile(const QString& path, std::span<const tallowick::ResultRow> rows,
                                    std::size_t candidates,
                                    const tallowick::ListExtras* extras = nullptr,
                                    const tallowick::LayoutExtras* layout = nullptr);

/// Reads the list saved at `path`, in the format its text shows (see DetectRowFormat): the list,
/// or why the file could not be read, to follow "could not be opened: ". What is no regular file
/// (a named pipe, a device, a folder) is refused at once, as is a file larger than a list may be
/// (kLargestPlan), with its size.
std::variant<tallowick::ListFile, QString> OpenListFile(const QString& path);
