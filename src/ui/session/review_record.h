// SPDX-License-Identifier: MIT
// The text of a review kept while it is made: one record a line, each checked, so that the
// list and every decision made by hand come back exactly after a crash or a kill, and a record
// torn by the kill is known as such. Reading and writing the file itself is review_file.h's.
#pragma once

#include "ui/list/list_row.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace review_record {

/// A row's own number in the list it was saved from.
using RowId = std::uint32_t;

/// One pair of folders of a collection under review: its system by id, its media type by name,
/// and its two folders, each byte for byte.
struct ReviewPair {
    std::string system; ///< "mastersystem"
    std::string media;  ///< "screenshot"
    std::string romFolder;
    std::string artFolder;

    bool operator==(const ReviewPair&) const = default;
};

/// The folders of the job under review and how its copies are laid out, as picked (see
/// FolderPath::Picked); empty where none was picked.
struct ReviewFolders {
    std::string source;
    std::string romPickedLast;
    std::string dest;
    std::vector<std::string> roms; ///< the ROM folders the rows count (ListRow::romFolder)
    std::string layout;            ///< the layout's name: "plain", "retroarch"
    std::vector<ReviewPair> pairs; ///< a collection's, in the order of `roms`; else empty

    bool operator==(const ReviewFolders&) const = default;
};

/// A review as its records leave it: the folders last written, and each row present by its
/// number, in the order of the numbers.
struct Review {
    ReviewFolders folders;
    std::map<RowId, ListRow> rows;
    std::size_t records = 0; ///< the records read, the first line's included

    bool operator==(const Review&) const = default;
};

/// The first record of every review, which says the text is one and in which form.
std::string HeaderRecord();
/// The record that gives the row of number `id` its content, whatever it held before.
std::string RowRecord(RowId id, const ListRow& row);
/// The record that takes the row of number `id` out of the list.
std::string RemovalRecord(RowId id);
/// The records of the job's folders and layout, and of a collection's pairs when it has them,
/// over those written before.
std::string FoldersRecord(const ReviewFolders& folders);

/// Reads the records of `text` in order. Reading stops at the first record that is not whole
/// (no end of line, or a check that does not agree: what a kill leaves of the last one written)
/// and leaves it and all after it out. Nothing when the text does not begin as a review does.
std::optional<Review> ReadReview(std::string_view text);

} // namespace review_record
