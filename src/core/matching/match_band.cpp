// SPDX-License-Identifier: MIT
// The bands' thresholds applied to a score; see match_band.h.
#include "matching/match_band.h"

namespace tallowick {

MatchBand BandOf(bool hasMatch, float score, double doubtfulBelow) {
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

} // namespace tallowick
