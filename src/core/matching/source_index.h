// SPDX-License-Identifier: MIT
// The source listing arranged once per lookup so that each ROM file's search looks at few
// candidates: exact names hashed, the rest grouped by first byte, by length and by name. Built
// once, then read by the finder of every thread.
#pragma once

#include "matching/lcs_block.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tallowick::detail {

/// One source file as a candidate: where it is in the listing and which bytes of its path are
/// scored (its base name, without its tags under the bracket option).
struct IndexedCandidate {
    std::uint32_t source = 0;       ///< position in the source listing
    std::uint32_t scoredBegin = 0;  ///< offset of the scored name in the source path
    std::uint32_t scoredLength = 0; ///< bytes
};

/// Up to kCountLanes candidates of one first byte, whose byte counts are tested together. The
/// candidates of a block are consecutive in SourceIndex's order, so their lengths ascend from
/// lane to lane.
struct CandidateBlock {
    std::array<std::uint32_t, kCountLanes> lengths{}; ///< scored lengths; 0 in unused lanes
    std::uint32_t firstCandidate = 0; ///< the candidate in lane 0 (see SourceIndex::Candidate)
    std::uint32_t lanes = 0;          ///< used lanes, from lane 0
    std::uint32_t steps = 0;          ///< the longest scored length of the block

    std::uint32_t Shortest() const { return lengths[0]; }
    std::uint32_t Longest() const { return steps; }
};

/// The source listing arranged for the closest-match search, built once per lookup pass: exact
/// base names by hash, and every candidate grouped by the first byte of its base name and,
/// within a group, by scored length, in blocks of up to kCountLanes with the counts of their
/// bytes; the scored names in one store, and each group's candidates once more in the order of
/// their names. Holds views into `sourcePaths`, which must outlive the index.
class SourceIndex {
public:
    /// Whether parts of the index are built on a second thread.
    enum class BuildThreads { One, Two };

    SourceIndex(std::span<const std::string> sourcePaths, bool ignoreBrackets,
                BuildThreads threads = BuildThreads::One);

    bool IgnoresBrackets() const { return m_ignoreBrackets; }
    std::size_t SourceCount() const { return m_sourcePaths.size(); }

    /// Listing position of the first source whose base name is `baseName`.
    std::optional<std::uint32_t> FindExact(std::string_view baseName) const;

    /// The blocks of the sources whose base name begins with the byte `romBase` begins with (or
    /// that are empty, when `romBase` is), in ascending order of scored length.
    std::span<const CandidateBlock> BlocksFor(std::string_view romBase) const;

    /// Up to `count` candidates of `romBase`'s group whose scored names come nearest `scored` in
    /// byte order: among them those whose names begin as `scored` does for longest, which most
    /// often score highest.
    std::span<const std::uint32_t> NearestByName(std::string_view romBase, std::string_view scored,
                                                 std::size_t count) const;

    const IndexedCandidate& Candidate(std::uint32_t index) const { return m_candidates[index]; }
    std::string_view ScoredName(const IndexedCandidate& candidate) const;
    std::string_view FileName(std::uint32_t source) const;
    std::string_view BaseName(std::uint32_t source) const;
    /// The scored name of a candidate, followed by at least as many bytes as the longest scored
    /// name has, and kBlockLanes more, which a kernel may read but must not count.
    const std::uint8_t* NameBytes(std::uint32_t candidate) const;

    /// Adds the counts of `name`'s bytes by class, as the blocks' lanes hold theirs (see
    /// LaneCounts), to kCountClasses counts `stride` bytes apart that start at zero; each count
    /// saturates at 255.
    void CountBytes(std::string_view name, std::uint8_t* counts, std::size_t stride = 1) const;
    /// The byte counts of the block's candidates: the kCountLanes lanes' counts of each of the
    /// kCountClasses classes in turn, zero in unused lanes.
    const std::uint8_t* LaneCounts(const CandidateBlock& block) const;

private:
    // Group 256 holds the sources with an empty base name.
    static constexpr std::size_t kGroups = 257;

    static std::size_t GroupOf(std::string_view baseName);
    void BuildBlocks();
    void ChooseCountClasses();
    void StoreNames();
    void SortByName();
    std::string_view StoredName(std::uint32_t candidate) const;
    void BuildExactTable();

    std::span<const std::string> m_sourcePaths;
    std::vector<std::string_view> m_bases; ///< each source's base name, worked out once
    bool m_ignoreBrackets = false;
    std::vector<IndexedCandidate> m_candidates; ///< group by group, each by scored length
    std::array<std::uint32_t, kGroups + 1> m_groupCandidates{}; ///< first candidate of each group
    std::array<std::uint32_t, kGroups + 1> m_groupBlocks{};     ///< first block of each group
    std::vector<CandidateBlock> m_blocks;
    std::vector<std::uint8_t> m_names;      ///< the candidates' scored names, in their order
    std::size_t m_namesEnd = 0;             ///< the end of the names, before their padding
    std::vector<std::size_t> m_nameOffsets; ///< where each candidate's name starts
    std::vector<std::uint32_t> m_byName;    ///< each group's candidates, by scored name
    /// The count class of each byte value: the kCountClasses - 1 values most frequent in the
    /// candidates have a class each, all others share class 0.
    std::array<std::uint8_t, 256> m_countClasses{};
    std::vector<std::uint8_t> m_laneCounts; ///< kCountLanes * kCountClasses counts per block

    // A slot of the exact-name table; the hash spares most comparisons of names.
    struct ExactSlot {
        std::uint32_t sourcePlusOne = 0; ///< 0 when the slot is free
        std::uint32_t hash = 0;          ///< low bits of the base name's hash
    };
    std::vector<ExactSlot> m_exactSlots; ///< open addressing, at most half full
};

} // namespace tallowick::detail
