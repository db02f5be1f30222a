// SPDX-License-Identifier: MIT
// The review kept on disk as it is made; see review_autosave.h.
#include "ui/commands/review_autosave.h"

#include "layouts/layout.h"
#include "layouts/media_type.h"
#include "layouts/systems.h"
#include "ui/base/byte_names.h"
#include "ui/base/count_text.h"
#include "ui/commands/list_edits.h"
#include "ui/commands/replace_list_rows.h"
#include "ui/commands/window_context.h"
#include "ui/list/result_list_model.h"
#include "ui/session/folder_path.h"
#include "ui/session/session.h"

#include <algorithm>
#include <functional>
#include <optional>

#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace {

/// Records appended beyond those of the rows before the review is written whole again: a
/// review's file stays within a few times the list's size.
constexpr std::size_t kRecordsBeforeCompacting = 4096;

std::uint64_t HashOf(std::string_view record) {
    // Never 0, which stands for a row not written.
    return std::hash<std::string_view>{}(record) | 1U;
}

int RowsDecidedByHand(const review_record::Review& review) {
    return static_cast<int>(
        std::count_if(review.rows.begin(), review.rows.end(), [](const auto& row) {
            return DecidedByHandOf(row.second) != tallowick::DecidedByHand::Nothing;
        }));
}

/// The collection's pairs as the session holds them, or nothing when a system or media type is
/// one this program no longer knows: the rows then come back as those of a list opened from a
/// file, which a copy refuses rather than copy from the wrong folders.
std::optional<std::vector<tallowick::CollectionPair>>
CollectionPairsOf(const std::vector<review_record::ReviewPair>& saved) {
    std::vector<tallowick::CollectionPair> pairs;
    for (const review_record::ReviewPair& pair : saved) {
        const tallowick::System* system = tallowick::BuiltInSystems().WithId(pair.system);
        const std::optional<tallowick::MediaType> media = tallowick::MediaTypeNamed(pair.media);
        if (system == nullptr || !media) {
            return std::nullopt;
        }
        pairs.push_back({.system = system,
                         .media = *media,
                         .romFolder = pair.romFolder,
                         .artFolder = pair.artFolder});
    }
    return pairs;
}

} // namespace

ReviewAutosave::ReviewAutosave(const WindowContext& context, std::string folder)
    : QObject(&context.window), m_window(context.window), m_model(context.model),
      m_session(context.session), m_context(context), m_folder(std::move(folder)) {
    WatchModel();
}

ReviewAutosave::~ReviewAutosave() {
    if (m_file) {
        m_file->Remove();
    }
}

const std::string& ReviewAutosave::Path() const {
    static const std::string none;
    return m_file ? m_file->Path() : none;
}

void ReviewAutosave::WatchModel() {
    connect(&m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_compactDue = true;
        ScheduleFlush();
    });
    connect(&m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { MarkRows(first, last); });
    connect(&m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                MarkRows(topLeft.row(), bottomRight.row());
            });
    connect(&m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                for (int row = first; row <= last; ++row) {
                    m_removed.push_back(m_model.IdOf(row));
                }
                ScheduleFlush();
            });
    // Deletes and their undoing change the rows' layout; a sort does too, and costs no record.
    connect(&m_model, &QAbstractItemModel::layoutChanged, this, [this] {
        m_rowsMoved = true;
        ScheduleFlush();
    });
}

void ReviewAutosave::MarkRows(int first, int last) {
    for (int row = std::max(first, 0); row <= last && row < m_model.rowCount(); ++row) {
        m_dirty.push_back(m_model.IdOf(row));
    }
    ScheduleFlush();
}

void ReviewAutosave::NoteFolders() {
    if (FoldersNow() != m_foldersWritten) {
        ScheduleFlush();
    }
}

void ReviewAutosave::ScheduleFlush() {
    if (!m_flushScheduled) {
        m_flushScheduled = true;
        QTimer::singleShot(0, this, &ReviewAutosave::Flush);
    }
}

review_record::ReviewFolders ReviewAutosave::FoldersNow() const {
    review_record::ReviewFolders folders{m_session.SourceFolder().Picked(),
                                         m_session.RomFolder().Picked(),
                                         m_session.DestFolder().Picked(),
                                         {},
                                         {},
                                         {}};
    for (const FolderPath& folder : m_session.RomFolders()) {
        folders.roms.push_back(folder.Picked());
    }
    for (const tallowick::CollectionPair& pair : m_session.CollectionPairs()) {
        folders.pairs.push_back({pair.system->id, std::string(tallowick::MediaTypeName(pair.media)),
                                 pair.romFolder, pair.artFolder});
    }
    folders.layout = std::string(tallowick::LayoutName(m_session.CopyLayout().layout));
    return folders;
}

void ReviewAutosave::Flush() {
    m_flushScheduled = false;
    // A window that never had rows leaves nothing to offer back.
    if (!m_file && m_model.rowCount() == 0) {
        m_dirty.clear();
        m_removed.clear();
        return;
    }
    if (!EnsureFile()) {
        return;
    }
    if (m_compactDue) {
        Compact();
        return;
    }
    std::string records = ChangedRecords();
    if (const review_record::ReviewFolders folders = FoldersNow(); folders != m_foldersWritten) {
        records += review_record::FoldersRecord(folders);
        m_foldersWritten = folders;
        ++m_records;
    }
    if (records.empty()) {
        return;
    }
    if (const std::string why = m_file->Append(records); !why.empty()) {
        // The rows taken as written were not, and a torn record may be left, past which a
        // restore reads nothing: the next save writes the whole review again.
        m_compactDue = true;
        Fail(why);
        return;
    }
    m_failed = false;
    if (m_records > 2 * static_cast<std::size_t>(m_model.rowCount()) + kRecordsBeforeCompacting) {
        Compact();
    }
}

std::string ReviewAutosave::ChangedRecords() {
    std::string records;
    const auto takeOut = [&](review_record::RowId id) {
        if (id < m_written.size() && m_written[id] != 0) {
            records += review_record::RemovalRecord(id);
            m_written[id] = 0;
            ++m_records;
        }
    };
    for (const review_record::RowId id : m_removed) {
        takeOut(id);
    }
    m_removed.clear();
    if (m_rowsMoved) {
        // Rows deleted or put back in one change: known by the numbers the list holds now.
        for (review_record::RowId id = 0; id < m_written.size(); ++id) {
            if (m_model.RowOfId(id) < 0) {
                takeOut(id);
            }
        }
        // Rows put back are those not written: the others need not be looked at again.
        for (int row = 0; row < m_model.rowCount(); ++row) {
            const review_record::RowId id = m_model.IdOf(row);
            if (id >= m_written.size() || m_written[id] == 0) {
                m_dirty.push_back(id);
            }
        }
        m_rowsMoved = false;
    }
    std::sort(m_dirty.begin(), m_dirty.end());
    m_dirty.erase(std::unique(m_dirty.begin(), m_dirty.end()), m_dirty.end());
    for (const review_record::RowId id : m_dirty) {
        const int row = m_model.RowOfId(id);
        if (row < 0) {
            continue;
        }
        std::string record = review_record::RowRecord(id, *m_model.Row(row));
        const std::uint64_t hash = HashOf(record);
        if (id >= m_written.size()) {
            m_written.resize(id + 1, 0);
        }
        // A change of the whole list's look (the doubtful threshold) rewrites no row.
        if (m_written[id] != hash) {
            m_written[id] = hash;
            records += record;
            ++m_records;
        }
    }
    m_dirty.clear();
    return records;
}

void ReviewAutosave::Compact() {
    m_compactDue = false;
    m_rowsMoved = false;
    m_dirty.clear();
    m_removed.clear();
    m_written.assign(m_written.size(), 0);
    m_foldersWritten = FoldersNow();
    std::string text =
        review_record::HeaderRecord() + review_record::FoldersRecord(m_foldersWritten);
    for (int row = 0; row < m_model.rowCount(); ++row) {
        const review_record::RowId id = m_model.IdOf(row);
        std::string record = review_record::RowRecord(id, *m_model.Row(row));
        if (id >= m_written.size()) {
            m_written.resize(id + 1, 0);
        }
        m_written[id] = HashOf(record);
        text += record;
    }
    m_records = 2 + static_cast<std::size_t>(m_model.rowCount());
    if (const std::string why = m_file->Replace(text); !why.empty()) {
        Fail(why);
        m_compactDue = true; // the next change tries again
        return;
    }
    m_failed = false;
}

bool ReviewAutosave::EnsureFile() {
    if (m_file) {
        return true;
    }
    auto made = ReviewFile::Create(m_folder);
    if (auto* why = std::get_if<std::string>(&made)) {
        Fail(*why);
        return false;
    }
    m_file.emplace(std::move(std::get<ReviewFile>(made)));
    m_compactDue = true;
    return true;
}

void ReviewAutosave::Fail(const std::string& why) {
    if (!m_failed) {
        m_failed = true;
        emit failed(tr("The review cannot be kept safe from a crash: %1. Save the list now and "
                       "then (Ctrl+Shift+S).")
                        .arg(ShownPath(why)));
    }
}

bool ReviewAutosave::OfferUnownedReview() {
    for (ReviewFile& file : ReviewFile::ClaimUnowned(m_folder)) {
        const std::optional<std::string> text = file.ReadAll();
        if (!text) {
            continue; // left for a later start, when the disk may read again
        }
        auto review = review_record::ReadReview(*text);
        if (!review || review->rows.empty()) {
            file.Remove(); // nothing in it to bring back
            continue;
        }
        QMessageBox box(QMessageBox::Question, m_window.windowTitle(),
                        tr("Restore the review that was not closed?"), QMessageBox::NoButton,
                        &m_window);
        box.setObjectName(QStringLiteral("restoreReview"));
        box.setInformativeText(
            tr("Tallowick ended while a list of %1 rows was under review, %2 of them decided by "
               "hand, of the files in %3. Restore brings the list back as it was; Discard "
               "forgets it.")
                .arg(CountText(review->rows.size()))
                .arg(CountText(RowsDecidedByHand(*review)))
                .arg(review->folders.source.empty() ? tr("no folder")
                                                    : ShownPath(review->folders.source)));
        QPushButton* restore = box.addButton(tr("&Restore"), QMessageBox::AcceptRole);
        QPushButton* discard = box.addButton(tr("&Discard"), QMessageBox::DestructiveRole);
        box.setDefaultButton(restore);
        box.setEscapeButton(discard);
        box.exec();
        if (box.clickedButton() != restore) {
            file.Remove();
            return false;
        }
        Restore(std::move(*review));
        // Only once the review is safe in this window's file.
        Flush();
        if (m_file && !m_failed) {
            file.Remove();
        }
        return true;
    }
    return false;
}

void ReviewAutosave::Restore(review_record::Review review) {
    const review_record::ReviewFolders& folders = review.folders;
    // No saved list holds the decisions brought back: closing asks to save them.
    const ListEdits::Unsaved unsaved =
        RowsDecidedByHand(review) > 0 ? ListEdits::Unsaved::HandEdits : ListEdits::Unsaved::Nothing;
    ListRowsAnew anew{.rows = {}, .folders = {}, .unsaved = unsaved};
    for (auto& [id, row] : review.rows) {
        anew.rows.push_back(std::move(row));
    }
    // Each row's files lie in its pair's folders in a collection, else in the source folder.
    if (auto pairs = CollectionPairsOf(folders.pairs); pairs && !pairs->empty()) {
        anew.folders = RowsOfCollection{std::move(*pairs)};
    } else {
        anew.folders =
            RowsOfOneSource{FolderPath(folders.source), {folders.roms.begin(), folders.roms.end()}};
    }
    ReplaceListRows(m_context, std::move(anew));
    m_session.SetRomFolder(FolderPath(folders.romPickedLast));
    m_session.SetDestFolder(FolderPath(folders.dest));
    emit restored(QString::fromStdString(folders.layout));
}
