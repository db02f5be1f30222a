// SPDX-License-Identifier: MIT
#include "ui/list/rows_shown.h"

#include "ui/list/sort_list_model.h"

CSortListCtrl::RowFilter RowFilterFor(RowsShown rows, const SortListModel& model) {
    switch (rows) {
    case RowsShown::All:
        break;
    case RowsShown::Doubtful:
        return [&model](const RowRecord& row) {
            return model.Band(row) == tallowick::MatchBand::Doubtful;
        };
    case RowsShown::WithoutMatch:
        return [](const RowRecord& row) { return !row.HasMatch(); };
    case RowsShown::NewNameUsedTwice:
        return [&model](const RowRecord& row) { return model.IsNewNameUsedTwice(row); };
    case RowsShown::UnusableNewName:
        return [&model](const RowRecord& row) { return model.IsNewNameUnusable(row); };
    }
    return {};
}
