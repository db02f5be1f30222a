// SPDX-License-Identifier: MIT
// How far a match can be trusted, as bands of its score: what the table's tints and the desktop
// program's colours both show. Apart from scoring, which knows no threshold but acceptance.
#pragma once

#include "rows/result_row.h"

#include <string_view>

namespace tallowick {

/// How far a row's match can be trusted, from its stored score.
enum class MatchBand {
    Identical, ///< the base names are the same (score 2)
    Strong,    ///< at least kStrongScore
    Fair,      ///< below kStrongScore, but not doubtful
    Doubtful,  ///< below the doubtful threshold: most wrong picks score here
    None,      ///< the row has no match
    Chosen,    ///< the user chose the match: trusted whatever it scores (a review's band)
    /// Found by its title, its tags agreeing best: never doubtful, whatever the whole names
    /// score.
    Title,
};

/// The score from which a match is strong.
inline constexpr double kStrongScore = 1.7;
/// The doubtful threshold a user starts with: below it, nearly all wrong picks and almost no
/// right ones.
inline constexpr double kDefaultDoubtfulBelow = 1.5;

/// The band of a match with `score` by its score alone (`hasMatch` false: None), when matches
/// below `doubtfulBelow` are doubtful. The comparisons are made in single precision, as scores
/// are stored, so that a score shown as S is never below a threshold of S.
MatchBand ScoreBandOf(bool hasMatch, float score, double doubtfulBelow);

/// The band of the row's match, when matches below `doubtfulBelow` are doubtful: Title for a
/// match by title, whose score says how alike the whole names are, not whether the title is
/// right; else its score's band (see ScoreBandOf).
MatchBand BandOf(const ResultRow& row, double doubtfulBelow);

/// Whether the band counts as matched (every band but None).
constexpr bool IsMatched(MatchBand band) {
    return band != MatchBand::None;
}

} // namespace tallowick
