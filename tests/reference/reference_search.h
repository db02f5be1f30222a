// SPDX-License-Identifier: MIT
#pragma once

// The closest-match search as literally as it can be written: the reference that the engine
// (the lookup pass over its source index and block kernels) must match row for row. It walks
// the source listing in order, scores every source of the ROM's first byte both ways with
// CSimilar, keeps the best in a pool of ten slots ranked by a bubble sort, and cuts names with
// string functions of its own rather than the core's name parts. No program calls it: the
// tests, the lookup benchmark and the lookup fuzzer hold the engine against it.

#include "rows/result_row.h"
#include "similar.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tallowick::reference {

/// The best-scored candidates of one search, ten slots.
struct CandidatePool {
    static constexpr int kSlots = 10;
    std::array<float, kSlots> scores{};      ///< both directions added, stored in single precision
    std::array<std::string, kSlots> names{}; ///< file name of the candidate in the same slot
    int count = 0;                           ///< the slot the next admitted candidate fills
};

/// Bubble-sorts the ten slots by descending score (equal neighbours never exchanged, so the
/// candidate admitted earlier keeps the lower slot), then sets `threshold` to the score in the
/// last slot and `count` to 9, so that the next admission replaces the lowest of the ten.
void RankCandidates(CandidatePool& pool, float& threshold);

/// The source file chosen for one ROM file name.
struct ClosestMatch {
    std::string fileName; ///< base name and extension of the chosen source file, no folder
    float score = 0.0F;   ///< stored score of the pick; 2 for an exact base name
};

/// Finds the source file whose name is closest to `romName` (a file name, no folder).
///
/// Walks `sourcePaths` in order and lets compete only the sources whose base name begins with
/// the same byte as the ROM's trimmed base name. A source with exactly that base name is taken
/// at once; otherwise each competitor is scored in both directions with `similar` and the best
/// one (the earliest among equal scores) is accepted when its score is at least 1.25. With
/// `ignoreBrackets`, both names are scored without their tags (cut at the first bracket and
/// trimmed, unless that leaves nothing); the exact-match test still compares whole names.
std::optional<ClosestMatch> FindClosestName(std::span<const std::string> sourcePaths,
                                            std::string_view romName, bool ignoreBrackets,
                                            const CSimilar& similar);

/// Length of the longest common subsequence of two byte strings, from the full table.
std::size_t LcsLength(const std::string& a, const std::string& b);

/// LCS length of `first` and `second` over the byte length of `first`, 0 when either is empty:
/// CSimilar's score from the full table.
double Score(const std::string& first, const std::string& second);

/// The ten slots of the search's pool after its last ranking, or nothing when the search meets
/// an exact match first.
std::optional<std::vector<Candidate>> FinalPool(const std::vector<std::string>& sourcePaths,
                                                const std::string& romName, bool ignoreBrackets);

/// Every source of the ROM's first byte scored, then stably sorted: exact base names first (as
/// score 2), then by score descending; those that score 0 left out; the first `count`.
std::vector<Candidate> RankAll(const std::vector<std::string>& sourcePaths,
                               const std::string& romName, bool ignoreBrackets, std::size_t count);

/// The lookup pass: FindClosestName once for every ROM file, in order.
std::vector<ResultRow> LookUp(const std::vector<std::string>& romPaths,
                              const std::vector<std::string>& sourcePaths, bool ignoreBrackets);

} // namespace tallowick::reference
