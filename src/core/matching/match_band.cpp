// SPDX-License-Identifier: MIT
// The bands' thresholds applied to a score, and the rule for a match by title; see match_band.h.
#include "matching/match_band.h"

namespace tallowick {

MatchBand ScoreBandOf(bool hasMatch, float score, double doubtfulBelow) {
    if (!hasMatch) {
        return MatchBand::None;
    }
    if (score >= 2.0F) {
        return MatchBand::Identical;
    }
    if (score < static_cast<float>(doubtfulBelow)) {
        return MatchBand::Doubtful;
    }
    return score >= static_cast<float>(kStrongScore) ? MatchBand::Strong : MatchBand::Fair;
}

MatchBand BandOf(const ResultRow& row, double doubtfulBelow) {
    const bool hasMatch = !row.closestMatch.empty();
    if (hasMatch && row.matchedBy == MatchKind::Title) {
        return MatchBand::Title;
    }
    return ScoreBandOf(hasMatch, row.score, doubtfulBelow);
}

} // namespace tallowick
