// SPDX-License-Identifier: MIT
// The rule behind each filter of the Show menu; see rows_shown.h.
#include "ui/list/rows_shown.h"

#include "ui/list/result_list_model.h"

// The filters that read the model capture it by reference, so the model must outlive the filter
// returned; the others look at the row alone.
RowFilterProxy::RowFilter RowFilterFor(RowsShown rows, const ResultListModel& model) {
    switch (rows) {
    case RowsShown::All:
        break;
    case RowsShown::Doubtful:
        return [&model](const ListRow& row) {
            return model.Band(row) == tallowick::MatchBand::Doubtful;
        };
    case RowsShown::WithoutMatch:
        return [](const ListRow& row) { return !row.HasMatch(); };
    case RowsShown::NewNameUsedTwice:
        return [&model](const ListRow& row) { return model.IsNewNameUsedTwice(row); };
    case RowsShown::UnusableNewName:
        return [](const ListRow& row) { return IsNewNameUnusable(row); };
    }
    // All, and any value outside the enum, give the empty filter: every row shown.
    return {};
}
