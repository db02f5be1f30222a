// SPDX-License-Identifier: MIT
// How matching by title reads a name, with no matching in it: the rules of words and tags
// (articles, roman numerals, region codes) are kept here, the steps that use them in
// title_match.h.
#pragma once

#include <compare>
#include <string>
#include <string_view>
#include <vector>

namespace tallowick {

// What matching by title reads in a name: its title, reduced so that two spellings of one game
// compare equal, and its tags, by kind, to choose among the pictures of one title.

/// `name` with each of &*/:`<>?\|" written as '_', as thumbnail folders name their pictures
/// after a game ("Q&A" is pictured as "Q_A").
std::string ThumbnailFormOf(std::string_view name);

/// One byte as ThumbnailFormOf writes it.
constexpr char ThumbnailByte(char c) {
    return std::string_view("&*/:`<>?\\|\"").find(c) != std::string_view::npos ? '_' : c;
}

/// The title of a base name as matching by title compares it.
struct TitleKey {
    /// The title's words joined with nothing between: tags dropped (from the first '(' or '['),
    /// lower case, "'" deleted, a trailing ", The" / ", A" / ", An" of each part moved to the
    /// front, only letters and digits kept, the words "the" and "and" dropped, roman numerals
    /// II to XIII read as numbers, leading zeros dropped, "versus" read as "vs". Empty when
    /// the title holds no letter or digit.
    std::string key;
    /// The words of the key that are numbers, in order, separated by ' ' ("2" for "Double
    /// Dragon II"); empty when there is none.
    std::string numbers;

    bool operator==(const TitleKey&) const = default;
};

/// The title key of `baseName` (a base name, no extension).
TitleKey TitleKeyOf(std::string_view baseName);

/// The tags of a base name (its "(…)" and "[…]" groups), by kind. Every list is sorted.
struct NameTags {
    std::vector<std::string> regions;   ///< "Europe", "USA": codes (US, E, JP …) read as names
    std::vector<std::string> languages; ///< lower case: "en", "fr"
    std::vector<std::string> status;    ///< lower case first words: "beta", "proto", "unl"
    std::vector<std::string> revisions; ///< lower case: "rev 1", "v1.1"
    std::vector<std::string> others;    ///< every other tag, lower case: "1986", "!", "sega"
    bool unknownRegion = false;         ///< "(Unknown)" stands where the region would

    bool operator==(const NameTags&) const = default;
};

/// The tags of `baseName`.
NameTags TagsOf(std::string_view baseName);

/// How well a source's tags agree with a ROM's; a greater value agrees better. Compared member
/// by member, in order. Regions come first, as box art differs by region; but a region that
/// says "(Unknown)" neither agrees nor disagrees, and among sources whose regions fit, the status
/// and the version decide before how closely the regions agree.
struct TagAgreement {
    /// 1 when the regions agree in part or one of them is "World", or either is "(Unknown)"
    int regionsFit = 0;
    int status = 0;    ///< 1 for the same status tags
    int revision = 0;  ///< 1 for the same revision (or none on either side)
    int regions = 0;   ///< the same set 3, overlapping 2, either "World" 1, else 0
    int languages = 0; ///< languages in common less languages on one side only
    int others = 0;    ///< other tags in common less other tags on one side only

    auto operator<=>(const TagAgreement&) const = default;
};

/// How the tags of `source` agree with those of `rom`.
TagAgreement AgreementOf(const NameTags& rom, const NameTags& source);

} // namespace tallowick
