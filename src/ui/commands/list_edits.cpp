// SPDX-License-Identifier: MIT
// The list's undo stack; see list_edits.h. Also the edits themselves, a delete and a change of
// rows, each with the selection it puts back.
#include "ui/commands/list_edits.h"

#include "ui/list/result_list_model.h"
#include "ui/list/row_selection.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <QUndoStack>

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

/// One edit of the list on the stack.
class ListEdit : public QUndoCommand {
public:
    ListEdit(const QString& name, ListEdits::Maker maker) : QUndoCommand(name), m_maker(maker) {}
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

    void redo() override {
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

    void undo() override {
        m_model.PutBackRows(std::exchange(m_removed, {}));
        // Sorted since, the list is in no order once they stand where they stood.
        if (m_model.Reorders() != m_reorders) {
            m_selection.ForgetSortOrder();
        }
        GoToPlace(m_model, m_selection, m_before);
    }

private:
    ResultListModel& m_model;
    RowSelection& m_selection;
    std::vector<RowId> m_ids;
    std::vector<ResultListModel::RemovedRow> m_removed; ///< while they are deleted
    ListPlace m_before;
    int m_reorders = 0; ///< the model's count of sorts when the rows went
};

/// Rows changed: how they were and how they became.
class ChangeEdit : public ListEdit {
public:
    using Contents = std::vector<std::pair<RowId, ListRow>>;

    ChangeEdit(const QString& name, ListEdits::Maker maker, ResultListModel& model,
               RowSelection& selection, Contents before, Contents after, ListPlace placeBefore,
               ListPlace placeAfter, std::function<void(bool)> alongside)
        : ListEdit(name, maker), m_model(model), m_selection(selection),
          m_before(std::move(before)), m_after(std::move(after)),
          m_placeBefore(std::move(placeBefore)), m_placeAfter(std::move(placeAfter)),
          m_alongside(std::move(alongside)) {}

    void redo() override {
        if (std::exchange(m_done, true)) {
            Apply(m_after, m_placeAfter, false);
        }
    }
    void undo() override { Apply(m_before, m_placeBefore, true); }

private:
    void Apply(const Contents& rows, const ListPlace& place, bool undone) {
        m_model.RestoreRows(rows);
        if (m_alongside) {
            m_alongside(undone);
        }
        GoToPlace(m_model, m_selection, place);
    }

    ResultListModel& m_model;
    RowSelection& m_selection;
    Contents m_before;
    Contents m_after;
    ListPlace m_placeBefore;
    ListPlace m_placeAfter;
    std::function<void(bool)> m_alongside;
    bool m_done = false; ///< the change was made before the edit was pushed
};

} // namespace

ListEdits::ListEdits(ResultListModel& model, RowSelection& selection, QObject* parent)
    : QObject(parent), m_model(model), m_selection(selection), m_stack(new QUndoStack(this)) {}

void ListEdits::DeleteRows(const std::vector<int>& rows) {
    m_stack->push(new DeleteEdit(m_model, m_selection, rows)); // the stack owns its edits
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
    ChangeEdit::Contents after;
    std::erase_if(before, [&](const std::pair<RowId, ListRow>& was) {
        const ListRow* now = model.Row(model.RowOfId(was.first));
        if (now == nullptr || *now == was.second) {
            return true;
        }
        after.emplace_back(was.first, *now);
        return false;
    });
    if (after.empty()) {
        return;
    }
    m_stack->push(new ChangeEdit(name, maker, m_model, m_selection, std::move(before),
                                 std::move(after), std::move(placeBefore),
                                 PlaceOf(m_model, m_selection), std::move(alongside)));
}

bool ListEdits::HasUnsavedHandEdits() const {
    // The edits between the saved list and the list now, on whichever side of it they are; once
    // the saved list can no longer be reached, every edit on the stack.
    const int clean = m_stack->cleanIndex();
    const int index = m_stack->index();
    const int first = clean < 0 ? 0 : std::min(clean, index);
    const int last = clean < 0 ? m_stack->count() : std::max(clean, index);
    for (int i = first; i < last; ++i) {
        if (static_cast<const ListEdit*>(m_stack->command(i))->MadeBy() == Maker::Hand) {
            return true;
        }
    }
    return false;
}

void ListEdits::MarkSaved() {
    m_stack->setClean();
}

void ListEdits::Forget() {
    m_stack->clear();
}
