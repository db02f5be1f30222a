// SPDX-License-Identifier: MIT
#include "matching/title_key.h"
#include "matching/title_match.h"

#include <gtest/gtest.h>

namespace tallowick {
namespace {

// key is the reduced title; numbers are its numbers as text, space-separated.
struct KeyCase {
    std::string_view name;
    std::string_view key;
    std::string_view numbers;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class TitleKeyTest : public testing::TestWithParam<KeyCase> {};

// Both fields of one TitleKeyOf call are checked against the case.
TEST_P(TitleKeyTest, ReducesTheTitle) {
    const TitleKey key = TitleKeyOf(GetParam().name);
    EXPECT_EQ(key.key, GetParam().key);
    EXPECT_EQ(key.numbers, GetParam().numbers);
}

// The expected keys show tags dropped from the first bracket on, "the" and "and" dropped while "a"
// and "an" stay, "II" and "V" read as 2 and 5, "007" as 7, while "3D" stays letters and digits and
// adds no number. "XIII-2" gives "13 2". A name that starts with a tag reduces to nothing, as does
// the empty name.
INSTANTIATE_TEST_SUITE_P(
    Titles, TitleKeyTest,
    testing::Values(
        // An article moved to the front of each part, then dropped with "the".
        KeyCase{"Legend of Zelda, The - A Link to the Past (USA)", "legendofzeldaalinktopast", ""},
        KeyCase{"The Legend of Zelda: A Link to the Past", "legendofzeldaalinktopast", ""},
        KeyCase{"Legend of Zelda, The_ A Link to the Past", "legendofzeldaalinktopast", ""},
        KeyCase{"Boy and His Blob, A (USA)", "aboyhisblob", ""},
        KeyCase{"Addams Family, An ~ Values", "anaddamsfamilyvalues", ""},
        // Only a whole trailing article moves: "Aha, Theo" keeps its words in place.
        KeyCase{"Aha, Theo", "ahatheo", ""},
        // Spellings of one title.
        KeyCase{"Spy vs Spy (Japan)", "spyvsspy", ""}, KeyCase{"Spy vs. Spy (USA)", "spyvsspy", ""},
        KeyCase{"Spy Versus Spy", "spyvsspy", ""}, KeyCase{"Ms. Pac-Man", "mspacman", ""},
        KeyCase{"Sonic's Adventure", "sonicsadventure", ""},
        KeyCase{"Sonic\xE2\x80\x99s Adventure", "sonicsadventure", ""}, KeyCase{"Q&A", "qa", ""},
        KeyCase{"Q_A", "qa", ""},
        // Numbers, roman or not; "I" and "X" stay letters.
        KeyCase{"Double Dragon II - The Revenge (USA)", "doubledragon2revenge", "2"},
        KeyCase{"Double Dragon 3", "doubledragon3", "3"},
        KeyCase{"Street Fighter II' Turbo", "streetfighter2turbo", "2"},
        KeyCase{"Mega Man V", "megaman5", "5"},
        KeyCase{"Final Fantasy XIII-2", "finalfantasy132", "13 2"},
        KeyCase{"Final Fantasy X", "finalfantasyx", ""}, KeyCase{"Rocky I", "rockyi", ""},
        KeyCase{"Agent 007", "agent7", "7"}, KeyCase{"Zone 0", "zone0", "0"},
        KeyCase{"3D Tic-Tac-Toe", "3dtictactoe", ""},
        // Nothing of the tags, and nothing but letters and digits.
        KeyCase{"Alex Kidd in Miracle World (1986)(Sega)(US)", "alexkiddinmiracleworld", ""},
        KeyCase{"Game [b1] (USA)", "game", ""}, KeyCase{"(Proto) Foo", "", ""},
        KeyCase{"46\xE5\x84\x84\xE5\xB9\xB4", "46", "46"}, KeyCase{"", "", ""}));

TEST(ThumbnailFormTest, WritesTheCharactersAFolderCannotHoldAsUnderscores) {
    EXPECT_EQ(ThumbnailFormOf("a&b*c/d:e`f<g>h?i\\j|k\"l'm"), "a_b_c_d_e_f_g_h_i_j_k_l'm");
}

// Regions come back as full names sorted, languages and status lower-cased and sorted, anything
// unread in others.
TEST(NameTagsTest, SortsTheTagsByKind) {
    const NameTags tags = TagsOf("Game (USA, Europe) (En,Fr,De) (Rev 1) (Beta 2) [!]");
    EXPECT_EQ(tags.regions, (std::vector<std::string>{"Europe", "USA"}));
    EXPECT_EQ(tags.languages, (std::vector<std::string>{"de", "en", "fr"}));
    EXPECT_EQ(tags.status, std::vector<std::string>{"beta"});
    EXPECT_EQ(tags.revisions, std::vector<std::string>{"rev 1"});
    EXPECT_EQ(tags.others, std::vector<std::string>{"!"});

    // Groups written with no space between them are read too, and the code "US" becomes "USA".
    const NameTags tosec = TagsOf("Alex Kidd in Miracle World (1986)(Sega)(US)(de)");
    EXPECT_EQ(tosec.regions, std::vector<std::string>{"USA"});
    EXPECT_EQ(tosec.languages, std::vector<std::string>{"de"});
    EXPECT_EQ(tosec.others, (std::vector<std::string>{"1986", "sega"}));

    // A code is a region only in capitals; a group that is not all regions is read item by item.
    EXPECT_EQ(TagsOf("Game (J)").regions, std::vector<std::string>{"Japan"});
    // "Ja" is not all capitals, so it is read as a language.
    EXPECT_EQ(TagsOf("Game (Ja)").languages, std::vector<std::string>{"ja"});
    // (Unknown) sets the flag and adds no region, and neither tag lands in others.
    const NameTags unknown = TagsOf("Game (Unknown) (v1.2p)");
    EXPECT_TRUE(unknown.unknownRegion);
    EXPECT_TRUE(unknown.regions.empty());
    EXPECT_TRUE(unknown.others.empty());
    // "(USA, Proto)" is not all regions, so "usa" goes to others, lower-cased, and "proto" to
    // status.
    const NameTags mixed = TagsOf("Game (v1.1) (Aftermarket) (Unl) (USA, Proto)");
    EXPECT_TRUE(mixed.regions.empty());
    EXPECT_EQ(mixed.revisions, std::vector<std::string>{"v1.1"});
    EXPECT_EQ(mixed.status, (std::vector<std::string>{"aftermarket", "proto", "unl"}));
    EXPECT_EQ(mixed.others, std::vector<std::string>{"usa"});
}

// order lists the indices into sources, best first.
struct RankCase {
    const char* what;
    std::string_view rom;
    std::vector<std::string_view> sources;
    std::vector<std::size_t> order;
};

void PrintTo(const RankCase& c, std::ostream* os) {
    *os << c.what;
}

class RankSameTitleTest : public testing::TestWithParam<RankCase> {};

// What is compared is only the order of indices; no scores.
TEST_P(RankSameTitleTest, RanksByTagsThenScoreThenListing) {
    EXPECT_EQ(RankSameTitle(GetParam().rom, GetParam().sources), GetParam().order);
}

// Each case shows that one rule decides before the next: region fit, then status, revision,
// languages, other tags, the score of the whole names, listing order. For languages against a ROM
// of En and Fr, "En,Fr,De" has two in common less one on one side, 1, and beats "En,De,Es", one in
// common less three, -2.
INSTANTIATE_TEST_SUITE_P(
    Tags, RankSameTitleTest,
    testing::Values(RankCase{"same regions, then overlapping, then none",
                             "Game (USA).zip",
                             {"Game (Japan).png", "Game (USA, Europe).png", "Game (USA).png"},
                             {2, 1, 0}},
                    RankCase{"the same regions before overlapping ones, whatever the languages",
                             "Game (USA) (En,Fr).zip",
                             {"Game (USA, Europe) (En,Fr).png", "Game (U).png"},
                             {1, 0}},
                    RankCase{"a source whose region is (Unknown) neither agrees nor disagrees: "
                             "the version decides among it and those that agree",
                             "Gotris (World) (v1.2p) (Aftermarket) (Unl).sms",
                             {"Gotris (World) (v0.5) (Aftermarket) (Unl).png",
                              "Gotris (Unknown) (v1.2p) (Aftermarket) (Unl).png"},
                             {1, 0}},
                    RankCase{"(Unknown) fits a source of any region, so its version decides",
                             "Game (USA) (v1.2).zip",
                             {"Game (USA) (v1.0).png", "Game (Unknown) (v1.2).png"},
                             {1, 0}},
                    RankCase{"and a ROM's (Unknown) fits a source of any region",
                             "Game (Unknown) (v1.2).zip",
                             {"Game (v1.0).png", "Game (USA) (v1.2).png"},
                             {1, 0}},
                    RankCase{"where both name real regions, the region before the version",
                             "Game (USA) (Rev 1).zip",
                             {"Game (Europe) (Rev 1).png", "Game (USA).png"},
                             {1, 0}},
                    RankCase{"a name without a region tag is no (Unknown): it does not fit",
                             "Game (World) (Unl).lnx",
                             {"Game (1991)(Atari Corp).png", "Game (USA, Europe).png"},
                             {1, 0}},
                    RankCase{"World before another region",
                             "Game (Japan).zip",
                             {"Game (USA).png", "Game (World).png"},
                             {1, 0}},
                    RankCase{"region codes read as names",
                             "Game (U).zip",
                             {"Game (E).png", "Game (US).png"},
                             {1, 0}},
                    RankCase{"the region before the status",
                             "Game (USA) (Beta).zip",
                             {"Game (Japan) (Beta).png", "Game (USA).png"},
                             {1, 0}},
                    RankCase{"the status before the revision",
                             "Game (Europe) (Proto) (Rev 1).zip",
                             {"Game (Europe) (Rev 1).png", "Game (Europe) (Proto).png"},
                             {1, 0}},
                    RankCase{"the revision before the languages",
                             "Game (Europe) (En,Fr) (Rev 1).zip",
                             {"Game (Europe) (En,Fr).png", "Game (Europe) (Rev 1).png"},
                             {1, 0}},
                    RankCase{"languages in common less those on one side",
                             "Game (Europe) (En,Fr).zip",
                             {"Game (Europe) (En,De,Es).png", "Game (Europe) (En,Fr,De).png",
                              "Game (Europe).png"},
                             {1, 0, 2}},
                    RankCase{"other tags likewise",
                             "Game (USA) [!].zip",
                             {"Game (USA) [b1].png", "Game (USA).png", "Game (USA) [!].png"},
                             {2, 1, 0}},
                    RankCase{"then the score of the whole names",
                             "Game - Chapter 1 (USA).zip",
                             {"Game_ Chapter 1 (USA).png", "Game - Chapter 1 (USA).png"},
                             {1, 0}},
                    RankCase{"then listing order",
                             "Game (USA).zip",
                             {"Game (USA).png", "Game (USA).jpg"},
                             {0, 1}}));

} // namespace
} // namespace tallowick
