// SPDX-License-Identifier: MIT
// What the commands may ask of, and do to, the rows a person sees: which are selected, which is
// current, which a filter shows. The result list's view is one; a test gives its own, so that a
// command can be tried on a model without a window.
#pragma once

#include <vector>

/// The selection, the current row and the rows shown of a view of a ResultListModel. Rows are
/// numbered as the model holds them, shown or not.
class RowSelection {
public:
    virtual ~RowSelection() = default;

    /// The selected rows, in ascending order.
    virtual std::vector<int> SelectedRows() const = 0;
    /// Selects the rows that are shown among `rows`, in place of the selection.
    virtual void SelectRows(const std::vector<int>& rows) = 0;
    /// The current row, or -1.
    virtual int SelectionMark() const = 0;
    /// Makes `row` the current row without changing the selection; a row past the end marks
    /// the last row, none is marked when no row is shown there.
    virtual void SetSelectionMark(int row) = 0;
    /// Makes `row` the current row and the only one selected, in sight.
    virtual void GoToRow(int row) = 0;
    /// Brings the current row into sight.
    virtual void ShowCurrentRow() = 0;

    virtual bool IsRowShown(int row) const = 0;
    /// The row shown `step` rows below `row` (above for a negative step), or -1.
    virtual int ShownRowBeside(int row, int step) const = 0;
    /// The first row shown from `row` on, or -1.
    virtual int FirstShownFrom(int row) const = 0;
    /// The last row shown up to `row`, or -1.
    virtual int LastShownUpTo(int row) const = 0;

    /// The rows no longer stand in the order the view marks as sorted (they were added, put
    /// back or proposed anew): the mark goes.
    virtual void ForgetSortOrder() = 0;

protected:
    RowSelection() = default;
    RowSelection(const RowSelection&) = default;
    RowSelection& operator=(const RowSelection&) = default;
};
