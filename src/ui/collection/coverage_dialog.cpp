// SPDX-License-Identifier: MIT
// The coverage of a collection by its art; see coverage_dialog.h.
#include "ui/collection/coverage_dialog.h"

#include "layouts/systems.h"
#include "ui/base/byte_names.h"
#include "ui/base/count_text.h"
#include "ui/base/message_box.h"
#include "ui/dialogs/folder_picker.h"

#include <optional>
#include <string>

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>

using tallowick::CoverageLine;
using tallowick::MissingArt;

namespace {

// Cells are read-only. Number cells are right-aligned so the counts line up by digit.
QTableWidgetItem* Cell(const QString& text, bool number) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    if (number) {
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    return item;
}

// A null system gives an empty id, so its heading and table cell show no system name.
std::string SystemId(const tallowick::System* system) {
    return system != nullptr ? system->id : std::string();
}

// A system without art of any media type shows "-" for its media type.
std::string MediaText(const std::optional<tallowick::MediaType>& media) {
    return media ? std::string(tallowick::MediaTypeName(*media)) : "-";
}

} // namespace

// Groups only neighbouring entries with the same system and media type. Entries of one pair that
// are split apart get two headings, so `missing` should arrive grouped. Example: entries (snes,
// box, a), (snes, box, b), (nes, box, c) give "[snes box] 2 without art\na\nb\n", then '\n', then
// "[nes box] 1 without art\nc\n". The '\n' added before each later heading follows the last name's
// own newline, which makes the empty line.
std::string MissingArtText(std::span<const MissingArt> missing) {
    std::string text;
    // `first` is not advanced here: the loop that writes the names moves it to `end`, the start of
    // the next group.
    for (std::size_t first = 0; first < missing.size();) {
        std::size_t end = first;
        while (end < missing.size() && missing[end].system == missing[first].system &&
               missing[end].media == missing[first].media) {
            ++end;
        }
        if (!text.empty()) {
            text += '\n';
        }
        text += '[' + SystemId(missing[first].system) + ' ' + MediaText(missing[first].media) +
                "] " + std::to_string(end - first) + " without art\n";
        // Writes each ROM name of the group and leaves `first` at `end`.
        for (; first < end; ++first) {
            text += missing[first].romName + '\n';
        }
    }
    return text;
}

// The table gets one row per coverage line plus a last row for the totals.
CoverageDialog::CoverageDialog(std::vector<CoverageLine> lines, std::vector<MissingArt> missing,
                               FolderPicker& picker, QWidget* parent)
    : QDialog(parent), m_missing(std::move(missing)), m_picker(picker) {
    setObjectName(QStringLiteral("coverageDialog"));
    setWindowTitle(tr("Collection: Coverage by Art"));
    auto* layout = new QVBoxLayout(this);
    m_table = new QTableWidget(static_cast<int>(lines.size()) + 1, kColumns, this);
    m_table->setObjectName(QStringLiteral("coverageTable"));
    m_table->setHorizontalHeaderLabels(
        {tr("System"), tr("Media"), tr("ROMs"), tr("Matched"), tr("Doubtful"), tr("Without Art")});
    m_table->verticalHeader()->hide();
    // Starts at zero and sums every line's counts for the totals row.
    CoverageLine total;
    const auto fill = [this](int row, const QString& system, const QString& media,
                             const CoverageLine& line) {
        m_table->setItem(row, kSystem, Cell(system, false));
        m_table->setItem(row, kMedia, Cell(media, false));
        m_table->setItem(row, kRoms, Cell(CountText(line.roms), true));
        m_table->setItem(row, kMatched, Cell(CountText(line.matched), true));
        m_table->setItem(row, kDoubtful, Cell(CountText(line.doubtful), true));
        m_table->setItem(row, kWithoutArt, Cell(CountText(line.withoutArt), true));
    };
    for (std::size_t row = 0; row < lines.size(); ++row) {
        const CoverageLine& line = lines[row];
        // Lines with no media type show "-" in the Media column, as MediaText gives it.
        fill(static_cast<int>(row), ShownName(SystemId(line.system)),
             ShownName(MediaText(line.media)), line);
        total.roms += line.roms;
        total.matched += line.matched;
        total.doubtful += line.doubtful;
        total.withoutArt += line.withoutArt;
    }
    // The totals row has an empty Media cell, because it spans every media type.
    fill(static_cast<int>(lines.size()), tr("All"), {}, total);
    QFont bold = font();
    bold.setBold(true);
    // Each cell of the totals row exists, because fill() set all six just above, so item() is not
    // null here.
    for (int column = 0; column < kColumns; ++column) {
        m_table->item(static_cast<int>(lines.size()), column)->setFont(bold);
    }
    m_table->resizeColumnsToContents();
    layout->addWidget(m_table);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* exportButton =
        box->addButton(tr("Export Missing..."), QDialogButtonBox::ActionRole);
    exportButton->setObjectName(QStringLiteral("exportMissingButton"));
    // With no ROM left without art there is nothing to export, so the button starts disabled.
    exportButton->setEnabled(!m_missing.empty());
    exportButton->setToolTip(tr("Writes the ROMs without art to a text file, by system and "
                                "media type"));
    connect(exportButton, &QPushButton::clicked, this, &CoverageDialog::ExportMissing);
    // The Close button reports rejected(), so closing goes through reject().
    connect(box, &QDialogButtonBox::rejected, this, &CoverageDialog::reject);
    layout->addWidget(box);
    resize(560, 420);
}

// A cancelled picker, or an empty path, returns false with no message. QSaveFile writes to a
// temporary file and replaces the target only on commit(). A failed open, a short write or a
// failed commit therefore leaves any existing file as it was. Any of these failures shows the
// warning with the file's error text.
bool CoverageDialog::ExportMissing() {
    const std::optional<QString> path = m_picker.PickSaveFile(
        tr("Write the ROMs without art to..."),
        QDir::home().filePath(QStringLiteral("missing-art.txt")), {tr("Text files (*.txt)")}, this);
    if (!path || path->isEmpty()) {
        return false;
    }
    // The text is built only once a path has been chosen.
    const std::string text = MissingArtText(m_missing);
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit()) {
        ShowMessage(*this, QMessageBox::Warning, QStringLiteral("exportFailed"),
                    tr("The list of ROMs without art could not be written to %1: %2. Choose "
                       "another file.")
                        .arg(*path, file.errorString()));
        return false;
    }
    return true;
}
