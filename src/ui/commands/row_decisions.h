// SPDX-License-Identifier: MIT
// The review's decisions on the rows, on the list's model and a selection: a candidate or no
// match for the rows in hand, a file picked from the folder of files to rename, the doubtful
// matches cleared, New Names edited one by one, rows deleted. Which key or menu entry asks for
// each is the window's business (see ResultListActions); this is what each does.
#pragma once

#include <cstddef>
#include <vector>

#include <QByteArray>
#include <QObject>

class FolderPickerSlot;
class JobRunner;
class ListEdits;
class QString;
class QWidget;
class ResultListModel;
class RowSelection;
class Session;
struct MatchChoice;
struct WindowContext;

/// The decisions of the review. Every change of the rows is one edit of `edits`, so that it can
/// be undone; none is made while a job runs, since it would change the rows under the job.
/// Dialogs and questions open over `window`.
class RowDecisions : public QObject {
    Q_OBJECT

public:
    explicit RowDecisions(const WindowContext& context);

    /// The rows a decision acts on: the selected ones, else the current one.
    std::vector<int> RowsInHand() const;
    /// Gives each row in hand its candidate of rank `rank` (0 for the first), where it has one,
    /// then makes the row shown after them current and selected.
    void ChooseCandidateOfRowsInHand(std::size_t rank);
    /// Takes the match away from the rows in hand, then goes on as ChooseCandidateOfRowsInHand.
    void ChooseNoMatchForRowsInHand();
    /// Gives `row` the match `fileName` with `score`, as one edit "Choose Match".
    void ChooseMatchOf(int row, const QByteArray& fileName, float score);
    /// Takes the match away from `rows`, as one edit "No Match".
    void ChooseNoMatchFor(const std::vector<int>& rows);
    /// Asks for a file of the source folder and makes it the match of each of `rows`; a file
    /// from elsewhere is refused with a word why.
    void ChooseOtherFile(const std::vector<int>& rows);
    /// Takes the match away from every doubtful row, once the user agrees.
    void ClearDoubtfulMatches();
    /// Asks for the score below which proposed matches are doubtful, and keeps it in the
    /// settings.
    void AskDoubtfulThreshold();
    /// The doubtful threshold kept in the settings, given to the model.
    void RestoreDoubtfulThreshold();
    /// Makes the next doubtful row shown after the current one (`step` 1), or the one before
    /// (-1), the current and selected row.
    void GoToDoubtfulRow(int step);
    /// Deletes every selected row, as one edit; with none selected, only marks the first row.
    void DeleteSelectedRows();
    /// Lets the user edit the New Name of each selected row in turn, in a New Filename dialog;
    /// the names edited before the user stops are one edit.
    void EditSelectedNames();

private:
    /// Gives the rows their matches, as one edit named `name`.
    void ChooseMatches(const QString& name, const std::vector<MatchChoice>& choices);
    /// The same, then makes the row shown after the last of them current and selected.
    void DecideAndGoOn(const QString& name, const std::vector<MatchChoice>& choices);
    /// Lets the user edit the New Name of each of `rows` in turn.
    void EditNames(const std::vector<int>& rows);

    QWidget& m_window;
    Session& m_session;
    const JobRunner& m_jobs;
    ResultListModel& m_model;
    RowSelection& m_selection;
    ListEdits& m_edits;
    const FolderPickerSlot& m_picker;
};
