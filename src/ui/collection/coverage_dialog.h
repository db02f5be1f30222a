// SPDX-License-Identifier: MIT
// How far a collection's art covers its ROMs, per system and media type, and the list of the
// ROMs still without art written to a text file.
#pragma once

#include "collection/coverage.h"

#include <span>
#include <string>
#include <vector>

#include <QDialog>

class FolderPicker;
class QTableWidget;

/// The text of the ROMs without art: a heading per system and media type, "[mastersystem
/// screenshot] 2 without art", then the ROM file names, one a line, exactly as they are; an
/// empty line between two systems and types.
std::string MissingArtText(std::span<const tallowick::MissingArt> missing);

/// The coverage table: one line per system and media type with its ROMs, those matched, those
/// matched doubtfully and those without art, and a line of totals; "Export Missing..." writes
/// the ROMs without art to a text file.
class CoverageDialog : public QDialog {
    Q_OBJECT

public:
    enum Column { kSystem, kMedia, kRoms, kMatched, kDoubtful, kWithoutArt, kColumns };

    CoverageDialog(std::vector<tallowick::CoverageLine> lines,
                   std::vector<tallowick::MissingArt> missing, FolderPicker& picker,
                   QWidget* parent = nullptr);

    QTableWidget& Table() const { return *m_table; }
    /// Asks where to write the ROMs without art and writes them there; false when the user
    /// cancelled or the file could not be written (the user has been told).
    bool ExportMissing();

private:
    std::vector<tallowick::MissingArt> m_missing;
    FolderPicker& m_picker;
    QTableWidget* m_table; ///< a Qt child
};
