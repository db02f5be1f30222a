// SPDX-License-Identifier: MIT
// The row as the copy loop takes it: which file of the source folder to copy, where and under
// which name. It is part of the rows' vocabulary, not of the copy machinery, so that what makes
// rows (a lookup, a plan read back, a layout) need not include the copy loop to hand them over.
#pragma once

#include <iterator>
#include <string_view>
#include <vector>

namespace tallowick {

/// One row to copy, as views of names that the caller keeps for the copy's time.
struct CopyRow {
    std::string_view source;  ///< the source folder's file; empty when the row has no match
    std::string_view newName; ///< the copy's file name in `folder`
    /// Where the copy goes, relative to the destination folder, its parts separated by '/'
    /// (made where missing); empty for the destination folder itself.
    std::string_view folder = {};
    /// The copy is the source picture written as PNG, not the source's bytes.
    bool convertToPng = false;
    /// Why the row is not copied although it has a match (the layout has no place for its
    /// source); empty when it is.
    std::string_view skipped = {};
    /// The folder `source` is in, where rows come from several (a collection's art folders);
    /// empty for the run's source folder.
    std::string_view sourceFolder = {};
    /// The source is a picture a front end shows as it is: copied once it is known to decode
    /// as the format `newName`'s extension names (converted instead where that is PNG, refused
    /// elsewhere).
    bool keptPicture = false;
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
