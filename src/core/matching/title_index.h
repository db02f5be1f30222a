// SPDX-License-Identifier: MIT
// Both listings as matching by title reads them, each name read once: its base name, its title
// key and the form the exact step compares, and the sources grouped by title and by that form.
// Built on several threads, then only read; the steps that use it are title_match.cpp's.
#pragma once

#include "matching/title_key.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tallowick::detail {

/// No position, no group.
inline constexpr std::uint32_t kNoGroup = UINT32_MAX;

/// Numbers distinct keys from 0 in order of first appearance, by hashes worked out beforehand.
/// The caller keeps the keys: it says, through `isKey(number)`, whether the key being looked up
/// is the one that was given that number.
class KeyNumbers {
public:
    /// Room for `keys` distinct keys without growing.
    explicit KeyNumbers(std::size_t keys);

    /// The number of the key of hash `hash` that `isKey` accepts; a new number when none does.
    template <typename IsKey> std::uint32_t Add(std::size_t hash, const IsKey& isKey) {
        Slot& slot = m_slots[SlotOf(hash, isKey)];
        if (slot.numberPlusOne == 0) {
            slot = Slot{++m_count, static_cast<std::uint32_t>(hash)};
        }
        return slot.numberPlusOne - 1;
    }

    /// The number of the key of hash `hash` that `isKey` accepts, or kNoGroup.
    template <typename IsKey> std::uint32_t Find(std::size_t hash, const IsKey& isKey) const {
        return m_slots[SlotOf(hash, isKey)].numberPlusOne - 1;
    }

    /// Keys numbered so far.
    std::uint32_t Count() const { return m_count; }

private:
    struct Slot {
        std::uint32_t numberPlusOne = 0; ///< 0 for a free slot
        std::uint32_t hash = 0;          ///< low bits of the key's hash
    };

    // The slot of the key, or the free slot where it would go; the table is kept at most half
    // full, so there is always one.
    template <typename IsKey> std::size_t SlotOf(std::size_t hash, const IsKey& isKey) const {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const Slot& slot = m_slots[at];
            if (slot.numberPlusOne == 0 ||
                (slot.hash == static_cast<std::uint32_t>(hash) && isKey(slot.numberPlusOne - 1))) {
                return at;
            }
        }
    }

    std::vector<Slot> m_slots; ///< open addressing; a power of two
    std::uint32_t m_count = 0;
};

/// Positions grouped by a group number, each group's in ascending order.
class Groups {
public:
    Groups() = default;
    /// Groups the positions 0 to groupOf.size() - 1 by `groupOf`, leaving out those of kNoGroup.
    Groups(std::span<const std::uint32_t> groupOf, std::uint32_t groupCount);

    std::span<const std::uint32_t> Of(std::uint32_t group) const {
        return std::span(m_positions)
            .subspan(m_starts[group], m_starts[group + 1] - m_starts[group]);
    }

private:
    std::vector<std::uint32_t> m_starts{0}; ///< where each group starts, then the end
    std::vector<std::uint32_t> m_positions;
};

/// The ROM and source listings read for the title steps. Holds views into both listings, which
/// must outlive it.
class TitleIndex {
public:
    TitleIndex(std::span<const std::string> romPaths, std::span<const std::string> sourcePaths,
               unsigned threads);

    std::size_t RomCount() const { return m_roms.size(); }
    std::string_view RomName(std::size_t rom) const { return m_roms[rom].fileName; }
    /// The trimmed base name.
    std::string_view RomBase(std::size_t rom) const { return m_roms[rom].base; }
    const TitleKey& RomKey(std::size_t rom) const { return m_roms[rom].key; }
    /// The exact step's source for the ROM file (see LookUpTitles).
    std::optional<std::uint32_t> NamedAfter(std::size_t rom) const;
    /// The ROM file's title among the sources' titles, or kNoGroup when no source has it.
    std::uint32_t RomTitle(std::size_t rom) const { return m_romTitles[rom]; }

    std::size_t SourceCount() const { return m_sources.size(); }
    std::string_view FileName(std::uint32_t source) const { return m_sources[source].fileName; }
    std::string_view BaseName(std::uint32_t source) const { return m_sources[source].base; }
    const TitleKey& KeyOf(std::uint32_t source) const { return m_sources[source].key; }
    /// Whether the source's title key is that of a listed ROM file.
    bool OfListedTitle(std::uint32_t source) const {
        return m_sourceTitles[source] != kNoGroup && m_listedTitles[m_sourceTitles[source]];
    }

    /// The sources of a title (as RomTitle gives it), in listing order.
    std::span<const std::uint32_t> OfTitle(std::uint32_t title) const {
        return m_byTitle.Of(title);
    }
    std::uint32_t TitleCount() const { return m_titles.Count(); }

    /// How the source's base name is the ROM's, by the exact step's rules: 0 for the same bytes,
    /// 1 for the same thumbnail form, 2 for the same thumbnail form in any case; none else.
    std::optional<int> ExactRule(std::size_t rom, std::uint32_t source) const;

private:
    // One name as the title steps read it.
    struct Name {
        std::string_view fileName;
        std::string_view base; ///< trimmed for a ROM file
        TitleKey key;
        std::size_t keyHash = 0;  ///< of key.key
        std::size_t formHash = 0; ///< of the base name's thumbnail form in lower case
    };

    static std::vector<Name> Read(std::span<const std::string> paths, bool trim, unsigned threads);
    void NumberForms();
    void NumberTitles();
    void FindRomGroups(unsigned threads);

    std::vector<Name> m_roms;
    std::vector<Name> m_sources;
    KeyNumbers m_forms;                       ///< of the sources' bases, thumbnail form, any case
    std::vector<std::uint32_t> m_formFirst;   ///< the first source of each form
    std::vector<std::uint32_t> m_sourceForms; ///< each source's form
    Groups m_byForm;
    KeyNumbers m_titles;                       ///< of the sources' non-empty title keys
    std::vector<std::uint32_t> m_titleFirst;   ///< the first source of each title
    std::vector<std::uint32_t> m_sourceTitles; ///< each source's title, or kNoGroup
    Groups m_byTitle;
    std::vector<std::uint32_t> m_romForms;  ///< each ROM file's form, or kNoGroup
    std::vector<std::uint32_t> m_romTitles; ///< each ROM file's title, or kNoGroup
    std::vector<bool> m_listedTitles;       ///< by title: the title of a ROM file
};

} // namespace tallowick::detail
