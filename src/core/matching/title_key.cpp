// SPDX-License-Identifier: MIT
// The word rules behind title keys and the reading of region and language tags; see title_key.h.
#include "matching/title_key.h"

#include "rows/name_parts.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

namespace tallowick {

namespace {

constexpr bool IsKeyByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The title in lower case without its apostrophes, straight (') or curly (U+2019).
std::string LowerWithoutApostrophes(std::string_view title) {
    constexpr std::string_view kCurlyApostrophe = "\xE2\x80\x99";
    std::string text;
    text.reserve(title.size());
    for (std::size_t i = 0; i < title.size(); ++i) {
        if (title[i] == '\'') {
            continue;
        }
        if (title[i] == kCurlyApostrophe.front() && title.substr(i).starts_with(kCurlyApostrophe)) {
            i += kCurlyApostrophe.size() - 1;
            continue;
        }
        text += AsciiLower(title[i]);
    }
    return text;
}

// Calls `add` with each part of the title that an article may close: "Legend of Zelda, The -
// A Link to the Past" has two. A part ends where the first of the breaks begins.
template <typename Add> void ForEachSegment(std::string_view title, const Add& add) {
    constexpr std::array<std::string_view, 4> kBreaks{" - ", ": ", "_ ", " ~ "};
    std::size_t start = 0;
    for (std::size_t at = 0; at < title.size(); ++at) {
        if (title[at] != ' ' && title[at] != ':' && title[at] != '_') {
            continue;
        }
        for (const std::string_view mark : kBreaks) {
            if (title.substr(at).starts_with(mark)) {
                add(title.substr(start, at - start));
                start = at + mark.size();
                at = start - 1;
                break;
            }
        }
    }
    add(title.substr(start));
}

// Roman numerals that stand for a number in titles; "i" and "x" are too often a letter.
std::string_view RomanNumeralValue(std::string_view word) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kNumerals{{
        {"ii", "2"},
        {"iii", "3"},
        {"iv", "4"},
        {"v", "5"},
        {"vi", "6"},
        {"vii", "7"},
        {"viii", "8"},
        {"ix", "9"},
        {"xi", "11"},
        {"xii", "12"},
        {"xiii", "13"},
    }};
    if (word.size() > 4 || word.find_first_not_of("ivx") != std::string_view::npos) {
        return {};
    }
    for (const auto& [numeral, value] : kNumerals) {
        if (word == numeral) {
            return value;
        }
    }
    return {};
}

// The word as the key spells it, or empty for a word the key leaves out.
std::string_view KeyWord(std::string_view word) {
    if (word == "the" || word == "and") {
        return {};
    }
    if (word == "versus") {
        return "vs";
    }
    if (const std::string_view number = RomanNumeralValue(word); !number.empty()) {
        return number;
    }
    if (std::all_of(word.begin(), word.end(), IsDigit)) {
        const std::size_t first = std::min(word.find_first_not_of('0'), word.size() - 1);
        return word.substr(first);
    }
    return word;
}

void AddWords(std::string_view text, TitleKey& title) {
    for (std::size_t i = 0; i < text.size();) {
        if (!IsKeyByte(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && IsKeyByte(text[end])) {
            ++end;
        }
        const std::string_view word = KeyWord(text.substr(i, end - i));
        title.key += word;
        if (!word.empty() && std::all_of(word.begin(), word.end(), IsDigit)) {
            if (!title.numbers.empty()) {
                title.numbers += ' ';
            }
            title.numbers += word;
        }
        i = end;
    }
}

// Adds the words of a segment, a trailing ", the", ", an" or ", a" read in front: "legend of
// zelda, the" reads "the legend of zelda".
void AddSegment(std::string_view segment, TitleKey& title) {
    constexpr std::array<std::string_view, 3> kArticles{"the", "an", "a"};
    segment = Trim(segment);
    for (const std::string_view article : kArticles) {
        if (segment.ends_with(article) &&
            segment.substr(0, segment.size() - article.size()).ends_with(", ")) {
            AddWords(article, title);
            AddWords(segment.substr(0, segment.size() - article.size() - 2), title);
            return;
        }
    }
    AddWords(segment, title);
}

// Regions by the names and codes that name lists give them. Codes are only read in upper case,
// so that a language ("De") or a word is not taken for a country.
std::string_view RegionOf(std::string_view tag) {
    struct Region {
        std::string_view name;
        std::array<std::string_view, 3> codes;
    };
    static constexpr std::array<Region, 24> kRegions{{
        {"USA", {"US", "U", ""}},
        {"Europe", {"EU", "E", ""}},
        {"Japan", {"JP", "J", "JPN"}},
        {"World", {"W", "", ""}},
        {"Asia", {"AS", "", ""}},
        {"Brazil", {"BR", "B", ""}},
        {"Korea", {"KR", "K", ""}},
        {"Taiwan", {"TW", "", ""}},
        {"China", {"CN", "C", ""}},
        {"Hong Kong", {"HK", "", ""}},
        {"Australia", {"AU", "A", ""}},
        {"Canada", {"CA", "", ""}},
        {"France", {"FR", "F", ""}},
        {"Germany", {"DE", "G", ""}},
        {"Spain", {"ES", "S", ""}},
        {"Italy", {"IT", "I", ""}},
        {"Netherlands", {"NL", "", ""}},
        {"Sweden", {"SE", "", ""}},
        {"United Kingdom", {"UK", "GB", ""}},
        {"Russia", {"RU", "", ""}},
        {"Scandinavia", {"", "", ""}},
        {"Greece", {"GR", "", ""}},
        {"Portugal", {"PT", "", ""}},
        {"Latin America", {"", "", ""}},
    }};
    // Most tags are no region: their lengths rule out most comparisons.
    constexpr std::size_t kLongestCode = 3;
    static_assert(std::ranges::all_of(kRegions, [](const Region& region) {
        return std::ranges::all_of(
            region.codes, [](std::string_view code) { return code.size() <= kLongestCode; });
    }));
    for (const Region& region : kRegions) {
        if ((tag.size() == region.name.size() && EqualIgnoringAsciiCase(tag, region.name)) ||
            (tag.size() <= kLongestCode &&
             std::find(region.codes.begin(), region.codes.end(), tag) != region.codes.end())) {
            return region.name;
        }
    }
    return {};
}

// "En", "Ja", "Zh-Hant", or in lower case as some lists write them ("de").
bool IsLanguage(std::string_view tag) {
    const std::string_view code = tag.substr(0, tag.find('-'));
    const auto isLetter = [](char c) { return AsciiLower(c) >= 'a' && AsciiLower(c) <= 'z'; };
    return code.size() == 2 && isLetter(code[0]) && code[1] >= 'a' && code[1] <= 'z';
}

bool IsStatus(std::string_view firstWord) {
    static constexpr std::array<std::string_view, 16> kStatus{
        "alpha", "beta",        "proto",    "prototype", "demo",  "sample",  "pirate", "hack",
        "unl",   "aftermarket", "homebrew", "promo",     "kiosk", "preview", "debug",  "test"};
    return std::find(kStatus.begin(), kStatus.end(), firstWord) != kStatus.end();
}

bool IsRevision(std::string_view lower) {
    return lower.starts_with("rev ") || lower == "rev" ||
           (lower.size() > 1 && lower[0] == 'v' && IsDigit(lower[1]));
}

std::vector<std::string_view> ItemsOf(std::string_view group) {
    std::vector<std::string_view> items;
    for (std::size_t start = 0; start <= group.size();) {
        const std::size_t comma = std::min(group.find(',', start), group.size());
        if (const std::string_view item = Trim(group.substr(start, comma - start)); !item.empty()) {
            items.push_back(item);
        }
        start = comma + 1;
    }
    return items;
}

// Sorts a group's items into `tags`: a group of regions only, of languages only, or else item
// by item a status, a revision or another tag.
void AddGroup(std::string_view group, NameTags& tags) {
    const std::vector<std::string_view> items = ItemsOf(group);
    if (items.empty()) {
        return;
    }
    // "(Unknown)" stands where a region would: it names none, and is no tag of its own.
    if (items.size() == 1 && EqualIgnoringAsciiCase(items.front(), "unknown")) {
        tags.unknownRegion = true;
        return;
    }
    if (std::all_of(items.begin(), items.end(),
                    [](std::string_view item) { return !RegionOf(item).empty(); })) {
        for (const std::string_view item : items) {
            tags.regions.emplace_back(RegionOf(item));
        }
        return;
    }
    if (std::all_of(items.begin(), items.end(), IsLanguage)) {
        for (const std::string_view item : items) {
            tags.languages.push_back(AsciiLowerOf(item));
        }
        return;
    }
    for (const std::string_view item : items) {
        std::string lower = AsciiLowerOf(item);
        if (IsStatus(std::string_view(lower).substr(0, lower.find(' ')))) {
            tags.status.push_back(lower.substr(0, lower.find(' ')));
        } else if (IsRevision(lower)) {
            tags.revisions.push_back(std::move(lower));
        } else {
            tags.others.push_back(std::move(lower));
        }
    }
}

void SortUnique(std::vector<std::string>& list) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

int CommonCount(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::vector<std::string> common;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(common));
    return static_cast<int>(common.size());
}

// Items in common less items on one side only.
int CommonLessUnshared(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    const int shared = CommonCount(a, b);
    const int unshared = static_cast<int>(a.size() + b.size()) - 2 * shared;
    return shared - unshared;
}

bool Contains(const std::vector<std::string>& list, std::string_view item) {
    return std::binary_search(list.begin(), list.end(), item);
}

int RegionAgreement(const std::vector<std::string>& rom, const std::vector<std::string>& source) {
    if (rom == source) {
        return 3;
    }
    if (CommonCount(rom, source) > 0) {
        return 2;
    }
    return Contains(rom, "World") || Contains(source, "World") ? 1 : 0;
}

} // namespace

std::string ThumbnailFormOf(std::string_view name) {
    std::string form(name);
    std::ranges::transform(form, form.begin(), ThumbnailByte);
    return form;
}

TitleKey TitleKeyOf(std::string_view baseName) {
    const std::string title = LowerWithoutApostrophes(BracketCut(baseName));
    TitleKey key;
    // No word grows in the key.
    key.key.reserve(title.size());
    ForEachSegment(title, [&](std::string_view segment) { AddSegment(segment, key); });
    return key;
}

NameTags TagsOf(std::string_view baseName) {
    NameTags tags;
    std::string_view rest = baseName.substr(BracketCut(baseName).size());
    while (!rest.empty()) {
        const char close = rest.front() == '(' ? ')' : rest.front() == '[' ? ']' : '\0';
        if (close == '\0') {
            rest.remove_prefix(1);
            continue;
        }
        const std::size_t end = std::min(rest.find(close), rest.size());
        AddGroup(rest.substr(1, end - 1), tags);
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    for (auto* list :
         {&tags.regions, &tags.languages, &tags.status, &tags.revisions, &tags.others}) {
        SortUnique(*list);
    }
    return tags;
}

TagAgreement AgreementOf(const NameTags& rom, const NameTags& source) {
    const int regions = RegionAgreement(rom.regions, source.regions);
    const bool unknown = (rom.unknownRegion && rom.regions.empty()) ||
                         (source.unknownRegion && source.regions.empty());
    return TagAgreement{
        .regionsFit = regions > 0 || unknown ? 1 : 0,
        .status = rom.status == source.status ? 1 : 0,
        .revision = rom.revisions == source.revisions ? 1 : 0,
        .regions = regions,
        .languages = CommonLessUnshared(rom.languages, source.languages),
        .others = CommonLessUnshared(rom.others, source.others),
    };
}

} // namespace tallowick
