// SPDX-License-Identifier: MIT
// The edits Undo and Redo walk through, within a budget of memory; see edit_history.h.
#include "ui/commands/edit_history.h"

std::vector<EditHistory::LetGo> EditHistory::Push(std::unique_ptr<UndoableEdit> edit) {
    while (Count() > m_done) {
        m_bytes -= m_edits.back().bytes;
        m_edits.pop_back();
    }
    if (m_clean > m_done) {
        m_clean = -1; // the saved list lay among the edits undone
    }
    const std::size_t bytes = edit->ApproximateBytes();
    m_edits.push_back({std::move(edit), bytes});
    m_bytes += bytes;
    ++m_done;

    std::vector<LetGo> letGo;
    while (m_bytes > m_memoryBudget && m_edits.size() > 1) {
        letGo.push_back(LetOldestGo());
    }
    return letGo;
}

EditHistory::LetGo EditHistory::LetOldestGo() {
    Kept oldest = std::move(m_edits.front());
    m_edits.erase(m_edits.begin());
    m_bytes -= oldest.bytes;
    --m_done;
    const bool unsaved = m_clean <= 0;
    // Saved before the oldest edit, the list can no longer be reached again.
    m_clean = unsaved ? -1 : m_clean - 1;
    return {std::move(oldest.edit), unsaved};
}

const UndoableEdit* EditHistory::NextToUndo() const {
    return m_done > 0 ? m_edits[static_cast<std::size_t>(m_done - 1)].edit.get() : nullptr;
}

const UndoableEdit* EditHistory::NextToRedo() const {
    return m_done < Count() ? m_edits[static_cast<std::size_t>(m_done)].edit.get() : nullptr;
}

void EditHistory::Undo() {
    if (m_done > 0) {
        --m_done;
        m_edits[static_cast<std::size_t>(m_done)].edit->Undo();
    }
}

void EditHistory::Redo() {
    if (m_done < Count()) {
        m_edits[static_cast<std::size_t>(m_done)].edit->Redo();
        ++m_done;
    }
}

void EditHistory::Clear() {
    m_edits.clear();
    m_done = 0;
    m_clean = 0;
    m_bytes = 0;
}
