// SPDX-License-Identifier: MIT
#include "rows/result_row.h"

#include <gtest/gtest.h>

namespace tallowick {
namespace {

struct RowCase {
    std::string romName;
    std::string closestMatch;
    std::string expectedNewName;
};

void PrintTo(const RowCase& c, std::ostream* os) {
    *os << c.romName;
}

class MakeResultRowTest : public testing::TestWithParam<RowCase> {};

// The new name is the rom's base with the match's extension: "Game.zip" and "shot.final.png" give
// "Game" plus ".png". A match with no extension gives the bare base, and an empty match gives an
// empty name rather than the rom's base.
TEST_P(MakeResultRowTest, NewNameIsRomBaseWithMatchExtension) {
    const auto& c = GetParam();
    EXPECT_EQ(MakeResultRow(c.romName, c.closestMatch, 1.5F).newName, c.expectedNewName);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MakeResultRowTest,
    testing::Values(RowCase{"Game Rev 1.1.zip", "Game Rev 1.1.png", "Game Rev 1.1.png"},
                    RowCase{"Game.zip", "shot.final.png", "Game.png"},
                    RowCase{"README", "README.txt", "README.txt"},
                    RowCase{"Game.zip", "Game", "Game"}, RowCase{"Game.zip", "", ""}));

// Spaces around the rom's base still give Exact, while a tag such as "(USA)" makes it Fuzzy; an
// empty match is None, and None has empty text.
TEST(MakeResultRowTest, SaysWhetherTheMatchIsNamedAfterTheRom) {
    EXPECT_EQ(MakeResultRow(" Game .zip", "Game.png", 2.0F).matchedBy, MatchKind::Exact);
    EXPECT_EQ(MakeResultRow("Game (USA).zip", "Game.png", 1.6F).matchedBy, MatchKind::Fuzzy);
    EXPECT_EQ(MakeResultRow("Game.zip", "", 0.0F).matchedBy, MatchKind::None);
    EXPECT_EQ(MatchKindText(MatchKind::Title), "title");
    EXPECT_EQ(MatchKindText(MatchKind::None), "");
}

} // namespace
} // namespace tallowick
