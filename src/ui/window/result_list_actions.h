// SPDX-License-Identifier: MIT
// How a person reaches the review from the result list: its row menu, its decision keys, the
// filters of its Show menu and Undo/Redo, each wired to the row decisions and the list's edits.
// The decisions themselves are RowDecisions'; this only asks for them.
#pragma once

#include "ui/list/rows_shown.h"

#include <functional>
#include <map>
#include <vector>

#include <QObject>

class CSortListCtrl;
class CollectionFilter;
class JobRunner;
class ListEdits;
class QAction;
class QActionGroup;
class QKeyEvent;
class QMenu;
class QPoint;
class QWidget;
class RowDecisions;
class Session;
struct WindowContext;

/// The window's own actions that the row menu offers below the row commands, in this order.
struct WindowActions {
    QAction* preview;
    QAction* find;
    QAction* openList;
    QAction* saveList;
    QAction* undoLastCopy;
    QAction* coverage; ///< of a collection's rows
};

/// The result list's menu, keys and filters. The commands that the row menu shares with the
/// keyboard are actions of the window, so that their keys work wherever the focus is in it.
/// None runs while a job does: they would start a second job or change the rows under it.
///
/// One key per decision, in the list: 1 to 9 choose that candidate, 0 and Backspace no match,
/// for the current row or the rows selected; the next row shown is then current and selected.
/// F2 edits the New Names; N and Shift+N go to the next and the previous doubtful row shown.
///
/// Every change of the rows is an edit of `edits`, undone with Ctrl+Z and done again with
/// Ctrl+Shift+Z (and the platform's keys for these), also from the row menu.
class ResultListActions : public QObject {
    Q_OBJECT

public:
    /// Reaches the context's rows through `list`, its view, and decides on them with
    /// `decisions`.
    ResultListActions(const WindowContext& context, CSortListCtrl& list, RowDecisions& decisions,
                      WindowActions windowActions);

    /// Shows the rows of `rows` only, of the system and media type the collection's filter
    /// chose.
    void ShowRows(RowsShown rows);
    /// Which system and media type of a collection's rows the list shows.
    CollectionFilter& SystemMediaFilter() const { return *m_collectionFilter; }
    RowsShown RowsShownNow() const { return m_rowsShown; }

    /// The decision keys and N and Shift+N act only while enabled: not while the keys are the
    /// find line's.
    void SetReviewKeysEnabled(bool enabled);

    /// Undoes the last edit of the list (Ctrl+Z), and does it again (Ctrl+Shift+Z).
    QAction& UndoAction() const { return *m_undoAction; }
    QAction& RedoAction() const { return *m_redoAction; }

signals:
    /// "Rename" in the row menu: copy the selected rows now.
    void renameAsked();
    /// The list shows other rows.
    void rowsShownChanged(RowsShown rows);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateActions();
    void CreateUndoActions();
    /// Acts on a key pressed in the list; false for the keys that are not decisions.
    bool OnDecisionKey(const QKeyEvent& event);
    /// Goes to the next doubtful row shown (`step` 1) or the one before (-1), with the focus
    /// on the list, where the keys of the decisions that follow go.
    void GoToDoubtfulRow(int step);
    void OnListRightClick(const QPoint& position);
    /// The "Choose Match" submenu for the selected `rows`; `commands` gets what its actions do.
    void AddChooseMatchMenu(QMenu& menu, const std::vector<int>& rows,
                            std::map<const QAction*, std::function<void()>>& commands);
    /// The row's ranked candidates, and its match if that is none of them, as choices.
    void AddCandidateActions(QMenu& menu, int row,
                             std::map<const QAction*, std::function<void()>>& commands);
    /// The list-wide commands of the row menu: what it shows, and what is done to all rows.
    void AddListCommands(QMenu& menu);

    QWidget& m_window;
    const Session& m_session;
    const JobRunner& m_jobs;
    CSortListCtrl& m_list;
    RowDecisions& m_decisions;
    ListEdits& m_edits;
    WindowActions m_windowActions;
    RowsShown m_rowsShown = RowsShown::All;
    bool m_reviewKeysEnabled = true;

    // Qt children of the window.
    QActionGroup* m_showGroup;
    CollectionFilter* m_collectionFilter;
    std::map<RowsShown, QAction*> m_showActions;
    QAction* m_doubtfulThresholdAction;
    QAction* m_clearDoubtfulAction;
    QAction* m_nextDoubtfulAction;
    QAction* m_previousDoubtfulAction;
    QAction* m_undoAction;
    QAction* m_redoAction;
};
