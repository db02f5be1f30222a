// SPDX-License-Identifier: MIT
// The edits that Undo and Redo walk through, held within a budget of memory: a list of tens of
// thousands of rows, looked up anew a dozen times, would otherwise keep every generation of its
// rows. Knows nothing of rows; ListEdits makes the edits.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include <QString>

/// One edit that can be undone and done again. It is made once it is done.
class UndoableEdit {
public:
    explicit UndoableEdit(QString name) : m_name(std::move(name)) {}
    virtual ~UndoableEdit() = default;
    UndoableEdit(const UndoableEdit&) = delete;
    UndoableEdit& operator=(const UndoableEdit&) = delete;

    /// What the Undo and Redo commands call it: "Delete", "Match by Title".
    const QString& Name() const { return m_name; }
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    /// About how much memory the edit holds.
    virtual std::size_t ApproximateBytes() const = 0;

private:
    QString m_name;
};

/// The edits done, oldest first, and how far Undo has gone back among them. The memory they hold
/// is kept within a budget by letting the oldest go; the newest is always kept, however large.
class EditHistory {
public:
    explicit EditHistory(std::size_t memoryBudget) : m_memoryBudget(memoryBudget) {}

    /// An edit let go, and whether the list saved was without it: its change is then unsaved.
    struct LetGo {
        std::unique_ptr<UndoableEdit> edit;
        bool unsaved = false;
    };
    /// Keeps `edit`, just done, as the next to undo; the edits undone before it can no longer be
    /// done again. Then lets the oldest edits go while the edits hold more than the budget, and
    /// gives those, oldest first, for the caller to tell of them.
    std::vector<LetGo> Push(std::unique_ptr<UndoableEdit> edit);

    /// The edit Undo would undo, or nullptr; and the edit Redo would do again, or nullptr.
    const UndoableEdit* NextToUndo() const;
    const UndoableEdit* NextToRedo() const;
    void Undo();
    void Redo();

    /// The edits kept, and how many of them are done (the others were undone).
    int Count() const { return static_cast<int>(m_edits.size()); }
    int Done() const { return m_done; }
    const UndoableEdit& At(int index) const {
        return *m_edits[static_cast<std::size_t>(index)].edit;
    }

    /// The list as it stands now is the saved one.
    void MarkClean() { m_clean = m_done; }
    /// How many edits are done in the saved list, or -1 when the history can no longer reach it.
    int Clean() const { return m_clean; }

    /// Lets every edit go.
    void Clear();
    /// About how much memory the edits hold, as they were when kept.
    std::size_t ApproximateBytes() const { return m_bytes; }

private:
    struct Kept {
        std::unique_ptr<UndoableEdit> edit;
        std::size_t bytes = 0;
    };

    LetGo LetOldestGo();

    std::vector<Kept> m_edits;
    int m_done = 0;
    int m_clean = 0;
    std::size_t m_bytes = 0;
    std::size_t m_memoryBudget;
};
