// SPDX-License-Identifier: MIT
// Reading both listings on the pass's threads, then numbering the sources' forms and titles;
// see title_index.h.
#include "matching/title_index.h"

#include "matching/work_sharing.h"
#include "rows/name_parts.h"

#include <algorithm>
#include <bit>
#include <functional>

namespace tallowick::detail {

namespace {

// Names read per range handed to a thread: enough to make the handing out cheap.
constexpr std::size_t kNamesPerRange = 512;

// Substitutes the thumbnail byte first and lowers it after, so "A:b" and "a?B" both fold to "a_b".
char FoldedThumbnailByte(char c) {
    return AsciiLower(ThumbnailByte(c));
}

// For these sized views, std::ranges::equal also requires equal lengths, so "Q&A" matches "Q?A"
// (both "Q_A") but never "Q&A " or "q&a".
bool SameThumbnailForm(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b,
                              [](char x, char y) { return ThumbnailByte(x) == ThumbnailByte(y); });
}

bool SameFoldedThumbnailForm(std::string_view a, std::string_view b) {
    return std::ranges::equal(
        a, b, [](char x, char y) { return FoldedThumbnailByte(x) == FoldedThumbnailByte(y); });
}

// The hash of the base name's thumbnail form in lower case, written into `form` to be hashed.
std::size_t FoldedFormHash(std::string_view base, std::string& form) {
    // The caller's buffer is reused from name to name. Hashing the folded form gives two names
    // equal under SameFoldedThumbnailForm equal hashes, which KeyNumbers lookups depend on.
    form.resize(base.size());
    std::ranges::transform(base, form.begin(), FoldedThumbnailByte);
    return std::hash<std::string_view>{}(form);
}

} // namespace

// At least 16 slots, and twice the key count rounded up to a power of two, so the table is never
// more than half full and the mask in SlotOf works. For example, 100 keys give 200, rounded up to
// 256 slots.
KeyNumbers::KeyNumbers(std::size_t keys)
    : m_slots(std::bit_ceil(std::max<std::size_t>(16, 2 * keys))) {}

// A counting sort. Take groupOf {1,0,1,kNoGroup} with two groups: the counts give starts {0,1,2},
// the running sums {0,1,3}, and the positions {1,0,2}. Group 1 then holds positions 0 and 2,
// ascending because positions are placed in order.
Groups::Groups(std::span<const std::uint32_t> groupOf, std::uint32_t groupCount)
    : m_starts(groupCount + std::size_t{1}, 0) {
    for (const std::uint32_t group : groupOf) {
        if (group != kNoGroup) {
            ++m_starts[group + 1];
        }
    }
    for (std::uint32_t group = 0; group < groupCount; ++group) {
        m_starts[group + 1] += m_starts[group];
    }
    m_positions.resize(m_starts.back());
    std::vector<std::uint32_t> next(m_starts.begin(), m_starts.end() - 1);
    for (std::uint32_t position = 0; position < groupOf.size(); ++position) {
        if (groupOf[position] != kNoGroup) {
            m_positions[next[groupOf[position]]++] = position;
        }
    }
}

// m_roms and m_sources are declared before the tables, so their sizes are already known here. Each
// source adds at most one form and one title, so the tables never grow. ROMs are looked up only
// after both numberings are done.
TitleIndex::TitleIndex(std::span<const std::string> romPaths,
                       std::span<const std::string> sourcePaths, unsigned threads)
    : m_roms(Read(romPaths, true, threads)), m_sources(Read(sourcePaths, false, threads)),
      m_forms(m_sources.size()), m_titles(m_sources.size()) {
    NumberForms();
    NumberTitles();
    FindRomGroups(threads);
}

// The vector is sized before the threads start, and each range writes only its own indices. The
// form buffer is kept per range. Only ROM base names are trimmed.
std::vector<TitleIndex::Name> TitleIndex::Read(std::span<const std::string> paths, bool trim,
                                               unsigned threads) {
    std::vector<Name> names(paths.size());
    ShareOut(paths.size(), threads, kNamesPerRange, [&](std::size_t begin, std::size_t end) {
        std::string form;
        for (std::size_t i = begin; i < end; ++i) {
            Name& name = names[i];
            name.fileName = FileNameOf(paths[i]);
            name.base = BaseNameOf(name.fileName);
            if (trim) {
                name.base = Trim(name.base);
            }
            name.key = TitleKeyOf(name.base);
            name.keyHash = std::hash<std::string_view>{}(name.key.key);
            name.formHash = FoldedFormHash(name.base, form);
        }
    });
    return names;
}

// Runs on one thread, so numbers follow listing order. A new key's number equals the count before
// it, which is m_formFirst.size(), and that is how a first source is recognised.
void TitleIndex::NumberForms() {
    m_sourceForms.resize(m_sources.size());
    for (std::uint32_t source = 0; source < m_sources.size(); ++source) {
        const std::string_view base = m_sources[source].base;
        m_sourceForms[source] = m_forms.Add(m_sources[source].formHash, [&](std::uint32_t form) {
            return SameFoldedThumbnailForm(m_sources[m_formFirst[form]].base, base);
        });
        if (m_sourceForms[source] == m_formFirst.size()) {
            m_formFirst.push_back(source);
        }
    }
    m_byForm = Groups(m_sourceForms, m_forms.Count());
}

// Sources with an empty key stay at kNoGroup, so names with no letter or digit never share a
// title.
void TitleIndex::NumberTitles() {
    m_sourceTitles.assign(m_sources.size(), kNoGroup);
    for (std::uint32_t source = 0; source < m_sources.size(); ++source) {
        const std::string_view key = m_sources[source].key.key;
        if (key.empty()) {
            continue;
        }
        m_sourceTitles[source] = m_titles.Add(m_sources[source].keyHash, [&](std::uint32_t title) {
            return m_sources[m_titleFirst[title]].key.key == key;
        });
        if (m_sourceTitles[source] == m_titleFirst.size()) {
            m_titleFirst.push_back(source);
        }
    }
    m_byTitle = Groups(m_sourceTitles, m_titles.Count());
}

void TitleIndex::FindRomGroups(unsigned threads) {
    m_romForms.resize(m_roms.size());
    m_romTitles.resize(m_roms.size());
    // The tables are only read here, with Find. A name with no match lands on a free slot, whose 0
    // minus one gives kNoGroup.
    ShareOut(m_roms.size(), threads, kNamesPerRange, [this](std::size_t begin, std::size_t end) {
        for (std::size_t rom = begin; rom < end; ++rom) {
            const Name& name = m_roms[rom];
            m_romForms[rom] = m_forms.Find(name.formHash, [&](std::uint32_t form) {
                return SameFoldedThumbnailForm(m_sources[m_formFirst[form]].base, name.base);
            });
            m_romTitles[rom] =
                name.key.key.empty()
                    ? kNoGroup
                    : m_titles.Find(name.keyHash, [&](std::uint32_t title) {
                          return m_sources[m_titleFirst[title]].key.key == name.key.key;
                      });
        }
    });
    // Filled after the threads finish: vector<bool> packs bits, so neighbouring titles written
    // from different threads would share storage.
    m_listedTitles.assign(m_titles.Count(), false);
    for (const std::uint32_t title : m_romTitles) {
        if (title != kNoGroup) {
            m_listedTitles[title] = true;
        }
    }
}

std::optional<std::uint32_t> TitleIndex::NamedAfter(std::size_t rom) const {
    if (m_romForms[rom] == kNoGroup) {
        return std::nullopt;
    }
    // Every source of the ROM's form meets the last rule; the first to meet the earliest wins.
    const std::span<const std::uint32_t> sameForm = m_byForm.Of(m_romForms[rom]);
    // sameForm is never empty, because the form number came from a source. Its front is the
    // earliest listed source of that form.
    std::optional<std::uint32_t> byThumbnailForm;
    for (const std::uint32_t source : sameForm) {
        if (m_sources[source].base == m_roms[rom].base) {
            return source;
        }
        if (!byThumbnailForm && SameThumbnailForm(m_sources[source].base, m_roms[rom].base)) {
            byThumbnailForm = source;
        }
    }
    return byThumbnailForm ? byThumbnailForm : sameForm.front();
}

std::optional<int> TitleIndex::ExactRule(std::size_t rom, std::uint32_t source) const {
    const std::string_view romBase = m_roms[rom].base;
    const std::string_view sourceBase = m_sources[source].base;
    // The checks run from strictest to loosest, so the lowest rule the pair meets is returned.
    if (sourceBase == romBase) {
        return 0;
    }
    if (SameThumbnailForm(sourceBase, romBase)) {
        return 1;
    }
    if (SameFoldedThumbnailForm(sourceBase, romBase)) {
        return 2;
    }
    return std::nullopt;
}

} // namespace tallowick::detail
