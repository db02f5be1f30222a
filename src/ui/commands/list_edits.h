// SPDX-License-Identifier: MIT
// Undo and Redo of the list. Each edit keeps only the rows it changed, known by their own
// numbers, so that an undo costs what the edit changed and still holds after a sort. Whether
// decisions made by hand are still unsaved is read from the same edits, so it is here too.
#pragma once

#include "ui/commands/edit_history.h"

#include <cstddef>
#include <functional>
#include <vector>

#include <QObject>
#include <QString>

class ResultListModel;
class RowSelection;

/// The edits of the list that can be undone and done again: deletes, and changes of rows
/// (choices of a match, edits of a New Name, a lookup run anew). Each edit keeps only the rows
/// it changed, in the state the list is not in (as they were until it is undone, as they became
/// after), and the selection before and after, so that undoing it costs what the edit changed,
/// not what the list holds. Rows are known by their own numbers, so an edit is undone right
/// after the list has been sorted too. The edits kept hold at most `memoryBudget` bytes or so:
/// beyond it the oldest are let go, and editLetGo says so.
///
/// It also tells whether the list holds decisions made by hand that were not saved since.
class ListEdits : public QObject {
    Q_OBJECT

public:
    /// Enough for a dozen lookups anew of a list of 10,000 rows, and for tens of thousands of
    /// decisions on any list.
    static constexpr std::size_t kMemoryBudget = std::size_t{32} << 20U;

    ListEdits(ResultListModel& model, RowSelection& selection, QObject* parent,
              std::size_t memoryBudget = kMemoryBudget);
    ~ListEdits() override;

    bool CanUndo() const { return m_history.NextToUndo() != nullptr; }
    bool CanRedo() const { return m_history.NextToRedo() != nullptr; }
    /// The name of the edit Undo (Redo) would undo (do again); empty when there is none.
    QString UndoName() const;
    QString RedoName() const;
    void Undo();
    void Redo();
    /// The edits kept, undone ones included, and about how much memory they hold.
    int Count() const { return m_history.Count(); }
    std::size_t ApproximateBytes() const { return m_history.ApproximateBytes(); }

    /// Deletes the rows at the given indexes (ascending, no repeats, at least one) as one edit,
    /// "Delete", and makes the row that took the place of the last of them current.
    void DeleteRows(const std::vector<int>& rows);

    /// Whether an edit is a decision of the user's, which closing the window must not lose.
    enum class Maker { Hand, Lookup };
    /// Runs `change`, which may change the rows at the indexes `rows` and no other, and keeps
    /// what it changed as one edit named `name`; nothing when it changed none of them.
    /// `alongside` is called with true when the edit is undone and with false when it is done
    /// again, for what goes with the rows (an option that found them).
    void ChangeRows(const QString& name, const std::vector<int>& rows,
                    const std::function<void()>& change, Maker maker = Maker::Hand,
                    std::function<void(bool undone)> alongside = {});

    /// True when the list differs from the list last saved (or opened, or started) by an edit
    /// made by hand.
    bool HasUnsavedHandEdits() const;
    /// The list as it stands is saved.
    void MarkSaved();
    /// What a list made anew holds that no saved list does.
    enum class Unsaved { Nothing, HandEdits };
    /// Forgets every edit, for a list made anew; one brought back with decisions made by hand
    /// (`HandEdits`) has them unsaved.
    void Forget(Unsaved unsaved = Unsaved::Nothing);

signals:
    /// What Undo and Redo would do changed.
    void changed();
    /// The oldest edit, named `name`, can no longer be undone: it was let go to keep memory in
    /// bounds.
    void editLetGo(const QString& name);

private:
    void Keep(std::unique_ptr<UndoableEdit> edit);
    void LetGo(std::vector<EditHistory::LetGo> edits);

    ResultListModel& m_model;
    RowSelection& m_selection;
    EditHistory m_history;
    /// An edit made by hand and not saved was let go: the list differs from the saved one
    /// whatever the edits left say.
    bool m_unsavedHandEditLetGo = false;
};
