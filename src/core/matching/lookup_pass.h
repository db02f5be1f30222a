// SPDX-License-Identifier: MIT
// The lookup pass: a row for each ROM file, with its closest source and its new name, worked out
// on every core. What a front end calls to match names; the index and the search behind it are
// matching's own.
#pragma once

#include "matching/match_options.h"
#include "rows/result_row.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace tallowick {

/// Builds one row per ROM file, in the order of `romPaths`, as `options.match` asks: its name,
/// the closest source file among `sourcePaths` and the proposed new name; then takes away the
/// matches below `options.match.minimumScore` (see DropMatchesBelow). With MatchMode::Title, the
/// rows of LookUpTitles; with MatchMode::Name, the closest source is the first in listing order
/// whose base name is the ROM's trimmed base name; else, among the sources whose base name begins
/// with the same byte, the one of highest ScoreOf (the first of equals), when that score is at
/// least kAcceptScore. Both sequences are full paths in listing order. The ROM files are shared
/// out to `options.threads` threads (0: one per processor core), and the candidates are scored
/// with `options.kernel` (LcsKernel::Auto: the fastest for the processor); the rows are the same
/// whatever the threads and instructions. A cancelled pass returns the rows of the leading ROM
/// files done so far (see LookupControl). Adds the work done to `stats` when it is given.
std::vector<ResultRow> LookUpNames(std::span<const std::string> romPaths,
                                   std::span<const std::string> sourcePaths,
                                   const LookupOptions& options = {},
                                   const LookupControl& control = {}, LookupStats* stats = nullptr);

/// Takes the match away from every row whose score is below `minimumScore`, but for rows
/// matched by title, whose score says how alike the whole names are, not whether the title is
/// right: the row then reads as one without a match (no Closest Match, New Name or score), its
/// candidates still listed. Gives the number of rows changed.
std::size_t DropMatchesBelow(std::span<ResultRow> rows, double minimumScore);

} // namespace tallowick
