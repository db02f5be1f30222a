// SPDX-License-Identifier: MIT
// Undo and Redo of the list. Each edit keeps only the rows it changed, known by their own
// numbers, so that an undo costs what the edit changed and still holds after a sort. Whether
// decisions made by hand are still unsaved is read from the same edits, so it is here too.
#pragma once

#include <functional>
#include <vector>

#include <QObject>
#include <QString>

class QUndoStack;
class ResultListModel;
class RowSelection;

/// The edits of the list that can be undone and done again, on one stack: deletes, and changes
/// of rows (choices of a match, edits of a New Name, a lookup run anew). Each edit keeps only the
/// rows it changed, as they were and as they became, and the selection before and after, so
/// that undoing it costs what the edit changed, not what the list holds. Rows are known by
/// their own numbers, so an edit is undone right after the list has been sorted too.
///
/// It also tells whether the list holds decisions made by hand that were not saved since.
class ListEdits : public QObject {
    Q_OBJECT

public:
    ListEdits(ResultListModel& model, RowSelection& selection, QObject* parent);

    QUndoStack& Stack() const { return *m_stack; }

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
    /// Forgets every edit, for a list made anew.
    void Forget();

private:
    ResultListModel& m_model;
    RowSelection& m_selection;
    QUndoStack* m_stack; ///< a Qt child
};
