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
    // A fresh scorer builds the ROM's masks for this one comparison; RomScorer, kept and prepared
    // once, spares that when one ROM meets many sources.
    RomScorer scorer;
    scorer.Prepare(romName, ignoreBrackets);
    return scorer.ScoreOf(BaseNameOf(sourceFileName));
}

void RomScorer::Prepare(std::string_view romName, bool ignoreBrackets) {
    m_romBase = Trim(BaseNameOf(romName));
    m_ignoreBrackets = ignoreBrackets;
    const std::string_view scored = ScoredPartOf(m_romBase, ignoreBrackets);
    m_scoredSize = scored.size();
    m_prepared.Prepare(scored);
}

float RomScorer::ScoreOf(std::string_view sourceBaseName) {
    // The exact test compares whole base names, before the bracket option cuts their tags, so
    // names that agree only without their tags go through the LCS score below.
    if (sourceBaseName == m_romBase) {
        return kExactMatchScore;
    }
    const std::string_view scored = ScoredPartOf(sourceBaseName, m_ignoreBrackets);
    // For example, an LCS of 6 between a ROM part of 8 bytes and a source part of 10 bytes scores
    // 6/8 + 6/10 = 1.35, just above kAcceptScore.
    return StoredPairScore(m_prepared.LcsLength(scored), m_scoredSize, scored.size());
}

} // namespace tallowick
