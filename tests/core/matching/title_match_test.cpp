// SPDX-License-Identifier: MIT
#include "matching/lookup_pass.h"
#include "matching/match_score.h"
#include "matching/title_match.h"

#include <algorithm>
#include <atomic>

#include <gtest/gtest.h>

namespace tallowick {
namespace {

// Takes the list by value, rewrites each entry in place and returns it, so the caller's vector is
// left as it was; "/roms" with "Game.zip" gives "/roms/Game.zip".
std::vector<std::string> InFolder(std::string_view folder, std::vector<std::string> names) {
    for (std::string& name : names) {
        name = std::string(folder) + '/' + name;
    }
    return names;
}

// Runs a lookup in Title mode with the ROMs under "/roms" and the pictures under "/shots". The
// asserts index the rows in the order the ROMs were given. A candidates count of 0 is the default
// for tests that don't look at candidate lists.
std::vector<ResultRow> ByTitle(const std::vector<std::string>& roms,
                               const std::vector<std::string>& sources,
                               std::size_t candidates = 0) {
    return LookUpNames(InFolder("/roms", roms), InFolder("/shots", sources),
                       {.match = {.mode = MatchMode::Title, .candidates = candidates}});
}

// Keeps the candidates' order, so one vector comparison checks both which pictures were offered
// and their ranking.
std::vector<std::string> CandidateNames(const ResultRow& row) {
    std::vector<std::string> names;
    for (const Candidate& candidate : row.candidates) {
        names.push_back(candidate.fileName);
    }
    return names;
}

// One case of the exact step: a label for failure output, the ROM file name, the picture names in
// the order they are listed, and the picture the step must choose.
struct ExactCase {
    const char* what;
    std::string rom;
    std::vector<std::string> sources;
    std::string expected;
};

// GoogleTest calls this overload to name a failing case, so the label is printed instead of the
// struct's raw bytes.
void PrintTo(const ExactCase& c, std::ostream* os) {
    *os << c.what;
}

class ExactStepTest : public testing::TestWithParam<ExactCase> {};

// Every case lists a picture of the same title first, so that only the exact step's rules in
// their order can give the expected picture.
TEST_P(ExactStepTest, TakesThePictureNamedAfterTheRom) {
    // One ROM gives one row; the folders are added by ByTitle, while closestMatch is compared
    // against a bare file name.
    const auto rows = ByTitle({GetParam().rom}, GetParam().sources);
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].closestMatch, GetParam().expected);
    EXPECT_EQ(rows[0].matchedBy, MatchKind::Exact);
    // The exact step is expected to give exactly 2.0, compared without tolerance.
    EXPECT_EQ(rows[0].score, 2.0F);
}

// Taken together, the cases fix the step's order of preference. The first case shows that spaces
// around the base name are trimmed. After that, identical bytes beat the '&'/'_' rule, the rule
// beats a difference only in case, and ASCII case is folded last. "Q&A" against "q_a (japan)" and
// "Q_A (Japan)" shows the rule winning over case.
INSTANTIATE_TEST_SUITE_P(
    Rules, ExactStepTest,
    testing::Values(ExactCase{"the same base name, trimmed as ever",
                              " Game (USA) .zip",
                              {"Game (Europe).png", "Game (USA).png", "Game (USA).jpg"},
                              "Game (USA).png"},
                    ExactCase{"the thumbnail folders' rule",
                              "Astro Warrior & Pit Pot (Europe) (Sample).sms",
                              {"Astro Warrior _ Pit Pot (Europe).png",
                               "Astro Warrior _ Pit Pot (Europe) (Sample).png"},
                              "Astro Warrior _ Pit Pot (Europe) (Sample).png"},
                    ExactCase{"the rule on both sides",
                              "Q_A (Japan).zip",
                              {"Q_A (USA).png", "Q&A (Japan).png"},
                              "Q&A (Japan).png"},
                    ExactCase{"the same bytes before the rule",
                              "Q&A (Japan).zip",
                              {"Q_A (Japan).png", "Q&A (Japan).png"},
                              "Q&A (Japan).png"},
                    ExactCase{"the rule before case",
                              "Q&A (Japan).zip",
                              {"q_a (japan).png", "Q_A (Japan).png"},
                              "Q_A (Japan).png"},
                    ExactCase{"the same bytes before case",
                              "Bomber Raid (world).zip",
                              {"Bomber Raid (World).png", "Bomber Raid (world).png"},
                              "Bomber Raid (world).png"},
                    ExactCase{"then ASCII case",
                              "Spy vs Spy (World).zip",
                              {"Spy vs. Spy (World).png", "Spy Vs Spy (World).png"},
                              "Spy Vs Spy (World).png"}));

// A ROM file whose name is blank but for its extension has no title: no picture is named after
// it, whatever blank or empty names the pictures have.
TEST(ExactStepTest, BlankNameMatchesNothing) {
    // These are three blank base names: spaces, nothing at all, and a tab.
    for (const std::string rom : {"   .zip", ".zip", "\t.zip"}) {
        SCOPED_TRACE("'" + rom + "'");
        // Three candidates are asked for, so the empty list below shows that blank names offer no
        // candidate even when candidates are wanted.
        const auto rows = ByTitle({rom}, {"   .png", ".png", " .png", "\t.png"}, 3);
        ASSERT_EQ(rows.size(), 1U);
        EXPECT_EQ(rows[0].closestMatch, "");
        EXPECT_EQ(rows[0].matchedBy, MatchKind::None);
        // The streamed message is only evaluated when the expectation fails, that is, when the
        // list is non-empty, so front() has an element.
        EXPECT_TRUE(rows[0].candidates.empty()) << rows[0].candidates.front().fileName;
    }
}

TEST(TitleStepTest, TakesThePictureOfTheTitleWhoseTagsAgreeBest) {
    const auto rows = ByTitle({"Alex Kidd in Miracle World (USA, Europe) (Rev 1).sms"},
                              {"Alex Kidd in Miracle World (Japan).png",
                               "Alex Kidd in Miracle World (Brazil).png",
                               "Alex Kidd in Miracle World (USA, Europe, Brazil).png",
                               "Alex Kidd in Miracle World (USA).png"});
    ASSERT_EQ(rows.size(), 1U);
    // Both USA pictures overlap the ROM's regions; the one with more of its tags scores higher.
    EXPECT_EQ(rows[0].closestMatch, "Alex Kidd in Miracle World (USA, Europe, Brazil).png");
    EXPECT_EQ(rows[0].matchedBy, MatchKind::Title);
    // The title step reports the same value ScoreOf gives for the ROM and picture with its third
    // argument false.
    EXPECT_EQ(rows[0].score, ScoreOf(rows[0].romName, rows[0].closestMatch, false));
    // The new name keeps the ROM's full base name, tags included, and takes the picture's
    // extension.
    EXPECT_EQ(rows[0].newName, "Alex Kidd in Miracle World (USA, Europe) (Rev 1).png");
}

// Moving ", The" to the front, the '_' for a colon-like separator, and the Roman "II" against "2"
// must all read as one title.
TEST(TitleStepTest, ReadsSpellingsOfOneTitleAlike) {
    const auto rows = ByTitle({"Legend of Zelda, The - A Link to the Past (USA).sfc",
                               "Double Dragon II - The Revenge (Japan).nes"},
                              {"Double Dragon 2 - The Revenge (USA).png",
                               "The Legend of Zelda_ A Link to the Past (Europe).png"});
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0].closestMatch, "The Legend of Zelda_ A Link to the Past (Europe).png");
    EXPECT_EQ(rows[1].closestMatch, "Double Dragon 2 - The Revenge (USA).png");
    EXPECT_EQ(rows[1].matchedBy, MatchKind::Title);
}

// The fuzzy fallback alone takes "Shinobi X" for "Shinobi". Once a ROM named "Shinobi X" is also
// listed, that picture goes to it by title, and the fallback no longer hands it to the other ROM.
TEST(FallbackStepTest, RefusesThePictureOfAnotherListedGame) {
    const std::vector<std::string> sources{"Shinobi X (Europe).png"};
    // The bracket option's score of "Shinobi" against "Shinobi X" is 1.78.
    const auto alone = ByTitle({"Shinobi (USA).sms"}, sources);
    ASSERT_EQ(alone.size(), 1U);
    EXPECT_EQ(alone[0].closestMatch, "Shinobi X (Europe).png");
    EXPECT_EQ(alone[0].matchedBy, MatchKind::Fuzzy);

    // Rows follow ROM order, so both[0] is "Shinobi (USA)".
    const auto both = ByTitle({"Shinobi (USA).sms", "Shinobi X (USA).sms"}, sources);
    ASSERT_EQ(both.size(), 2U);
    EXPECT_EQ(both[0].closestMatch, "");
    EXPECT_EQ(both[0].matchedBy, MatchKind::None);
    EXPECT_EQ(both[1].closestMatch, "Shinobi X (Europe).png");
    EXPECT_EQ(both[1].matchedBy, MatchKind::Title);
}

// "Double Dragon 2" falls back to the picture that carries the same number, "2 Arc". "Double
// Dragon II" and the plain title get nothing, because every picture carries another number.
TEST(FallbackStepTest, RefusesAPictureWithOtherNumbers) {
    const auto rows = ByTitle({"Double Dragon 2 (USA).nes", "Double Dragon II (Japan) [!].nes",
                               "Double Dragon (USA).nes"},
                              {"Double Dragon 3 (USA).png", "Double Dragon 2 Arc (Japan).png"});
    ASSERT_EQ(rows.size(), 3U);
    EXPECT_EQ(rows[0].closestMatch, "Double Dragon 2 Arc (Japan).png");
    EXPECT_EQ(rows[0].matchedBy, MatchKind::Fuzzy);
    // "Double Dragon II" scores 1.81 against "Double Dragon 3", 1.61 against the other.
    EXPECT_EQ(rows[1].closestMatch, "");
    EXPECT_EQ(rows[2].closestMatch, "");
    // Matching by name takes a picture of either number.
    const auto byName = LookUpNames(InFolder("/roms", {"Double Dragon 2 (USA).nes"}),
                                    InFolder("/shots", {"Double Dragon 3 (USA).png"}),
                                    {.match = {.ignoreBrackets = true}});
    EXPECT_EQ(byName[0].closestMatch, "Double Dragon 3 (USA).png");
}

// The same pair scores 1.5 when matching by name. In Title mode the fallback refuses it, so the
// fallback's threshold lies above 1.5.
TEST(FallbackStepTest, NeedsAHigherScoreThanMatchingByName) {
    const std::vector<std::string> roms{"Abcdefgh (USA).zip"};
    const std::vector<std::string> sources{"Abcdefxy (USA).png"};
    EXPECT_EQ(LookUpNames(InFolder("/roms", roms), InFolder("/shots", sources),
                          {.match = {.ignoreBrackets = true}})[0]
                  .score,
              1.5F);
    const auto rows = ByTitle(roms, sources, 1);
    EXPECT_EQ(rows[0].closestMatch, "");
    // Still a candidate to choose by hand.
    EXPECT_EQ(CandidateNames(rows[0]), std::vector<std::string>{"Abcdefxy (USA).png"});
}

// Expected ranking: the exact picture, then the one that differs only in case, then pictures of
// the same title ordered by tag agreement (World, Japan, Europe), and the fuzzy "Gamer" last. The
// ten asked for are capped by the six that exist.
TEST(TitleCandidatesTest, ListsExactThenTitleThenFallback) {
    const auto rows = ByTitle({"Game (USA).zip"},
                              {"Game (Europe).png", "game (usa).png", "Gamer (USA).png",
                               "Game (Japan).png", "Game (World).png", "Game (USA).png"},
                              10);
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(
        CandidateNames(rows[0]),
        (std::vector<std::string>{"Game (USA).png", "game (usa).png", "Game (World).png",
                                  "Game (Japan).png", "Game (Europe).png", "Gamer (USA).png"}));
    // A title candidate's score is ScoreOf for the pair, as for a title match.
    EXPECT_EQ(rows[0].candidates[2].score, ScoreOf("Game (USA).zip", "Game (World).png", false));
    // Asking for one candidate gives at most one, even when two pictures of the title qualify.
    EXPECT_EQ(ByTitle({"Game (USA).zip"}, {"Game (Europe).png", "Game (Japan).png"}, 1)[0]
                  .candidates.size(),
              1U);
}

// Three rows, one from each step: a title match scoring below 1.5, a fuzzy match, and an exact
// match.
TEST(TitleMinimumScoreTest, LeavesRowsMatchedByTitleTheirMatch) {
    auto rows = ByTitle({"Game (USA).zip", "Abcdefgh (USA).zip", "Other (USA).zip"},
                        {"Game (Japan) (Beta) [b].png", "Abcdefgx (USA).png", "Other (USA).png"});
    ASSERT_EQ(rows[0].matchedBy, MatchKind::Title);
    ASSERT_LT(rows[0].score, 1.5F);
    ASSERT_EQ(rows[1].matchedBy, MatchKind::Fuzzy);
    // The return value counts the rows dropped. Only the fuzzy row falls below 1.9; the title row
    // keeps its match despite its lower score, and the exact row scores 2.
    EXPECT_EQ(DropMatchesBelow(rows, 1.9), 1U);
    EXPECT_EQ(rows[0].closestMatch, "Game (Japan) (Beta) [b].png");
    EXPECT_EQ(rows[1].closestMatch, "");
    EXPECT_EQ(rows[1].matchedBy, MatchKind::None);
    EXPECT_EQ(rows[2].matchedBy, MatchKind::Exact);
}

// The same through the match options, as the front ends ask for it.
TEST(TitleMinimumScoreTest, TheOptionsMinimumLeavesRowsMatchedByTitleTheirMatch) {
    // minimumScore in the options has the same effect as calling DropMatchesBelow afterwards: the
    // title match stays and the fuzzy one is cleared.
    const auto rows =
        LookUpNames(InFolder("/roms", {"Game (USA).zip", "Abcdefgh (USA).zip"}),
                    InFolder("/shots", {"Game (Japan) (Beta) [b].png", "Abcdefgx (USA).png"}),
                    {.match = {.mode = MatchMode::Title, .minimumScore = 1.9}});
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0].matchedBy, MatchKind::Title);
    EXPECT_EQ(rows[0].closestMatch, "Game (Japan) (Beta) [b].png");
    EXPECT_EQ(rows[1].matchedBy, MatchKind::None);
}

// "Alpha" has an exact picture; "Beta" and "Gamma" do not.
TEST(TitleProgressTest, ReportsTheLeadingRowsAndKeepsThemWhenCancelled) {
    const auto roms = InFolder("/roms", {"Alpha (USA).zip", "Beta (USA).zip", "Gamma (USA).zip"});
    const auto sources = InFolder("/shots", {"Alpha (USA).png", "Betamax (USA).png"});
    std::vector<std::size_t> reports;
    std::atomic<bool> cancel{false};
    LookupControl control;
    control.onProgress = [&](std::size_t done) { reports.push_back(done); };
    const LookupOptions options{.match = {.mode = MatchMode::Title}};
    // With no cancel flag set, every ROM gets a row.
    EXPECT_EQ(LookUpNames(roms, sources, options, control).size(), 3U);
    ASSERT_FALSE(reports.empty());
    // Progress is reported as a count of ROMs done. The count never decreases and ends at the
    // number of ROMs, here 3.
    EXPECT_EQ(reports.back(), 3U);
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));

    // Cancelled before the third step: the row the first steps matched stays, with no gap.
    control.cancelRequested = &cancel;
    // The flag is set from inside onStart, so the cancel is seen while the lookup runs. One row
    // comes back instead of three.
    control.onStart = [&](std::size_t) { cancel = true; };
    const auto rows = LookUpNames(roms, sources, options, control);
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].closestMatch, "Alpha (USA).png");
}

} // namespace
} // namespace tallowick
