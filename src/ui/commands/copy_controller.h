// SPDX-License-Identifier: MIT
// The main window's copies: "Go!", "Rename" and "Undo Last Copy...", with what the user is asked
// before and told after. The copying and its journal are the core's; this is what the window
// does around them.
#pragma once

#include "rows/result_row.h"
#include "ui/list/rows_shown.h"

#include <string>
#include <vector>

#include <QObject>

class QAction;
class JobRunner;
class QWidget;
class ResultListModel;
class RowSelection;
class Session;
struct WindowContext;

/// What the main window writes: the copies of "Go!" and "Rename" under the progress window,
/// laid out as the session's layout says, with the warning before "Go!" and the summary after.
class CopyController : public QObject {
    Q_OBJECT

public:
    explicit CopyController(const WindowContext& context);

    /// "Undo Last Copy...", after a question.
    QAction& UndoLastCopyAction() const { return *m_undoLastCopyAction; }

    /// "Go!": copies every row the list holds, as it shows them, once the user agrees to copy
    /// rows that share a New Name or have one that cannot be a file name. A layout that lacks
    /// the system or the media type copies nothing, and the user is told what to choose.
    void CopyAllRows();
    /// "Rename": copies the files of the selected rows at once, the way "Go!" copies every row.
    void RenameSelectedRows();
    /// "Undo Last Copy...": says what undoing the last copy run would do and, once the user
    /// agrees, does it.
    void UndoLastCopy();

signals:
    /// The user asked to see the rows the warning before "Go!" was about.
    void showRowsAsked(RowsShown rows);

private:
    /// Whether the layout has what it needs to place the copies; when not, says what to choose
    /// and where.
    bool LayoutIsComplete();
    /// True when every row of `rows` lies where the session looks for its files; else tells
    /// that nothing is copied, and why.
    bool PairsHoldRows(const std::vector<tallowick::ResultRow>& rows);
    /// Before "Go!" copies: when rows share a New Name or have one that cannot be a file name,
    /// says so and lets the user copy anyway (true) or see those rows instead (false).
    bool ConfirmNewNames();
    /// Copies the rows' files under the progress window as one journaled run, laid out by the
    /// session's layout (with the gamelist of a layout that keeps one), then tells the user what
    /// was done, with the offer to undo it.
    void CopyRowsAndReport(const std::vector<tallowick::ResultRow>& rows);
    /// Undoes the run whose journal is at `journalPath` under the progress window, then tells
    /// the user what came back and what was left as it was.
    void UndoAndReport(const std::string& journalPath);

    QWidget& m_window;
    Session& m_session;
    JobRunner& m_jobs;
    const ResultListModel& m_model;
    const RowSelection& m_selection;
    QAction* m_undoLastCopyAction; ///< a Qt child of the window
};
