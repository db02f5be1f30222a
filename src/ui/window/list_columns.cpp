// SPDX-License-Identifier: MIT
// The result list's columns kept between runs; see list_columns.h.
#include "ui/window/list_columns.h"

#include "ui/list/sort_header_ctrl.h"
#include "ui/list/sort_list_ctrl.h"
#include "ui/settings/stored_settings.h"

#include <vector>

void RestoreKeptColumns(CSortListCtrl& list) {
    const std::optional<stored_settings::KeptColumns> kept = stored_settings::ListColumns();
    if (!kept) {
        return;
    }
    // Qt shows a column that the kept state does not know last, at its default width.
    CSortHeaderCtrl& header = list.Header();
    struct Added {
        int width;
        bool hidden;
        int place; ///< visual index
    };
    std::vector<Added> added;
    for (int column = kept->count; column < header.count(); ++column) {
        const bool hidden = header.isSectionHidden(column);
        header.setSectionHidden(column, false); // a hidden column's size reads 0
        added.push_back({header.sectionSize(column), hidden, header.visualIndex(column)});
        header.setSectionHidden(column, hidden);
    }
    header.restoreState(kept->state);
    for (std::size_t i = 0; i < added.size(); ++i) {
        const int column = kept->count + static_cast<int>(i);
        header.setSectionHidden(column, false);
        header.resizeSection(column, added[i].width);
        header.setSectionHidden(column, added[i].hidden);
        header.moveSection(header.visualIndex(column), added[i].place);
    }
}

void KeepColumns(const CSortListCtrl& list) {
    stored_settings::StoreListColumns(list.Header().saveState(), list.Header().count());
}
