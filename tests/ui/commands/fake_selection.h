// SPDX-License-Identifier: MIT
#pragma once

#include "ui/list/result_list_model.h"
#include "ui/list/row_selection.h"

#include <algorithm>
#include <set>
#include <vector>

/// A selection without a view, for commands tried on a model alone: the rows of `hidden` are
/// not shown, every other row of the model is.
class FakeSelection final : public RowSelection {
public:
    explicit FakeSelection(const ResultListModel& model) : m_model(model) {}

    std::set<int> hidden;
    std::vector<int> selected;
    int mark = -1;
    int sortForgotten = 0; ///< how many times the sort mark was taken away

    std::vector<int> SelectedRows() const override { return selected; }
    void SelectRows(const std::vector<int>& chosen) override {
        selected.clear();
        std::ranges::copy_if(chosen, std::back_inserter(selected),
                             [this](int row) { return IsRowShown(row); });
        std::ranges::sort(selected);
    }
    int SelectionMark() const override { return mark; }
    void SetSelectionMark(int row) override {
        mark = row >= Rows() ? LastShownUpTo(Rows() - 1) : IsRowShown(row) ? row : -1;
    }
    void GoToRow(int row) override {
        mark = row;
        selected = row >= 0 ? std::vector<int>{row} : std::vector<int>{};
    }
    void ShowCurrentRow() override {}
    bool IsRowShown(int row) const override {
        return row >= 0 && row < Rows() && !hidden.contains(row);
    }
    int ShownRowBeside(int row, int step) const override {
        for (row += step; row >= 0 && row < Rows(); row += step) {
            if (IsRowShown(row)) {
                return row;
            }
        }
        return -1;
    }
    int FirstShownFrom(int row) const override {
        return IsRowShown(row) ? row : ShownRowBeside(row, +1);
    }
    int LastShownUpTo(int row) const override {
        return IsRowShown(row) ? row : ShownRowBeside(row, -1);
    }
    void ForgetSortOrder() override { ++sortForgotten; }

private:
    int Rows() const { return m_model.rowCount(); }

    const ResultListModel& m_model;
};
