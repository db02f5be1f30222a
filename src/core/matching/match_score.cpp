// SPDX-License-Identifier: MIT
// One pair scored through a prepared name; see match_score.h.
#include "matching/match_score.h"

#include "matching/prepared_lcs.h"
#include "rows/name_parts.h"

namespace tallowick {

std::string_view ScoredPartOf(std::string_view baseName, bool ignoreBrackets) {
    return ignoreBrackets ? WithoutTags(baseName) : baseName;
}

float ScoreOf(std::string_view romName, std::string_view sourceFileName, bool ignoreBrackets) {
    const std::string_view rom = Trim(BaseNameOf(romName));
    const std::string_view candidate = BaseNameOf(sourceFileName);
    if (candidate == rom) {
        return kExactMatchScore;
    }
    const std::string_view scoredRom = ScoredPartOf(rom, ignoreBrackets);
    const std::string_view scoredCandidate = ScoredPartOf(candidate, ignoreBrackets);
    PreparedLcs prepared(scoredRom);
    return StoredPairScore(prepared.LcsLength(scoredCandidate), scoredRom.size(),
                           scoredCandidate.size());
}

} // namespace tallowick
