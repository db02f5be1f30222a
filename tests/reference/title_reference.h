// SPDX-License-Identifier: MIT
#pragma once

// Matching by title as literally as it can be written: the reference that LookUpTitles must
// match row for row. One ROM file at a time on one thread, the steps in the order that
// title_match.h gives them, with maps of names and titles made of strings. Its words and tags
// are the core's (TitleKeyOf, TagsOf, RankSameTitle, ScoreOf), and its third step the lookup
// by name, which have tests and references of their own.

#include "rows/result_row.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tallowick::reference {

/// The rows of matching by title, with `candidates` candidates a row (up to kMaxCandidates).
std::vector<ResultRow> LookUpTitles(const std::vector<std::string>& romPaths,
                                    const std::vector<std::string>& sourcePaths,
                                    std::size_t candidates);

} // namespace tallowick::reference
