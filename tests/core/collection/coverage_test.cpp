// SPDX-License-Identifier: MIT
// A collection's coverage counted per system and media type, and its ROMs without art listed.
#include "collection/coverage.h"
#include "layouts/systems.h"

#include <gtest/gtest.h>

namespace tallowick {
namespace {

TEST(CoverageTest, CountsMatchedDoubtfulAndMissingArtPerPair) {
    const System* sms = BuiltInSystems().WithId("mastersystem");
    const System* snes = BuiltInSystems().WithId("snes");
    const std::vector<CollectionPair> pairs = {{sms, MediaType::Screenshot, "r", "a", 4, 3},
                                               {snes, MediaType::Logo, "r2", "a2", 1, 0}};
    ResultRow byTitle = MakeResultRow("Title.sms", "Title (Beta).png", 1.1F);
    byTitle.matchedBy = MatchKind::Title;
    // The outer index matches the pairs. Same, Low and the title row have sources, while None and
    // Mario have none.
    const std::vector<std::vector<ResultRow>> rows = {
        {MakeResultRow("Same.sms", "Same.png", 2.0F), MakeResultRow("Low.sms", "Lo.png", 1.2F),
         MakeResultRow("None.sms", "", 0.0F), byTitle},
        {MakeResultRow("Mario.sfc", "", 0.0F)}};

    const std::vector<CoverageLine> coverage = CoverageOf(pairs, rows);

    ASSERT_EQ(coverage.size(), 2U);
    // Of four rows, three have a source, so None.sms is the one counted without art.
    EXPECT_EQ(coverage[0].roms, 4U);
    EXPECT_EQ(coverage[0].matched, 3U);
    // byTitle scores 1.1, below Low.sms's 1.2, and per the message its title match keeps it out of
    // the doubtful count.
    EXPECT_EQ(coverage[0].doubtful, 1U) << "a title match is never doubtful";
    EXPECT_EQ(coverage[0].withoutArt, 1U);
    EXPECT_EQ(coverage[1].withoutArt, 1U);
    // Missing art lists the rows without a source in pair order, each with its pair's system and
    // media type.
    const std::vector<MissingArt> missing = MissingArtOf(pairs, rows);
    ASSERT_EQ(missing.size(), 2U);
    EXPECT_EQ(missing[0].romName, "None.sms");
    EXPECT_EQ(missing[1].system, snes);
    EXPECT_EQ(missing[1].media, MediaType::Logo);
}

} // namespace
} // namespace tallowick
