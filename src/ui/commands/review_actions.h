// SPDX-License-Identifier: MIT
#pragma once

#include "ui/list/rows_shown.h"

#include <functional>
#include <map>
#include <vector>

#include <QObject>

class CSortListCtrl;
class FolderPicker;
class JobRunner;
class ListEdits;
class QAction;
class QActionGroup;
class QCheckBox;
class QKeyEvent;
class QMenu;
class QPoint;
class QWidget;
class Session;
struct MatchChoice;

/// The commands of the review of the rows: the row menu (Rename, Modify, Delete, Choose Match),
/// the filters of the Show menu, the doubtful matches, and the keys and clicks of the list.
/// The commands that the row menu shares with the keyboard are actions of the window, so that
/// their keys work wherever the focus is in it. None runs while a job does: they would start a
/// second job or change the rows under it.
///
/// One key per decision, in the list: 1 to 9 choose that candidate, 0 and Backspace no match,
/// for the current row or the rows selected; the next row shown is then current and selected.
/// F2 edits the New Names; N and Shift+N go to the next and the previous doubtful row shown.
///
/// Every change of the rows is an edit of `edits`, undone with Ctrl+Z and done again with
/// Ctrl+Shift+Z (and the platform's keys for these), also from the row menu.
class ReviewActions : public QObject {
    Q_OBJECT

public:
    ReviewActions(QWidget& window, Session& session, const JobRunner& jobs, CSortListCtrl& list,
                  const QCheckBox& ignoreBrackets, ListEdits& edits);

    void SetFolderPicker(FolderPicker& picker) { m_picker = &picker; }

    /// Shows the rows of `rows` only.
    void ShowRows(RowsShown rows);
    RowsShown Shown() const { return m_rowsShown; }
    /// Deletes every selected row and marks the row that took the place of the last one.
    void DeleteSelectedRows();
    /// Lets the user edit the New Name of each selected row in turn, in a New Filename dialog.
    void EditSelectedNames();
    /// Takes the match away from every doubtful row, once the user agrees.
    void ClearDoubtfulMatches();
    /// Asks for the score below which proposed matches are doubtful, and keeps it in the
    /// settings.
    void AskDoubtfulThreshold();
    /// The doubtful threshold kept in the settings, given to the list.
    void RestoreDoubtfulThreshold();
    /// Makes the next doubtful row shown after the current one (`step` 1), or the one before
    /// (-1), the current and selected row.
    void GoToDoubtfulRow(int step);

    /// Shows and hides the preview window (F3).
    QAction& PreviewAction() const { return *m_actPreview; }
    /// Saves the list (Ctrl+Shift+S).
    QAction& SaveListAction() const { return *m_actSaveList; }
    /// Undoes the last copy run, after a question.
    QAction& UndoLastCopyAction() const { return *m_actUndoLastCopy; }
    /// Opens a saved list (Ctrl+O).
    QAction& OpenListAction() const { return *m_actOpenList; }
    /// Undoes the last edit of the list (Ctrl+Z), and does it again (Ctrl+Shift+Z).
    QAction& UndoAction() const { return *m_actUndo; }
    QAction& RedoAction() const { return *m_actRedo; }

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
    /// Gives the rows their matches, as one edit named `name`.
    void ChooseMatches(const QString& name, const std::vector<MatchChoice>& choices);
    /// Lets the user edit the New Name of each of `rows` in turn.
    void EditNames(const std::vector<int>& rows);
    /// Acts on a key pressed in the list; false for the keys that are not decisions.
    bool OnDecisionKey(const QKeyEvent& event);
    /// The rows a decision key acts on: the selected ones, else the current one.
    std::vector<int> RowsToDecide() const;
    /// Gives the rows their matches as one edit named `name`, then makes the row shown after the
    /// last of them current and selected.
    void DecideAndGoOn(const QString& name, const std::vector<MatchChoice>& choices);
    void OnListRightClick(const QPoint& position);
    /// The "Choose Match" submenu for the selected `rows`; `commands` gets what its actions do.
    void AddChooseMatchMenu(QMenu& menu, const std::vector<int>& rows,
                            std::map<const QAction*, std::function<void()>>& commands);
    /// The row's ranked candidates, and its match if that is none of them, as choices.
    void AddCandidateActions(QMenu& menu, int row,
                             std::map<const QAction*, std::function<void()>>& commands);
    /// Asks for a file of the source folder and makes it the match of each of `rows`.
    void ChooseOtherFile(const std::vector<int>& rows);
    /// The list-wide commands of the row menu: what it shows, and what is done to all rows.
    void AddListCommands(QMenu& menu);

    QWidget& m_window;
    Session& m_session;
    const JobRunner& m_jobs;
    CSortListCtrl& m_list;
    const QCheckBox& m_ignoreBrackets;
    ListEdits& m_edits;
    FolderPicker* m_picker = nullptr; ///< the window's; not owned
    RowsShown m_rowsShown = RowsShown::All;

    // Qt children of the window.
    QActionGroup* m_showGroup;
    std::map<RowsShown, QAction*> m_showActions;
    QAction* m_actDoubtfulThreshold;
    QAction* m_actClearDoubtful;
    QAction* m_actPreview;
    QAction* m_actSaveList;
    QAction* m_actUndoLastCopy;
    QAction* m_actOpenList;
    QAction* m_actNextDoubtful;
    QAction* m_actPreviousDoubtful;
    QAction* m_actUndo;
    QAction* m_actRedo;
};
