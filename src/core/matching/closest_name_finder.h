// SPDX-License-Identifier: MIT
// The search for one ROM file's closest source over the index: bounds, kernels and pruning that
// make it fast yet give the rows of the plain walk of the listing. The pass around it, its threads
// and its rows, is lookup_pass.h.
#pragma once

#include "matching/lcs_block.h"
#include "matching/match_options.h"
#include "matching/match_score.h"
#include "matching/prepared_lcs.h"
#include "matching/source_index.h"

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tallowick::detail {

/// The closest-match search over a SourceIndex: the same result as the literal walk of the
/// listing (the tests' reference FindClosestName), for a fraction of the work. One finder per
/// thread: it keeps the prepared ROM name between searches so that no search allocates once the
/// first has run.
class ClosestNameFinder {
public:
    /// `kernel` must be supported by this processor (see IsKernelSupported).
    ClosestNameFinder(const SourceIndex& index, LcsKernel kernel);

    /// The chosen source of one ROM file.
    struct Pick {
        std::uint32_t source = 0; ///< position in the source listing
        float score = 0.0F;       ///< stored score; kExactMatchScore for an exact base name
    };

    /// The closest source file of `romName` (a file name, no folder), counting the work in
    /// `stats`.
    std::optional<Pick> Find(std::string_view romName, LookupStats& stats);

    /// The closest source file, as Find gives it, and in `ranked` the first `count` (at least 1)
    /// candidates of `romName` in ranking order: the sources whose base name equals the ROM's,
    /// in listing order; then every other source of the ROM's first byte whose score is above
    /// 0, by stored score descending, then listing position.
    std::optional<Pick> FindRanked(std::string_view romName, std::size_t count,
                                   std::vector<Pick>& ranked, LookupStats& stats);

private:
    class Leader;
    class Podium;
    /// A candidate on the podium of FindRanked.
    struct Place {
        float score;
        bool exact; ///< its base name is the ROM's
        std::uint32_t source;
    };

    /// Candidates of several blocks that passed the count bound, scored together as one block,
    /// so that the LCS is worked out for them alone.
    struct GatheredLanes {
        std::array<std::uint32_t, kBlockLanes> lengths{}; ///< 0 in unused lanes
        std::array<std::uint32_t, kBlockLanes> candidates{};
        std::uint32_t lanes = 0;
        std::uint32_t steps = 0;
        std::vector<std::uint8_t> bytes; ///< their names laid out for the kernels
    };

    /// The ROM's blocks of candidates, with the ROM's scored name prepared for them; counts the
    /// sources of other groups in `stats`.
    std::span<const CandidateBlock> PrepareSearch(std::string_view rom, LookupStats& stats);
    void CountRom(std::string_view scored);
    static bool MayReachFloor(double gate, std::uint32_t lcs, std::size_t m, std::size_t n);
    /// The best score a candidate of the next block on one side of the walk could have.
    class SideBound {
    public:
        float Of(const CandidateBlock& block, std::size_t m);

    private:
        std::size_t m_length = 0; ///< the block length nearest the ROM's, m_score's
        float m_score = 0.0F;
    };
    /// Scores the nearest names first, then walks the blocks.
    template <class Collector>
    void Search(std::string_view rom, std::span<const CandidateBlock> blocks, Collector& collector,
                LookupStats& stats);
    template <class Collector>
    void ScoreNearestNames(std::string_view rom, Collector& collector, LookupStats& stats);
    static std::uint64_t UsedLanes(const CandidateBlock& block);
    std::uint64_t ScoredFirst(const CandidateBlock& block) const;
    void ForgetScoredFirst();
    template <class Collector>
    void WalkOutward(std::span<const CandidateBlock> blocks, Collector& collector,
                     LookupStats& stats);
    std::uint64_t CountTest(const CandidateBlock& block, double gate) const;
    template <class Collector>
    std::uint32_t Gather(const CandidateBlock& block, std::uint64_t lanes, Collector& collector,
                         LookupStats& stats);
    template <class Collector>
    void AddLane(std::uint32_t candidate, std::uint32_t length, Collector& collector,
                 LookupStats& stats);
    template <class Collector> void ScoreGathered(Collector& collector, LookupStats& stats);

    const SourceIndex& m_index;
    BlockLcsFunction m_blockLcs;
    WideBlockLcsFunction m_wideBlockLcs;
    BlockCountTestFunction m_countTest;
    TransposeNamesFunction m_transposeNames;
    std::string_view m_scored; ///< the ROM's scored base name of the current search
    PreparedLcs m_rom;         ///< m_scored, prepared
    PatternView m_pattern;     ///< m_rom as the kernels read it
    bool m_romCounted = false; ///< m_romCounts holds every count exactly (see PrepareSearch)
    std::array<std::uint8_t, kCountClasses> m_romClasses{}; ///< the ROM's classes of bytes
    std::array<std::uint8_t, kCountClasses> m_romCounts{};  ///< its count of each
    std::size_t m_romClassCount = 0;
    GatheredLanes m_gathered;
    std::vector<Place> m_places;              ///< the podium's places, kept from search to search
    std::span<const std::uint32_t> m_nearest; ///< the candidates scored before the walk
    std::vector<std::uint64_t> m_scoredFirst; ///< a bit for each candidate, set for m_nearest
};

} // namespace tallowick::detail
