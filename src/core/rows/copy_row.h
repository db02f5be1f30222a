// SPDX-License-Identifier: MIT
// The row as the copy loop takes it: which file of the source folder to copy and the name it
// gets. It is part of the rows' vocabulary, not of the copy machinery, so that what makes rows
// (a lookup, a plan read back) need not include the copy loop to hand them over.
#pragma once

#include <iterator>
#include <string_view>
#include <vector>

namespace tallowick {

/// One row to copy, as views of names that the caller keeps for the copy's time.
struct CopyRow {
    std::string_view source; ///< the source folder's file; empty when the row has no match
    std::string_view newName;
};

/// Views of the Closest Match and New Name of each row of `rows` (any range of rows that have
/// those two names), in order.
template <typename Rows> std::vector<CopyRow> CopyRowsOf(const Rows& rows) {
    std::vector<CopyRow> copies;
    copies.reserve(std::size(rows));
    for (const auto& row : rows) {
        copies.push_back({row.closestMatch, row.newName});
    }
    return copies;
}

} // namespace tallowick
