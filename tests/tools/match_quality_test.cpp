// SPDX-License-Identifier: MIT
#include "match_quality.h"

#include <gtest/gtest.h>

namespace tallowick::accuracy {
namespace {

// One row of the parametrised table: a label for the case, the row handed to JudgeRow, and the
// verdict it must give.
struct VerdictCase {
    const char* what;
    ResultRow row;
    Verdict expected;
};

// GoogleTest finds this PrintTo by argument-dependent lookup and uses it to name a failing
// parameter, so a report shows the case's label rather than the struct's raw bytes.
void PrintTo(const VerdictCase& c, std::ostream* os) {
    *os << c.what;
}

// The art names that exist, without their extensions, against which JudgeRow and Judge decide
// whether the right image was there to be found. "Q_A (Japan)" stands for the ROM "Q&A (Japan)",
// while the Astro Warrior name keeps its '&'.
const std::unordered_set<std::string> kImages{"Game (USA)", "Game (Europe)", "Q_A (Japan)",
                                              "Astro Warrior & Pit Pot (Europe) (Sample)"};

class JudgeRowTest : public testing::TestWithParam<VerdictCase> {};

// Streaming the label after the check names the failing case even where PrintTo is not used.
TEST_P(JudgeRowTest, JudgesTheRow) {
    EXPECT_EQ(JudgeRow(GetParam().row, kImages), GetParam().expected) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, JudgeRowTest,
    testing::Values(
        VerdictCase{"right", {"Game (USA).zip", "Game (USA).png", "", 2}, Verdict::Right},
        VerdictCase{"forbidden characters become underscores",
                    {"Q&A (Japan).zip", "Q_A (Japan).png", "", 1.9F},
                    Verdict::Right},
        VerdictCase{"named exactly after the ROM, & and all",
                    {"Astro Warrior & Pit Pot (Europe) (Sample).sms",
                     "Astro Warrior & Pit Pot (Europe) (Sample).png", "", 2},
                    Verdict::Right},
        VerdictCase{"missed although named exactly after the ROM",
                    {"Astro Warrior & Pit Pot (Europe) (Sample).sms", "", "", 0},
                    Verdict::Missed},
        VerdictCase{"same title, other tags",
                    {"Game (USA).zip", "Game (Europe).png", "", 1.5F},
                    Verdict::SameTitle},
        VerdictCase{
            "another title", {"Gamer (USA).zip", "Game (USA).png", "", 1.9F}, Verdict::Wrong},
        VerdictCase{"nothing to find", {"Other (USA).zip", "", "", 0}, Verdict::CorrectlyUnmatched},
        VerdictCase{"missed", {"Game (USA).zip", "", "", 0}, Verdict::Missed}));

// Two rows pick "Game (Europe).png". Only for "Game (USA).zip" does the right image exist, since
// "Game (Japan)" is not in kImages, so wrongWhereRightExists is 1. Matched() is expected to be 3:
// the one right row plus the two same-title rows.
TEST(JudgeTest, CountsOtherPicksWhereTheRightImageExists) {
    const std::vector<ResultRow> rows{{"Game (USA).zip", "Game (Europe).png", "", 1.5F},
                                      {"Game (Japan).zip", "Game (Europe).png", "", 1.5F},
                                      {"Game (USA).zip", "Game (USA).png", "", 2}};
    const Tally tally = Judge(rows, kImages);
    EXPECT_EQ(tally.right, 1);
    EXPECT_EQ(tally.sameTitle, 2);
    EXPECT_EQ(tally.wrongWhereRightExists, 1);
    EXPECT_EQ(tally.Matched(), 3);
}

// The first two picks differ from their ROMs only in punctuation and case ("vs" against "vs.", "&"
// against "q_a"). They count as wrong but also as looseTitleRight. The "II" row is another title
// altogether and counts only as wrong. The row without a pick is in neither count, which leaves
// wrong at 3 and looseTitleRight at 2.
TEST(JudgeTest, CountsTitlesRightWhateverTheirSpelling) {
    const std::vector<ResultRow> rows{
        {"Spy vs Spy (USA).zip", "Spy vs. Spy (Europe).png", "", 1.8F},
        {"Q&A (Japan).zip", "q_a.png", "", 1.5F},
        {"Spy vs Spy II (USA).zip", "Spy vs Spy (USA).png", "", 1.8F},
        {"Game (USA).zip", "", "", 0}};
    const Tally tally = Judge(rows, kImages);
    EXPECT_EQ(tally.sameTitle, 0);
    EXPECT_EQ(tally.wrong, 3);
    EXPECT_EQ(tally.looseTitleRight, 2);
}

} // namespace
} // namespace tallowick::accuracy
