// SPDX-License-Identifier: MIT
// Matching by title, for pictures named after a game rather than after its ROM file: exact,
// then title, then fuzzy. Apart from the lookup by name, which its last step calls.
#pragma once

#include "matching/match_options.h"
#include "rows/result_row.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tallowick {

/// The lowest score at which matching by title takes the most similar name, when no source
/// is named after the ROM or has its title.
inline constexpr double kTitleFallbackScore = 1.7;

/// Matching by title: one row per ROM file, in the order of `romPaths`, matched by the first
/// of these steps that finds a source among `sourcePaths` (full paths in listing order):
/// 1. Exact (score 2): the first source whose base name is the ROM's trimmed base name; else
///    the first whose base name equals it once both are written in ThumbnailFormOf; else the
///    first that equals it so and ignoring ASCII case.
/// 2. Title: among the sources whose TitleKeyOf is the ROM's (never an empty one), the best
///    by RankSameTitle; the row's score is ScoreOf the whole names.
/// 3. Fuzzy: the closest name as LookUpNames finds it with the bracket option, leaving out the
///    sources whose title key is that of any ROM file of `romPaths` (the picture of another
///    listed game) and those whose title numbers differ from the ROM's ("Double Dragon 2" is
///    no "Double Dragon 3"); taken when it scores at least kTitleFallbackScore.
/// A ROM file whose trimmed base name is empty (" .zip") has no title and matches nothing.
/// The candidates (options.match.candidates) are the exact sources, by step then listing order,
/// then the sources of the ROM's title as ranked, then the third step's ranking. `control` and the
/// other options act as for LookUpNames (which tells the start, and calls this for
/// MatchMode::Title); progress is reported as the steps complete rows.
std::vector<ResultRow> LookUpTitles(std::span<const std::string> romPaths,
                                    std::span<const std::string> sourcePaths,
                                    const LookupOptions& options = {},
                                    const LookupControl& control = {},
                                    LookupStats* stats = nullptr);

/// The order in which sources of a ROM's title are proposed for `romName` (a file name): by
/// how their tags agree with the ROM's (AgreementOf), then by ScoreOf the whole names, then by
/// their order in `sourceFileNames`. Gives positions in `sourceFileNames`, best first.
std::vector<std::size_t> RankSameTitle(std::string_view romName,
                                       std::span<const std::string_view> sourceFileNames);

} // namespace tallowick
