// SPDX-License-Identifier: MIT
// Building the index, parts of it on a second thread; see source_index.h.
#include "matching/source_index.h"

#include "matching/match_score.h"
#include "rows/name_parts.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <future>
#include <numeric>

namespace tallowick::detail {

namespace {

// One past every byte value, so sources with an empty base name form their own group, the last of
// kGroups.
constexpr std::size_t kEmptyGroup = 256;

} // namespace

// The order of steps matters: the group starts come first, then the candidates, then the name
// store that SortByName, ChooseCountClasses and BuildBlocks all read; the exact table and the name
// order write only their own members, so they may run beside the rest.
SourceIndex::SourceIndex(std::span<const std::string> sourcePaths, bool ignoreBrackets,
                         BuildThreads threads)
    : m_sourcePaths(sourcePaths), m_ignoreBrackets(ignoreBrackets) {
    m_bases.reserve(m_sourcePaths.size());
    // Each count sits one place after its group, so that the partial sum puts each group's first
    // candidate at [group] and the total at [kGroups]; with 2 names in 'a' and 3 in 'b', 'b'
    // starts 2 after 'a', and the group after 'b' starts 5 after 'a'.
    std::array<std::uint32_t, kGroups + 1> counts{};
    for (const std::string& path : m_sourcePaths) {
        m_bases.push_back(BaseNameOf(FileNameOf(path)));
        ++counts[GroupOf(m_bases.back()) + 1];
    }
    std::partial_sum(counts.begin(), counts.end(), m_groupCandidates.begin());
    // The parts that need only what is built before them are built beside the others.
    const auto beside = [threads](auto build) {
        // With BuildThreads::One the task is deferred: it runs on this thread when its future's
        // get() is called.
        return std::async(threads == BuildThreads::Two ? std::launch::async : std::launch::deferred,
                          build);
    };
    // The exact table needs only m_bases, which are complete at this point.
    auto exactTable = beside([this] { BuildExactTable(); });

    m_candidates.resize(m_sourcePaths.size());
    // The next free place in each group: a counting sort that leaves each group in listing order
    // before its sort by length.
    std::array<std::uint32_t, kGroups + 1> next = m_groupCandidates;
    for (std::uint32_t source = 0; source < m_sourcePaths.size(); ++source) {
        const std::string_view base = m_bases[source];
        const std::string_view scored = ScoredPartOf(base, m_ignoreBrackets);
        m_candidates[next[GroupOf(base)]++] = IndexedCandidate{
            source, static_cast<std::uint32_t>(scored.data() - m_sourcePaths[source].data()),
            static_cast<std::uint32_t>(scored.size())};
    }
    for (std::size_t group = 0; group < kGroups; ++group) {
        std::sort(m_candidates.begin() + m_groupCandidates[group],
                  m_candidates.begin() + m_groupCandidates[group + 1],
                  [](const IndexedCandidate& a, const IndexedCandidate& b) {
                      // Equal lengths fall back to listing position, so the order does not depend
                      // on std::sort's unstable handling of ties. The ascending lengths are what
                      // blocks rely on for Shortest and Longest.
                      return a.scoredLength != b.scoredLength ? a.scoredLength < b.scoredLength
                                                              : a.source < b.source;
                  });
    }
    StoreNames();
    // SortByName reads the names and candidates and writes only m_byName, so it may overlap the
    // count classes and blocks built next.
    auto byName = beside([this] { SortByName(); });
    ChooseCountClasses();
    BuildBlocks();
    // Both futures are waited on before the constructor returns; deferred tasks run here.
    byName.get();
    exactTable.get();
}

std::size_t SourceIndex::GroupOf(std::string_view baseName) {
    // The cast to unsigned char sends bytes above 127 to groups 128 to 255 rather than negative
    // indices.
    return baseName.empty() ? kEmptyGroup : static_cast<unsigned char>(baseName.front());
}

std::string_view SourceIndex::BaseName(std::uint32_t source) const {
    return m_bases[source];
}

std::string_view SourceIndex::FileName(std::uint32_t source) const {
    return FileNameOf(m_sourcePaths[source]);
}

std::string_view SourceIndex::ScoredName(const IndexedCandidate& candidate) const {
    return std::string_view(m_sourcePaths[candidate.source])
        .substr(candidate.scoredBegin, candidate.scoredLength);
}

const std::uint8_t* SourceIndex::NameBytes(std::uint32_t candidate) const {
    return m_names.data() + m_nameOffsets[candidate];
}

std::span<const CandidateBlock> SourceIndex::BlocksFor(std::string_view romBase) const {
    const std::size_t group = GroupOf(romBase);
    return std::span<const CandidateBlock>(m_blocks).subspan(
        m_groupBlocks[group], m_groupBlocks[group + 1] - m_groupBlocks[group]);
}

const std::uint8_t* SourceIndex::LaneCounts(const CandidateBlock& block) const {
    // The block's index comes from its address, so `block` must be an element of m_blocks, such as
    // one from BlocksFor.
    const auto blockIndex = static_cast<std::size_t>(&block - m_blocks.data());
    return m_laneCounts.data() + blockIndex * kCountLanes * kCountClasses;
}

void SourceIndex::CountBytes(std::string_view name, std::uint8_t* counts,
                             std::size_t stride) const {
    for (const char byte : name) {
        // With a stride of kCountLanes, a lane's count for class c lies c rows down. Saturation
        // keeps a byte repeated 300 times at 255 rather than wrapping.
        std::uint8_t& count = counts[m_countClasses[static_cast<unsigned char>(byte)] * stride];
        if (count < 255) {
            ++count;
        }
    }
}

// The frequent bytes are the ones most candidates share with a ROM name: each in a class of its
// own, the bound counts them exactly. The rare ones, pooled, can only overcount.
void SourceIndex::ChooseCountClasses() {
    std::array<std::uint64_t, 256> frequency{};
    // Only the real names are counted: the zero padding after m_namesEnd would otherwise make byte
    // 0 look frequent.
    for (const std::uint8_t byte : std::span(m_names).first(m_namesEnd)) {
        ++frequency[byte];
    }
    std::array<std::uint8_t, 256> byFrequency{};
    std::iota(byFrequency.begin(), byFrequency.end(), std::uint8_t{0});
    // The stable sort keeps equally frequent bytes in order of value, so the classes are the same
    // from run to run.
    std::stable_sort(byFrequency.begin(), byFrequency.end(),
                     [&](std::uint8_t a, std::uint8_t b) { return frequency[a] > frequency[b]; });
    m_countClasses.fill(0);
    // Ranks 0 to kCountClasses - 2 take classes 1 to kCountClasses - 1, the most frequent byte
    // class 1; every other byte stays in the pooled class 0.
    for (std::size_t rank = 0; rank + 1 < kCountClasses; ++rank) {
        m_countClasses[byFrequency[rank]] = static_cast<std::uint8_t>(rank + 1);
    }
}

// Each byte of a name is counted straight into its lane of its class's row, zeroed beforehand.
void SourceIndex::BuildBlocks() {
    // Blocks never mix groups, so each group of n candidates takes n / kCountLanes blocks, rounded
    // up, and an empty group takes none.
    std::size_t blocks = 0;
    for (std::size_t group = 0; group < kGroups; ++group) {
        blocks += (m_groupCandidates[group + 1] - m_groupCandidates[group] + kCountLanes - 1) /
                  kCountLanes;
    }
    m_blocks.reserve(blocks);
    // The counts start at zero, as CountBytes requires, and the unused lanes of a last, partial
    // block stay zero.
    m_laneCounts.assign(blocks * kCountLanes * kCountClasses, 0);
    for (std::size_t group = 0; group < kGroups; ++group) {
        // This is set for empty groups too, so BlocksFor gives them an empty span.
        m_groupBlocks[group] = static_cast<std::uint32_t>(m_blocks.size());
        const std::uint32_t end = m_groupCandidates[group + 1];
        for (std::uint32_t first = m_groupCandidates[group]; first < end; first += kCountLanes) {
            CandidateBlock block;
            block.firstCandidate = first;
            block.lanes = std::min<std::uint32_t>(kCountLanes, end - first);
            for (std::uint32_t lane = 0; lane < block.lanes; ++lane) {
                block.lengths[lane] = m_candidates[first + lane].scoredLength;
            }
            // The last lane has the longest name, because lengths ascend within a group.
            block.steps = block.lengths[block.lanes - 1];
            // Located before push_back: m_blocks.size() is the index this block is about to take.
            std::uint8_t* counts =
                m_laneCounts.data() + m_blocks.size() * kCountLanes * kCountClasses;
            for (std::uint32_t lane = 0; lane < block.lanes; ++lane) {
                CountBytes(StoredName(first + lane), counts + lane, kCountLanes);
            }
            m_blocks.push_back(block);
        }
    }
    // The end marker that BlocksFor reads for the last group.
    m_groupBlocks[kGroups] = static_cast<std::uint32_t>(m_blocks.size());
}

// One after the other in the order of the candidates, and followed by as many bytes as the
// longest name has and a step more: a kernel may read that far past any name's start.
void SourceIndex::StoreNames() {
    std::size_t bytes = 0;
    std::size_t longest = 0;
    for (const IndexedCandidate& candidate : m_candidates) {
        bytes += candidate.scoredLength;
        longest = std::max<std::size_t>(longest, candidate.scoredLength);
    }
    // Reserving the final size means the inserts below never reallocate before the padding is
    // added.
    m_names.reserve(bytes + longest + kBlockLanes);
    m_nameOffsets.reserve(m_candidates.size());
    for (const IndexedCandidate& candidate : m_candidates) {
        // The offsets are in candidate order, so NameBytes takes a candidate index.
        m_nameOffsets.push_back(m_names.size());
        const std::string_view name = ScoredName(candidate);
        m_names.insert(m_names.end(), name.begin(), name.end());
    }
    m_namesEnd = m_names.size();
    // The zero padding lets a kernel read up to the longest length plus kBlockLanes past any
    // name's start without leaving the buffer.
    m_names.resize(bytes + longest + kBlockLanes, 0);
}

std::string_view SourceIndex::StoredName(std::uint32_t candidate) const {
    return {reinterpret_cast<const char*>(NameBytes(candidate)),
            m_candidates[candidate].scoredLength};
}

// Most comparisons are decided by the names' first eight bytes, one number each.
void SourceIndex::SortByName() {
    struct Keyed {
        std::uint64_t prefix;
        std::uint32_t candidate;
    };
    std::vector<Keyed> keyed(m_candidates.size());
    for (std::uint32_t candidate = 0; candidate < keyed.size(); ++candidate) {
        // Keyed positions equal candidate indices, so each group occupies the same range here as
        // in m_candidates.
        keyed[candidate] = {OrderedPrefix(StoredName(candidate)), candidate};
    }
    for (std::size_t group = 0; group < kGroups; ++group) {
        std::sort(keyed.begin() + m_groupCandidates[group],
                  keyed.begin() + m_groupCandidates[group + 1],
                  [this](const Keyed& a, const Keyed& b) {
                      // When two prefixes are equal, the full names are compared, so the order is
                      // plain byte order of the scored names.
                      return a.prefix != b.prefix
                                 ? a.prefix < b.prefix
                                 : StoredName(a.candidate) < StoredName(b.candidate);
                  });
    }
    m_byName.reserve(keyed.size());
    for (const Keyed& k : keyed) {
        // m_byName holds each group's candidates in name order, at the same ranges as
        // m_groupCandidates gives.
        m_byName.push_back(k.candidate);
    }
}

std::span<const std::uint32_t> SourceIndex::NearestByName(std::string_view romBase,
                                                          std::string_view scored,
                                                          std::size_t count) const {
    const std::size_t group = GroupOf(romBase);
    const std::span<const std::uint32_t> byName = std::span<const std::uint32_t>(m_byName).subspan(
        m_groupCandidates[group], m_groupCandidates[group + 1] - m_groupCandidates[group]);
    // The place where `scored` would stand: the first candidate whose name is not less than it.
    const auto at = static_cast<std::size_t>(
        std::lower_bound(byName.begin(), byName.end(), scored,
                         [this](std::uint32_t candidate, std::string_view name) {
                             return StoredName(candidate) < name;
                         }) -
        byName.begin());
    count = std::min(count, byName.size());
    // As many before the ROM's place as after it, where the group has them.
    const std::size_t first = std::min(at - std::min(at, count / 2), byName.size() - count);
    return byName.subspan(first, count);
}

// Open addressing with linear probing, at most half full. A base name met again keeps the
// slot of its first source: that is the one the walk in listing order would reach first.
void SourceIndex::BuildExactTable() {
    // A power of two of at least 16 slots and at least twice the sources, so that the table is at
    // most half full and `hash & mask` picks a slot; 100 sources give 256 slots.
    m_exactSlots.assign(std::bit_ceil(std::max<std::size_t>(16, 2 * m_sourcePaths.size())),
                        ExactSlot{});
    const std::size_t mask = m_exactSlots.size() - 1;
    for (std::uint32_t source = 0; source < m_sourcePaths.size(); ++source) {
        const std::string_view base = m_bases[source];
        const std::size_t hash = std::hash<std::string_view>{}(base);
        std::size_t slot = hash & mask;
        // The probe goes on past occupied slots until it meets a free one or one already holding
        // the same base name; the stored 32 bits of hash are checked before the names.
        while (m_exactSlots[slot].sourcePlusOne != 0 &&
               !(m_exactSlots[slot].hash == static_cast<std::uint32_t>(hash) &&
                 m_bases[m_exactSlots[slot].sourcePlusOne - 1] == base)) {
            slot = (slot + 1) & mask;
        }
        // A repeated base name finds its first source's slot occupied and leaves it as it is.
        if (m_exactSlots[slot].sourcePlusOne == 0) {
            m_exactSlots[slot] = ExactSlot{source + 1, static_cast<std::uint32_t>(hash)};
        }
    }
}

std::optional<std::uint32_t> SourceIndex::FindExact(std::string_view baseName) const {
    const std::size_t mask = m_exactSlots.size() - 1;
    const std::size_t hash = std::hash<std::string_view>{}(baseName);
    // The probe always ends, because a table at most half full always has a free slot.
    for (std::size_t slot = hash & mask; m_exactSlots[slot].sourcePlusOne != 0;
         slot = (slot + 1) & mask) {
        const ExactSlot& entry = m_exactSlots[slot];
        if (entry.hash == static_cast<std::uint32_t>(hash) &&
            BaseName(entry.sourcePlusOne - 1) == baseName) {
            return entry.sourcePlusOne - 1;
        }
    }
    return std::nullopt;
}

} // namespace tallowick::detail
