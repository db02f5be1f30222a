// SPDX-License-Identifier: MIT
// The review kept on disk as it is made, so that a crash or a kill loses no decision made by
// hand: the list is written once when it is filled, then each change of a row as a small record
// of its own, compacted now and then. At the next start, a review that no living window holds
// is offered back. The records are review_record.h's, the locked file review_file.h's.
#pragma once

#include "ui/session/review_file.h"
#include "ui/session/review_record.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

class QWidget;
class ResultListModel;
class Session;
struct WindowContext;

/// Keeps the review of the window's rows in a file of its own under `folder` while the window
/// lives: every change of its rows, and the folders and layout of its session as NoteFolders
/// gives them.
/// Changes are written at the end of the turn of the event loop that made them, all at once,
/// and synced. The file is removed when the object ends (the window's normal end); a crash or a
/// kill leaves it, for OfferUnownedReview to find at the next start.
class ReviewAutosave : public QObject {
    Q_OBJECT

public:
    explicit ReviewAutosave(const WindowContext& context, std::string folder = ReviewsFolder());
    ~ReviewAutosave() override;

    /// The folders or the layout of the session may have changed.
    void NoteFolders();
    /// When a review that no living window holds is found, asks once "Restore" or "Discard"
    /// over the window. Restore makes its rows, folders and layout the window's, with every
    /// decision made by hand, and takes it over; Discard removes it. True once restored.
    bool OfferUnownedReview();
    /// Writes what changed now, rather than at the end of the turn.
    void Flush();
    /// The file the review is kept in; empty until the list first had rows.
    const std::string& Path() const;

signals:
    /// A review was restored with the layout named `layout` ("plain", "retroarch"): the window
    /// shows its folders and layout.
    void restored(const QString& layout);
    /// The review could not be kept on disk: what failed, for the user.
    void failed(const QString& message);

private:
    void WatchModel();
    void MarkRows(int first, int last);
    void ScheduleFlush();
    /// The records of the rows changed, added and taken out since the last flush.
    std::string ChangedRecords();
    /// Writes the whole review anew in place of the records so far.
    void Compact();
    review_record::ReviewFolders FoldersNow() const;
    void Restore(review_record::Review review);
    bool EnsureFile();
    void Fail(const std::string& why);

    QWidget& m_window;
    const ResultListModel& m_model;
    Session& m_session;
    const WindowContext& m_context; ///< what a restored review's rows replace
    std::string m_folder;
    std::optional<ReviewFile> m_file;
    /// A hash of the record last written of each row by its number; 0 for a row not written
    /// (or taken out).
    std::vector<std::uint64_t> m_written;
    std::vector<review_record::RowId> m_dirty;   ///< rows that may have changed
    std::vector<review_record::RowId> m_removed; ///< rows taken out one by one
    review_record::ReviewFolders m_foldersWritten;
    std::size_t m_records = 0; ///< in the file, since it was last written whole
    bool m_compactDue = true;  ///< the list was made anew
    bool m_rowsMoved = false;  ///< rows may have gone or come back in one change of the layout
    bool m_flushScheduled = false;
    bool m_failed = false; ///< told once, until a write succeeds again
};
