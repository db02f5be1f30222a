// SPDX-License-Identifier: MIT
// The search, and the argument for why it gives the same rows as the literal walk of the listing;
// see closest_name_finder.h.
#include "matching/closest_name_finder.h"

#include "rows/name_parts.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>

namespace tallowick::detail {

namespace {

// What a candidate's exact terms must reach to score at least `floor` (see MayReachFloor).
double GateFor(float floor) {
    return static_cast<double>(floor) * (1.0 - 0x1p-20);
}

} // namespace

// Why this search gives the rows of the literal walk (FindClosestName, which the tests keep as
// their reference):
//
// Exact match. The walk returns at the first source, in listing order, whose base name equals
// the ROM's trimmed base name. Such a source always passes the first-byte filter (equal names
// begin with the same byte, or are both empty), and what the walk did before it only filled
// the pool, which an exact match ignores. So the answer is the first source with that base
// name, the one SourceIndex::FindExact keeps. When there is none, no source returns early and
// the walk scores every source that passes the filter: the sources of the ROM's group.
//
// Pool. Without an exact match the walk's answer is, among the sources it admits, the first in
// listing order of those with the highest stored score, accepted when that score is at least
// kAcceptScore:
// - Admission follows listing order; an admitted source enters behind all others (slot
//   `count`), and the bubble sort never exchanges equal neighbours. So among equal scores the
//   one admitted first always stands in the lower slot.
// - An admission after a ranking overwrites slot 9: the lowest score, and among equal lowest
//   the latest admitted. The first source of the highest score is never there (if all ten
//   scores are equal it stands in slot 0), so it is never lost.
// - A source that is not admitted has sum <= threshold, a single-precision score held by a
//   source admitted earlier; rounding to single precision keeps order, so its stored score is
//   at most that earlier one's and it cannot be the first of the highest. A sum of 0 is never
//   admitted, and a pool holding nothing ranks 0 into slot 0, which is not accepted.
// The winner is thus fixed by the set of scored sources alone: highest stored score, then
// lowest listing position (Leader). The order of the visit does not matter.
//
// Pruning. For fixed lengths the stored score never falls as the LCS length grows (a division
// by a positive length, roundings and a sum, each order-keeping), and the LCS is at most the
// shorter length. So StoredPairScore(min(m, n), m, n) bounds every candidate of n bytes. It
// rises with n up to m (n / m + 1) and falls beyond (1 + m / n). A candidate can be left out:
// - when its bound is below the leader's score: it can neither exceed that score nor tie it,
//   and the leader stays ahead of it;
// - when its bound is below kAcceptScore: if it were the winner, the row would have no match,
//   and without it the best score is no higher, so the row still has none; if it is not the
//   winner, leaving it out changes neither the highest score nor the first source that has it.
// The larger of the two is the leader's floor. A candidate that scores below the floor is let
// go for the same reasons, so the leader only ever holds a score of at least kAcceptScore.
//
// Count bound. A common subsequence uses each byte value no more often than either name holds
// it, so the LCS is at most the sum over byte values of the smaller count. Counting bytes by
// classes (several byte values to a class) only raises that sum: the smaller of two sums is at
// least the sum of the smaller terms. A count saturated at 255 stands below the true one, but
// the ROM's counts are exact (they sum to its length, used only when below 255), and the
// smaller of an exact count c and a candidate's true count t >= 255 > c is c either way. So the
// bound B never falls below the LCS, and as the stored score never falls as the LCS grows, a
// candidate whose score with LCS B stays below the floor scores below it: it is left out as
// above, before its LCS is worked out. Which candidates are scored, and when, changes nothing
// else: the winner and the ranking depend on the set of scores offered, not on their order.
// So the candidates whose names come nearest the ROM's in byte order may be scored before the
// walk, as long as the walk passes them by: each candidate of the group is offered once, or
// left out by a bound.
//
// Ranked candidates (FindRanked). The ranking orders the sources of the ROM's group by stored
// score descending, an exact base name before any other source of the same score, then by
// listing position; sources that score 0 are not ranked. An exact base name scores exactly 2,
// the highest score (LCS = m = n, and 1 + 1 is exact): so the exact matches come first, in
// listing order, as the ranking wants them. Every source is a candidate here, an exact match
// does not end the walk, and the accept score plays no part. The podium holds the best `count`
// sources met so far in that order, and its floor is the score of the last of them once it is
// full (before that, the smallest score above 0). A source whose bound or score is below the
// floor ranks after all `count` sources on the podium, which only ever give way to better
// ones: it can never be among the first `count`, and leaving it out changes nothing. A source
// that ties the floor is offered, and the order decides. The same bound and the same walk as
// above apply, with the podium's floor for the leader's. The closest match is then the first
// candidate: an exact match if there is one (the first in listing order, as above), else the
// best score and first source among equals, the leader's answer, taken when it reaches
// kAcceptScore.

ClosestNameFinder::ClosestNameFinder(const SourceIndex& index, LcsKernel kernel)
    : m_index(index), m_blockLcs(BlockLcsFor(kernel)), m_wideBlockLcs(WideBlockLcsFor(kernel)),
      m_countTest(BlockCountTestFor(kernel)), m_transposeNames(TransposeNamesFor(kernel)),
      m_scoredFirst(index.SourceCount() / 64 + 2, 0) {}

// The best candidate so far: the highest stored score, and among equal scores the source first
// in listing order; and what a candidate must reach to matter at all.
class ClosestNameFinder::Leader {
public:
    Leader() { RaiseFloor(); }

    float Floor() const { return m_floor; }
    double Gate() const { return m_gate; }
    float Score() const { return m_score; }
    std::uint32_t Source() const { return m_source; }

    void Offer(float score, std::uint32_t source) {
        if (score < m_floor) {
            return;
        }
        if (score > m_score || (score == m_score && source < m_source)) {
            m_score = score;
            m_source = source;
            RaiseFloor();
        }
    }

private:
    void RaiseFloor() {
        m_floor = std::max(m_score, static_cast<float>(kAcceptScore));
        m_gate = GateFor(m_floor);
    }

    float m_score = 0.0F;
    std::uint32_t m_source = 0;
    float m_floor = 0.0F; ///< the larger of the score and the accept score
    double m_gate = 0.0;  ///< the floor less a margin for rounding (see MayReachFloor)
};

// The best `count` candidates so far, in ranking order (see the comment at the top).
class ClosestNameFinder::Podium {
public:
    /// Holds its places in `places`, emptied first: a search allocates nothing once the
    /// first has run.
    Podium(std::size_t count, const SourceIndex& index, std::string_view rom,
           std::vector<Place>& places)
        : m_count(count), m_index(index), m_rom(rom), m_places(places) {
        m_places.clear();
        m_places.reserve(count + 1);
    }

    float Floor() const { return m_floor; }
    double Gate() const { return m_gate; }

    void Offer(float score, std::uint32_t source) {
        if (score < m_floor) {
            return;
        }
        const Place place{score, score == kExactMatchScore && m_index.BaseName(source) == m_rom,
                          source};
        const auto at = std::upper_bound(m_places.begin(), m_places.end(), place, Before);
        if (at == m_places.end() && m_places.size() == m_count) {
            return;
        }
        m_places.insert(at, place);
        if (m_places.size() > m_count) {
            m_places.pop_back();
        }
        if (m_places.size() == m_count) {
            m_floor = m_places.back().score;
            m_gate = GateFor(m_floor);
        }
    }

    /// The candidates in ranking order; the first one is the closest match when it is an exact
    /// match or reaches the accept score.
    std::optional<Pick> Result(std::vector<Pick>& ranked) const {
        ranked.clear();
        for (const Place& place : m_places) {
            ranked.push_back({place.source, place.score});
        }
        if (m_places.empty() || (!m_places.front().exact &&
                                 static_cast<double>(m_places.front().score) < kAcceptScore)) {
            return std::nullopt;
        }
        return ranked.front();
    }

private:
    static bool Before(const Place& a, const Place& b) {
        if (a.score != b.score) {
            return a.score > b.score;
        }
        if (a.exact != b.exact) {
            return a.exact;
        }
        return a.source < b.source;
    }

    std::size_t m_count;
    const SourceIndex& m_index;
    std::string_view m_rom;       ///< the ROM's trimmed base name, for telling exact matches
    std::vector<Place>& m_places; ///< in ranking order; owned by the finder
    // Nothing that scores 0 is ranked; anything above is, until the podium is full.
    float m_floor = std::numeric_limits<float>::denorm_min();
    double m_gate = 0.0;
};

std::optional<ClosestNameFinder::Pick> ClosestNameFinder::Find(std::string_view romName,
                                                               LookupStats& stats) {
    const std::string_view rom = Trim(BaseNameOf(romName));
    if (const auto exact = m_index.FindExact(rom)) {
        stats.pairsSkippedByIndex += m_index.SourceCount();
        return Pick{*exact, kExactMatchScore};
    }
    const auto blocks = PrepareSearch(rom, stats);
    // An empty ROM name has only sources with an empty base name in its group, and those are
    // exact matches; so from here on the ROM name has at least one byte.
    if (blocks.empty()) {
        return std::nullopt;
    }
    Leader leader;
    Search(rom, blocks, leader, stats);
    if (static_cast<double>(leader.Score()) >= kAcceptScore) {
        return Pick{leader.Source(), leader.Score()};
    }
    return std::nullopt;
}

std::optional<ClosestNameFinder::Pick> ClosestNameFinder::FindRanked(std::string_view romName,
                                                                     std::size_t count,
                                                                     std::vector<Pick>& ranked,
                                                                     LookupStats& stats) {
    const std::string_view rom = Trim(BaseNameOf(romName));
    const auto blocks = PrepareSearch(rom, stats);
    Podium podium(count, m_index, rom, m_places);
    if (rom.empty()) {
        // Every source of the group has an empty base name: all are exact matches, and none
        // is scored (an empty name scores 0).
        for (const CandidateBlock& block : blocks) {
            for (std::uint32_t lane = 0; lane < block.lanes; ++lane) {
                podium.Offer(kExactMatchScore,
                             m_index.Candidate(block.firstCandidate + lane).source);
            }
        }
    } else {
        Search(rom, blocks, podium, stats);
    }
    return podium.Result(ranked);
}

std::span<const CandidateBlock> ClosestNameFinder::PrepareSearch(std::string_view rom,
                                                                 LookupStats& stats) {
    const auto blocks = m_index.BlocksFor(rom);
    std::size_t candidates = 0;
    for (const CandidateBlock& block : blocks) {
        candidates += block.lanes;
    }
    stats.pairsSkippedByIndex += m_index.SourceCount() - candidates;
    if (!rom.empty()) {
        m_scored = ScoredPartOf(rom, m_index.IgnoresBrackets());
        m_rom.Prepare(m_scored);
        m_pattern = ViewOf(m_rom);
        // Below 255 bytes no count of the ROM's saturates (see the count bound above).
        m_romCounted = m_scored.size() < 255;
        if (m_romCounted) {
            CountRom(m_scored);
        }
    }
    return blocks;
}

// The ROM's counts by class, as the count test reads them: only its classes of bytes.
void ClosestNameFinder::CountRom(std::string_view scored) {
    std::array<std::uint8_t, kCountClasses> counts{};
    m_index.CountBytes(scored, counts.data());
    m_romClassCount = 0;
    for (std::size_t c = 0; c < kCountClasses; ++c) {
        if (counts[c] != 0) {
            m_romClasses[m_romClassCount] = static_cast<std::uint8_t>(c);
            m_romCounts[m_romClassCount++] = counts[c];
        }
    }
}

// Working out a score takes two divisions; this test takes two multiplications and lets
// through every candidate whose score reaches the floor. The stored score is L/m + L/n after
// three roundings of relative error 2^-24 at most, so a score at the floor F has
// L/m + L/n >= F (1 - 2^-22), that is L (m + n) >= F (1 - 2^-22) m n. The left side below is
// exact (integers far below 2^53); the right side is F (1 - 2^-20) m n (the gate, GateFor) with
// two roundings of 2^-53, still below F (1 - 2^-21) m n. A candidate that fails the test scores
// below the floor.
bool ClosestNameFinder::MayReachFloor(double gate, std::uint32_t lcs, std::size_t m,
                                      std::size_t n) {
    // Through signed integers, which convert to double in one instruction.
    return static_cast<double>(lcs) * static_cast<double>(static_cast<std::int64_t>(m + n)) >=
           gate * static_cast<double>(static_cast<std::int64_t>(m * n));
}

// The bound of a block: the score of a candidate of its length nearest the ROM's, as long as
// the LCS can be. Consecutive blocks mostly share that length, and so the bound is kept for it.
float ClosestNameFinder::SideBound::Of(const CandidateBlock& block, std::size_t m) {
    const std::size_t n = std::clamp<std::size_t>(m, block.Shortest(), block.Longest());
    if (n != m_length) {
        m_length = n;
        m_score = StoredPairScore(static_cast<std::uint32_t>(std::min(m, n)), m, n);
    }
    return m_score;
}

template <class Collector>
void ClosestNameFinder::Search(std::string_view rom, std::span<const CandidateBlock> blocks,
                               Collector& collector, LookupStats& stats) {
    ScoreNearestNames(rom, collector, stats);
    WalkOutward(blocks, collector, stats);
    ForgetScoredFirst();
}

// Visits the blocks from the lengths nearest the ROM's outwards, so that a good leader is found
// early and the bounds, which only fall from there on either side, end the walk soon.
template <class Collector>
void ClosestNameFinder::WalkOutward(std::span<const CandidateBlock> blocks, Collector& collector,
                                    LookupStats& stats) {
    const std::size_t m = m_rom.Size();
    // Blocks before `right` hold only names shorter than the ROM's; blocks after it only names
    // at least as long.
    std::size_t right = static_cast<std::size_t>(
        std::partition_point(blocks.begin(), blocks.end(),
                             [m](const CandidateBlock& block) { return block.Longest() < m; }) -
        blocks.begin());
    std::size_t left = right;
    SideBound rightSide;
    SideBound leftSide;
    const auto rightBoundAt = [&] {
        return right < blocks.size() ? rightSide.Of(blocks[right], m) : -1.0F;
    };
    const auto leftBoundAt = [&] { return left > 0 ? leftSide.Of(blocks[left - 1], m) : -1.0F; };
    float rightBound = rightBoundAt();
    float leftBound = leftBoundAt();
    std::size_t scoredFirstMet = 0;
    while (left > 0 || right < blocks.size()) {
        const bool takeRight = rightBound >= leftBound;
        if ((takeRight ? rightBound : leftBound) < collector.Floor()) {
            // Every block still ahead on either side has a bound no higher.
            std::size_t ahead = 0;
            for (std::size_t i = 0; i < left; ++i) {
                ahead += blocks[i].lanes;
            }
            for (std::size_t i = right; i < blocks.size(); ++i) {
                ahead += blocks[i].lanes;
            }
            stats.pairsSkippedByPruning += ahead - (m_nearest.size() - scoredFirstMet);
            break;
        }
        const std::size_t at = takeRight ? right++ : --left;
        if (takeRight) {
            rightBound = rightBoundAt();
        } else {
            leftBound = leftBoundAt();
        }
        const CandidateBlock& block = blocks[at];
        std::uint64_t open = UsedLanes(block);
        std::uint32_t openCount = block.lanes;
        if (const std::uint64_t scoredFirst = ScoredFirst(block); scoredFirst != 0) {
            const auto met = static_cast<std::uint32_t>(std::popcount(scoredFirst));
            scoredFirstMet += met;
            openCount -= met;
            open &= ~scoredFirst;
        }
        if (m_romCounted) {
            const std::uint64_t passing = CountTest(block, collector.Gate()) & open;
            stats.pairsSkippedByPruning += openCount - Gather(block, passing, collector, stats);
        } else {
            Gather(block, open, collector, stats);
        }
    }
    ScoreGathered(collector, stats);
}

// The candidates whose names begin as the ROM's does for longest are scored before the walk:
// one of them most often wins, and a floor that starts high lets the bounds leave out more.
// The walk passes them by, so that every candidate is scored at most once.
template <class Collector>
void ClosestNameFinder::ScoreNearestNames(std::string_view rom, Collector& collector,
                                          LookupStats& stats) {
    m_nearest = m_index.NearestByName(rom, m_scored, kBlockLanes);
    for (const std::uint32_t candidate : m_nearest) {
        m_scoredFirst[candidate / 64] |= std::uint64_t{1} << (candidate % 64);
        AddLane(candidate, m_index.Candidate(candidate).scoredLength, collector, stats);
    }
    ScoreGathered(collector, stats);
}

// Bit k set for each lane k that the block uses.
std::uint64_t ClosestNameFinder::UsedLanes(const CandidateBlock& block) {
    return ~std::uint64_t{0} >> (kCountLanes - block.lanes);
}

// Bit k set when lane k of the block was scored before the walk.
std::uint64_t ClosestNameFinder::ScoredFirst(const CandidateBlock& block) const {
    static_assert(kCountLanes <= 64);
    const std::size_t first = block.firstCandidate;
    const std::size_t shift = first % 64;
    std::uint64_t bits = m_scoredFirst[first / 64] >> shift;
    if (shift != 0) {
        bits |= m_scoredFirst[first / 64 + 1] << (64 - shift);
    }
    return bits & UsedLanes(block);
}

void ClosestNameFinder::ForgetScoredFirst() {
    for (const std::uint32_t candidate : m_nearest) {
        m_scoredFirst[candidate / 64] = 0;
    }
    m_nearest = {};
}

// The lanes whose count bound reaches the gate: a candidate of any other scores below the floor.
std::uint64_t ClosestNameFinder::CountTest(const CandidateBlock& block, double gate) const {
    const CountGate countGate{m_romClasses.data(), m_romCounts.data(), m_romClassCount,
                              static_cast<std::uint32_t>(m_rom.Size()), gate};
    return m_countTest(countGate, m_index.LaneCounts(block), block.lengths.data());
}

// The lanes join the gathered ones; each time they fill a block, it is scored. Gives the
// number of lanes gathered.
template <class Collector>
std::uint32_t ClosestNameFinder::Gather(const CandidateBlock& block, std::uint64_t lanes,
                                        Collector& collector, LookupStats& stats) {
    std::uint32_t count = 0;
    for (; lanes != 0; lanes &= lanes - 1, ++count) {
        const auto lane = static_cast<std::uint32_t>(std::countr_zero(lanes));
        AddLane(block.firstCandidate + lane, block.lengths[lane], collector, stats);
    }
    return count;
}

template <class Collector>
void ClosestNameFinder::AddLane(std::uint32_t candidate, std::uint32_t length, Collector& collector,
                                LookupStats& stats) {
    GatheredLanes& gathered = m_gathered;
    gathered.lengths[gathered.lanes] = length;
    gathered.candidates[gathered.lanes++] = candidate;
    gathered.steps = std::max(gathered.steps, length);
    if (gathered.lanes == kBlockLanes) {
        ScoreGathered(collector, stats);
    }
}

// The gathered candidates are scored: their names laid out as a block for the kernels (lanes
// left unused read the first lane's name and have length 0), or one by one for a ROM name longer
// than the kernels take.
template <class Collector>
void ClosestNameFinder::ScoreGathered(Collector& collector, LookupStats& stats) {
    GatheredLanes& gathered = m_gathered;
    if (gathered.lanes == 0) {
        return;
    }
    std::array<std::uint32_t, kBlockLanes> lcs{};
    if (m_rom.Words() <= kMaxWideWords) {
        std::array<const std::uint8_t*, kBlockLanes> names{};
        for (std::uint32_t lane = 0; lane < kBlockLanes; ++lane) {
            names[lane] = m_index.NameBytes(gathered.candidates[lane < gathered.lanes ? lane : 0]);
        }
        const std::size_t rounded = (gathered.steps + kBlockLanes - 1) / kBlockLanes * kBlockLanes;
        if (gathered.bytes.size() < rounded * kBlockLanes) {
            gathered.bytes.resize(rounded * kBlockLanes);
        }
        m_transposeNames(names.data(), gathered.steps, gathered.bytes.data());
        const auto blockLcs = m_rom.Words() == 1 ? m_blockLcs : m_wideBlockLcs;
        blockLcs(m_pattern, gathered.bytes.data(), gathered.lengths.data(), gathered.steps,
                 lcs.data());
    } else {
        for (std::uint32_t lane = 0; lane < gathered.lanes; ++lane) {
            lcs[lane] =
                m_rom.LcsLength(m_index.ScoredName(m_index.Candidate(gathered.candidates[lane])));
        }
    }
    const std::size_t m = m_rom.Size();
    for (std::uint32_t lane = 0; lane < gathered.lanes; ++lane) {
        const std::size_t n = gathered.lengths[lane];
        if (MayReachFloor(collector.Gate(), lcs[lane], m, n)) {
            collector.Offer(StoredPairScore(lcs[lane], m, n),
                            m_index.Candidate(gathered.candidates[lane]).source);
        }
    }
    stats.pairsScored += gathered.lanes;
    gathered.lengths.fill(0);
    gathered.lanes = 0;
    gathered.steps = 0;
}

} // namespace tallowick::detail
