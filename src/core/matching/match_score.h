// SPDX-License-Identifier: MIT
// What a score is and when it makes a match: the thresholds, the part of a name that is scored,
// and the score of one pair on its own (a source picked by hand, a match by title), without the
// lookup's index.
#pragma once

#include "matching/prepared_lcs.h"

#include <string_view>

namespace tallowick {

/// The lowest score at which the best candidate is accepted as the closest match.
inline constexpr double kAcceptScore = 1.25;

/// The score reported for a source whose base name equals the ROM's.
inline constexpr float kExactMatchScore = 2.0F;

/// The part of a base name that is scored: with `ignoreBrackets`, the name without its tags
/// (see WithoutTags); else the whole name. A view into `baseName`.
std::string_view ScoredPartOf(std::string_view baseName, bool ignoreBrackets);

/// The stored score that the lookup pass gives `sourceFileName` (a file name, no folder) as a
/// candidate for `romName`: kExactMatchScore for the ROM's own base name, otherwise the pass's
/// score of the pair (see StoredPairScore). Whatever the first bytes, so that a source picked by
/// hand gets a score too.
float ScoreOf(std::string_view romName, std::string_view sourceFileName, bool ignoreBrackets);

/// ScoreOf for one ROM file and many sources, the ROM's name prepared once.
class RomScorer {
public:
    /// Prepares `romName` (a file name), keeping the storage of the name prepared before.
    /// `romName` must outlive the scores asked for it.
    void Prepare(std::string_view romName, bool ignoreBrackets);

    /// ScoreOf the prepared ROM file and the source whose base name is `sourceBaseName`.
    float ScoreOf(std::string_view sourceBaseName);

private:
    PreparedLcs m_prepared;
    std::string_view m_romBase;   ///< trimmed; a view into the prepared ROM file name
    std::size_t m_scoredSize = 0; ///< bytes of the ROM's scored part
    bool m_ignoreBrackets = false;
};

} // namespace tallowick
