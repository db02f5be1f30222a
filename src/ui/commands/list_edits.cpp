// SPDX-License-Identifier: MIT
// The list's undo stack; see list_edits.h. Also the edits themselves, a delete and a change of
// rows, each with the selection it puts back.
#include "ui/commands/list_edits.h"

#include "ui/base/freed_memory.h"
#include "ui/list/result_list_model.h"
#include "ui/list/row_selection.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

using RowId = ResultListModel::RowId;

/// The selection and the current row, by the rows' own numbers.
struct ListPlace {
    std::vector<RowId> selected;
    std::optional<RowId> current;
};

ListPlace PlaceOf(const ResultListModel& model, const RowSelection& selection) {
    ListPlace place;
    for (const int row : selection.SelectedRows()) {
        place.selected.push_back(model.IdOf(row));
    }
    if (const int current = selection.SelectionMark(); current >= 0) {
        place.current = model.IdOf(current);
    }
    return place;
}

/// Selects the rows of `place` that the list still holds, and makes its current row current.
void GoToPlace(const ResultListModel& model, RowSelection& selection, const ListPlace& place) {
    std::vector<int> rows;
    rows.reserve(place.selected.size());
    for (const RowId id : place.selected) {
        if (const int row = model.RowOfId(id); row >= 0) {
            rows.push_back(row);
        }
    }
    selection.SelectRows(rows);
    const int current = place.current ? model.RowOfId(*place.current) : -1;
    if (current >= 0 || rows.empty()) {
        selection.SetSelectionMark(current);
    }
    selection.ShowCurrentRow();
}

/// One edit of the list in the history.
class ListEdit : public UndoableEdit {
public:
    ListEdit(const QString& name, ListEdits::Maker maker) : UndoableEdit(name), m_maker(maker) {}
    ListEdits::Maker MadeBy() const { return m_maker; }

private:
    ListEdits::Maker m_maker;
};

/// Rows deleted: they are kept, with where they stood, to be put back.
class DeleteEdit : public ListEdit {
public:
    DeleteEdit(ResultListModel& model, RowSelection& selection, const std::vector<int>& rows)
        : ListEdit(ListEdits::tr("Delete"), ListEdits::Maker::Hand), m_model(model),
          m_selection(selection) {
        for (const int row : rows) {
            m_ids.push_back(model.IdOf(row));
        }
    }

    void Redo() override {
        m_before = PlaceOf(m_model, m_selection);
        // Where the rows stand now: the list may have been sorted since they were put back.
        std::vector<int> rows;
        rows.reserve(m_ids.size());
        for (const RowId id : m_ids) {
            rows.push_back(m_model.RowOfId(id));
        }
        std::ranges::sort(rows);
        // Every row goes in one change of the list: the selection need not follow it.
        m_selection.SelectRows({});
        m_removed = m_model.RemoveRows(rows);
        m_reorders = m_model.Reorders();
        // Where the last row stood once the rows above it were gone: the row after it.
        const int mark = rows.empty() ? 0 : rows.back() - static_cast<int>(rows.size() - 1);
        m_selection.SetSelectionMark(mark);
    }

    void Undo() override {
        m_model.PutBackRows(std::exchange(m_removed, {}));
        // Sorted since, the list is in no order once they stand where they stood.
        if (m_model.Reorders() != m_reorders) {
            m_selection.ForgetSortOrder();
        }
        GoToPlace(m_model, m_selection, m_before);
    }

    std::size_t ApproximateBytes() const override {
        std::size_t bytes = sizeof(*this) + m_ids.capacity() * sizeof(RowId);
        for (const ResultListModel::RemovedRow& removed : m_removed) {
            bytes += sizeof(removed) + ::ApproximateBytes(removed.content);
        }
        return bytes;
    }

private:
    ResultListModel& m_model;
    RowSelection& m_selection;
    std::vector<RowId> m_ids;
    std::vector<ResultListModel::RemovedRow> m_removed; ///< while they are deleted
    ListPlace m_before;
    int m_reorders = 0; ///< the model's count of sorts when the rows went
};

/// Rows changed: the rows as the list does not hold them now. Undone or done again, the edit
/// gives them to the list and takes the list's in their place.
class ChangeEdit : public ListEdit {
public:
    using Contents = std::vector<std::pair<RowId, ListRow>>;

    ChangeEdit(const QString& name, ListEdits::Maker maker, ResultListModel& model,
               RowSelection& selection, Contents before, ListPlace placeBefore,
               ListPlace placeAfter, std::function<void(bool)> alongside)
        : ListEdit(name, maker), m_model(model), m_selection(selection), m_other(std::move(before)),
          m_placeBefore(std::move(placeBefore)), m_placeAfter(std::move(placeAfter)),
          m_alongside(std::move(alongside)) {}

    void Redo() override { Swap(m_placeAfter, false); }
    void Undo() override { Swap(m_placeBefore, true); }
    std::size_t ApproximateBytes() const override {
        std::size_t bytes = sizeof(*this);
        for (const auto& [id, row] : m_other) {
            bytes += sizeof(id) + ::ApproximateBytes(row);
        }
        return bytes;
    }

private:
    void Swap(const ListPlace& place, bool undone) {
        m_model.SwapRows(m_other);
        if (m_alongside) {
            m_alongside(undone);
        }
        GoToPlace(m_model, m_selection, place);
    }

    ResultListModel& m_model;
    RowSelection& m_selection;
    Contents m_other;
    ListPlace m_placeBefore;
    ListPlace m_placeAfter;
    std::function<void(bool)> m_alongside;
};

} // namespace

ListEdits::ListEdits(ResultListModel& model, RowSelection& selection, QObject* parent,
                     std::size_t memoryBudget)
    : QObject(parent), m_model(model), m_selection(selection), m_history(memoryBudget) {}

ListEdits::~ListEdits() = default;

QString ListEdits::UndoName() const {
    const UndoableEdit* edit = m_history.NextToUndo();
    return edit != nullptr ? edit->Name() : QString();
}

QString ListEdits::RedoName() const {
    const UndoableEdit* edit = m_history.NextToRedo();
    return edit != nullptr ? edit->Name() : QString();
}

void ListEdits::Undo() {
    m_history.Undo();
    emit changed();
}

void ListEdits::Redo() {
    m_history.Redo();
    emit changed();
}

void ListEdits::DeleteRows(const std::vector<int>& rows) {
    auto edit = std::make_unique<DeleteEdit>(m_model, m_selection, rows);
    edit->Redo();
    Keep(std::move(edit));
}

void ListEdits::ChangeRows(const QString& name, const std::vector<int>& rows,
                           const std::function<void()>& change, Maker maker,
                           std::function<void(bool undone)> alongside) {
    const ResultListModel& model = m_model;
    ListPlace placeBefore = PlaceOf(m_model, m_selection);
    ChangeEdit::Contents before;
    before.reserve(rows.size());
    for (const int row : rows) {
        if (const ListRow* content = model.Row(row)) {
            before.emplace_back(model.IdOf(row), *content);
        }
    }
    change();
    // Only the rows that did change are kept.
    std::erase_if(before, [&](const std::pair<RowId, ListRow>& was) {
        const ListRow* now = model.Row(model.RowOfId(was.first));
        return now == nullptr || *now == was.second;
    });
    if (before.empty()) {
        return;
    }
    before.shrink_to_fit();
    Keep(std::make_unique<ChangeEdit>(name, maker, m_model, m_selection, std::move(before),
                                      std::move(placeBefore), PlaceOf(m_model, m_selection),
                                      std::move(alongside)));
}

void ListEdits::Keep(std::unique_ptr<UndoableEdit> edit) {
    LetGo(m_history.Push(std::move(edit)));
    emit changed();
}

void ListEdits::LetGo(std::vector<EditHistory::LetGo> edits) {
    if (edits.empty()) {
        return;
    }
    QString newestName;
    for (const EditHistory::LetGo& letGo : edits) {
        if (letGo.unsaved && static_cast<const ListEdit&>(*letGo.edit).MadeBy() == Maker::Hand) {
            m_unsavedHandEditLetGo = true;
        }
        newestName = letGo.edit->Name();
    }
    edits.clear();
    GiveBackFreedMemory();
    emit editLetGo(newestName);
}

bool ListEdits::HasUnsavedHandEdits() const {
    if (m_unsavedHandEditLetGo) {
        return true;
    }
    // The edits between the saved list and the list now, on whichever side of it they are; once
    // the saved list can no longer be reached, every edit kept.
    const int clean = m_history.Clean();
    const int done = m_history.Done();
    const int first = clean < 0 ? 0 : std::min(clean, done);
    const int last = clean < 0 ? m_history.Count() : std::max(clean, done);
    for (int i = first; i < last; ++i) {
        if (static_cast<const ListEdit&>(m_history.At(i)).MadeBy() == Maker::Hand) {
            return true;
        }
    }
    return false;
}

void ListEdits::MarkSaved() {
    m_history.MarkClean();
    m_unsavedHandEditLetGo = false;
}

void ListEdits::Forget(Unsaved unsaved) {
    m_history.Clear();
    m_unsavedHandEditLetGo = unsaved == Unsaved::HandEdits;
    GiveBackFreedMemory();
    emit changed();
}
