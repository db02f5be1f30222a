// SPDX-License-Identifier: MIT
// A collection's rows in one list, each marked with the system and media type of its pair of
// folders, and laid out for the collection's one copy run.
#pragma once

#include "collection/collection_pairing.h"
#include "copy/copy_run.h"
#include "layouts/laid_out_rows.h"
#include "pipeline/folder_lookup.h"
#include "rows/copy_row.h"
#include "rows/result_row.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tallowick {

/// Every pair's rows (`lookups[i]` the lookup of `pairs[i]`) in one list, pair after pair, each
/// marked with its pair's system and media type. Moves the rows out of `lookups`.
std::vector<ResultRow> CollectionRowsOf(std::span<const CollectionPair> pairs,
                                        std::span<FolderLookup> lookups);

/// Every pair's lookup (`lookups[i]` the lookup of `pairs[i]`) joined into one: the rows as
/// CollectionRowsOf gives them, every art folder's files, and every ROM folder's files once (a
/// system's pairs share their ROM folder). What could not be read is left in `lookups`; the
/// rows and files are moved out.
FolderLookup JoinedLookup(std::span<const CollectionPair> pairs, std::span<FolderLookup> lookups);

/// The index of the pair a row belongs to (the one of the row's system and media type), or
/// nothing.
std::optional<std::size_t> PairOfRow(std::span<const CollectionPair> pairs, const ResultRow& row);

/// A collection's rows laid out for its one copy run: the rows of each pair laid out by the
/// layout for the pair's system and media type, the Plain layout putting them in
/// "<system>/<media>/" below the destination; each copy's source in its pair's art folder.
/// A row of no pair of the collection is skipped with why.
class CollectionCopyRows {
public:
    /// `pairs` and `rows` must outlive this object, which views their names.
    CollectionCopyRows(Layout layout, std::uint32_t maxWidth, std::span<const CollectionPair> pairs,
                       std::span<const ResultRow> rows);
    CollectionCopyRows(const CollectionCopyRows&) = delete;
    CollectionCopyRows& operator=(const CollectionCopyRows&) = delete;
    /// A move keeps the storage the rows view.
    CollectionCopyRows(CollectionCopyRows&&) noexcept = default;

    /// One per row given, in order.
    std::span<const CopyRow> Rows() const { return m_rows; }

    /// The row's copy relative to the destination ("mastersystem/screenshot/Game.png"); empty
    /// for a row without a match, skipped, or of no pair.
    std::string Target(std::size_t row) const;

    /// The pair of each row given, or nothing for a row of no pair.
    std::optional<std::size_t> PairOf(std::size_t row) const { return m_pairOfRow[row]; }

    /// The gamelists the layout points at the copies (Batocera's), one for each system of the
    /// pairs, each entry of the media type of its row's pair; `romNames` names the game of each
    /// row given, in order, and must outlive the requests.
    std::vector<GamelistRequest> Gamelists(std::span<const std::string_view> romNames) const;

private:
    /// The laid-out rows of one pair and where each of its rows lies in them.
    struct PairRows {
        std::unique_ptr<LaidOutRows> laidOut;
        std::string plainFolder;    ///< "<system>/<media>" in the Plain layout; else empty
        std::string gamelistFolder; ///< the folder of the system's gamelist, or empty
    };

    std::vector<PairRows> m_pairs;
    std::vector<std::optional<std::size_t>> m_pairOfRow;
    std::vector<std::size_t> m_indexInPair; ///< the row's index in its pair's laid-out rows
    std::vector<MediaType> m_rowMedia;      ///< the media type of each row's pair
    std::vector<CopyRow> m_rows;
};

} // namespace tallowick
