// SPDX-License-Identifier: MIT
// A row as a saved list holds it: the result row, what of it was decided by hand, and its ROM
// folder. Apart from result_row.h, as a lookup makes no decisions: a person makes them in the
// desktop program, and saved lists keep them.
#pragma once

#include "rows/result_row.h"

#include <optional>
#include <string>
#include <string_view>

namespace tallowick {

/// What the user decided by hand in a row of the list: its match (or that it has none), its
/// New Name, both, or neither.
enum class DecidedByHand { Nothing, Match, Name, Both };

/// The word a saved list holds for it: "" (nothing), "match", "name" or "both".
std::string_view DecidedByHandWord(DecidedByHand decided);
/// The decision a saved list's word names, or nothing for a word that names none.
std::optional<DecidedByHand> ParseDecidedByHand(std::string_view word);

/// A row of a saved list: the row as the list showed it, what of it was decided by hand, and
/// the ROM folder its ROM file is in (empty where the list does not say).
struct ListedRow {
    ResultRow row;
    DecidedByHand decided = DecidedByHand::Nothing;
    std::string romFolder;
};

} // namespace tallowick
