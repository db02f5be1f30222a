// SPDX-License-Identifier: MIT
#include "matching/match_band.h"

#include <cmath>

#include <gtest/gtest.h>

namespace tallowick {
namespace {

TEST(MatchBandTest, BandsMeetAtTheirThresholdsAsTheScoresAreStored) {
    struct Case {
        bool hasMatch;
        float score;
        double doubtfulBelow;
        MatchBand expected;
    };
    const Case cases[] = {
        {false, 0.0F, 1.5, MatchBand::None},
        {false, 2.0F, 1.5, MatchBand::None}, // a match taken away keeps no band
        {true, 2.0F, 1.5, MatchBand::Identical},
        {true, 2.0F, 2.5, MatchBand::Identical}, // an identical name is never doubtful
        {true, 1.7F, 1.5, MatchBand::Strong},    // the float nearest 1.7 is just below it
        {true, std::nextafter(1.7F, 0.0F), 1.5, MatchBand::Fair},
        {true, 1.5F, 1.5, MatchBand::Fair},
        {true, std::nextafter(1.5F, 0.0F), 1.5, MatchBand::Doubtful},
        {true, 0.5F, 1.5, MatchBand::Doubtful},
        {true, 1.68F, 1.68, MatchBand::Fair},   // shown as 1.68, so not below 1.68
        {true, 1.8F, 1.9, MatchBand::Doubtful}, // a high threshold outranks "strong"
        {true, 0.1F, 0.0, MatchBand::Fair},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hasMatch << " " << c.score << " " << c.doubtfulBelow);
        EXPECT_EQ(ScoreBandOf(c.hasMatch, c.score, c.doubtfulBelow), c.expected);
    }
}

// A row's band is its score's, but for a match by title: its score only says how alike the whole
// names are, so it is never doubtful, however low, nor identical.
TEST(MatchBandTest, ARowMatchedByTitleIsInTheTitleBandWhateverItsScore) {
    struct Case {
        const char* match;
        float score;
        MatchKind matchedBy;
        MatchBand expected;
    };
    const Case cases[] = {
        {"Game (Japan).png", 0.4F, MatchKind::Title, MatchBand::Title},
        {"Game (Japan).png", 1.9F, MatchKind::Title, MatchBand::Title},
        {"Game (Japan).png", 0.4F, MatchKind::Fuzzy, MatchBand::Doubtful},
        {"Game (USA).png", 2.0F, MatchKind::Exact, MatchBand::Identical},
        {"Gamer (USA).png", 1.6F, MatchKind::Fuzzy, MatchBand::Fair},
        {"", 0.0F, MatchKind::None, MatchBand::None},
        {"", 0.0F, MatchKind::Title, MatchBand::None}, // no match left, whatever it was
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.match << " " << c.score);
        ResultRow row = MakeResultRow("Game (USA).zip", c.match, c.score);
        row.matchedBy = c.matchedBy;
        EXPECT_EQ(BandOf(row, 1.5), c.expected);
    }
}

} // namespace
} // namespace tallowick
