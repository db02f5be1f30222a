// SPDX-License-Identifier: MIT
// How far a collection's art covers its ROMs: per system and media type, the ROMs, those matched,
// those matched doubtfully and those without art; and the list of ROMs still without art.
#pragma once

#include "collection/collection_pairing.h"
#include "matching/match_band.h"
#include "rows/result_row.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tallowick {

/// One system and media type of a collection's coverage.
struct CoverageLine {
    const System* system = nullptr;
    std::optional<MediaType> media; ///< none for a system without art of any media type
    std::size_t roms = 0;
    std::size_t matched = 0;  ///< doubtful ones included
    std::size_t doubtful = 0; ///< matched with a score below the doubtful threshold
    std::size_t withoutArt = 0;
};

/// The coverage of each pair by its rows (`rows[i]` the rows of `pairs[i]`), in the pairs'
/// order; a match is doubtful as the review list tints it (see BandOf; a title match never is).
std::vector<CoverageLine> CoverageOf(std::span<const CollectionPair> pairs,
                                     std::span<const std::vector<ResultRow>> rows,
                                     double doubtfulBelow = kDefaultDoubtfulBelow);

/// A ROM without art: its system, the media type it lacks and its file name.
struct MissingArt {
    const System* system = nullptr;
    std::optional<MediaType> media; ///< none for a system without art of any media type
    std::string romName;
};

/// Every ROM of the pairs' rows without a match, pair by pair in the rows' order.
std::vector<MissingArt> MissingArtOf(std::span<const CollectionPair> pairs,
                                     std::span<const std::vector<ResultRow>> rows);

/// The coverage of the ROM folders left without art (`rows[i]` the rows of `folders[i]`, as
/// LookUpWithoutArt gives them): every ROM without art.
std::vector<CoverageLine> CoverageOf(std::span<const RomsWithoutArt> folders,
                                     std::span<const std::vector<ResultRow>> rows);

/// Every ROM of the folders left without art, folder by folder in the rows' order.
std::vector<MissingArt> MissingArtOf(std::span<const RomsWithoutArt> folders,
                                     std::span<const std::vector<ResultRow>> rows);

} // namespace tallowick
