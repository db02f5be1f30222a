// SPDX-License-Identifier: MIT
#include "matching/lookup_pass.h"

#include <algorithm>
#include <atomic>

#include <gtest/gtest.h>

namespace tallowick {
namespace {

TEST(LookUpNamesTest, GivesOneRowPerRomFileInListingOrder) {
    const std::vector<std::string> roms{"/roms/Super Game (USA).zip", "/roms/Other.zip",
                                        "/roms/Super Game.zip"};
    const std::vector<std::string> sources{"/shots/Super Game.png"};
    const auto rows = LookUpNames(roms, sources);
    ASSERT_EQ(rows.size(), 3U);
    EXPECT_EQ(rows[0].romName, "Super Game (USA).zip");
    EXPECT_EQ(rows[0].closestMatch, "Super Game.png");
    EXPECT_EQ(rows[0].newName, "Super Game (USA).png");
    EXPECT_EQ(rows[0].score, 1.625F);
    EXPECT_EQ(rows[1].romName, "Other.zip");
    EXPECT_EQ(rows[1].closestMatch, "");
    EXPECT_EQ(rows[1].newName, "");
    EXPECT_EQ(rows[2].closestMatch, "Super Game.png");
}

// The options' minimum takes a match away from the rows below it, whichever front end asks: the
// row reads as one without a match, its candidates still listed.
TEST(LookUpNamesTest, TakesAwayTheMatchesBelowTheOptionsMinimum) {
    const std::vector<std::string> roms{"/roms/Super Game (USA).zip", "/roms/Super Game.zip"};
    const std::vector<std::string> sources{"/shots/Super Game.png"};
    const auto rows = LookUpNames(roms, sources, {.match = {.candidates = 1, .minimumScore = 1.7}});
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0].closestMatch, "");
    EXPECT_EQ(rows[0].newName, "");
    EXPECT_EQ(rows[0].matchedBy, MatchKind::None);
    ASSERT_EQ(rows[0].candidates.size(), 1U);
    EXPECT_EQ(rows[0].candidates[0].score, 1.625F);
    EXPECT_EQ(rows[1].closestMatch, "Super Game.png");
}

TEST(LookUpNamesTest, EmptyListingsGiveNoMatches) {
    EXPECT_TRUE(LookUpNames({}, std::vector<std::string>{"/s/a.png"}).empty());
    const auto rows = LookUpNames(std::vector<std::string>{"/r/a.zip", "/r/b.zip"}, {});
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_TRUE(rows[0].closestMatch.empty() && rows[1].closestMatch.empty());
}

TEST(LookUpNamesTest, ReportsProgressAndStopsWhenCancelled) {
    const std::vector<std::string> roms{"/r/a.zip", "/r/b.zip", "/r/c.zip", "/r/d.zip"};
    std::atomic<bool> cancel{false};
    std::vector<std::size_t> progress;
    LookupControl control;
    control.cancelRequested = &cancel;
    control.onProgress = [&](std::size_t done) {
        progress.push_back(done);
        if (done == 2) {
            cancel = true;
        }
    };
    // One thread, so that no other ROM file is under way when the cancel comes.
    const auto rows =
        LookUpNames(roms, std::vector<std::string>{"/s/a.png"}, {.threads = 1}, control);
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0].closestMatch, "a.png");
    EXPECT_EQ(progress, (std::vector<std::size_t>{1, 2}));
}

// On several threads: reports one at a time and only ever growing, and a cancelled pass gives
// the leading rows of the whole pass, at least as many as were last reported.
TEST(LookUpNamesTest, SeveralThreadsReportInOrderAndStopAtALeadingRun) {
    std::vector<std::string> roms;
    std::vector<std::string> sources;
    for (int i = 0; i < 400; ++i) {
        roms.push_back("/r/Game " + std::to_string(i * 7) + ".zip");
        sources.push_back("/s/Game " + std::to_string(i * 3) + " (Title).png");
    }
    const auto whole = LookUpNames(roms, sources, {.threads = 1});

    std::atomic<bool> cancel{false};
    std::atomic<int> reporting{0};
    std::vector<std::size_t> progress;
    LookupControl control;
    control.cancelRequested = &cancel;
    control.onProgress = [&](std::size_t done) {
        EXPECT_EQ(reporting.fetch_add(1), 0) << "two reports at once";
        progress.push_back(done);
        cancel = done >= 150;
        reporting.fetch_sub(1);
    };
    const auto rows = LookUpNames(roms, sources, {.threads = 4}, control);

    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(std::adjacent_find(progress.begin(), progress.end()), progress.end());
    // How far the workers got past the last report depends on scheduling: a worker held up on
    // an early ROM file lets the others finish the rest. Only the leading run is certain.
    EXPECT_GE(rows.size(), progress.back());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].closestMatch, whole[i].closestMatch) << i;
    }
}

TEST(LookUpNamesTest, SeveralThreadsCancelledBeforeTheStartGiveNoRows) {
    const std::vector<std::string> roms(100, "/r/Game.zip");
    const std::atomic<bool> cancel{true};
    LookupControl control;
    control.cancelRequested = &cancel;
    control.onProgress = [](std::size_t) { ADD_FAILURE() << "no ROM file should be looked up"; };
    const auto rows =
        LookUpNames(roms, std::vector<std::string>{"/s/Game.png"}, {.threads = 4}, control);
    EXPECT_TRUE(rows.empty());
}

TEST(DropMatchesBelowTest, RowsBelowTheMinimumKeepOnlyTheirCandidates) {
    std::vector<ResultRow> rows = {
        {"A (USA).zip", "A.png", "A (USA).png", 1.625F, {{"A.png", 1.625F}}},
        {"B.zip", "B.png", "B.png", 2.0F, {{"B.png", 2.0F}}},
        {"C (USA).zip", "C (Europe).png", "C (USA).png", 1.7F, {}},
        {"D.zip", "", "", 0.0F, {{"Dx.png", 1.0F}}},
    };

    EXPECT_EQ(DropMatchesBelow(rows, 1.7), 1U);

    EXPECT_EQ(rows[0].closestMatch, "");
    EXPECT_EQ(rows[0].newName, "");
    EXPECT_EQ(rows[0].score, 0.0F);
    EXPECT_EQ(rows[0].candidates, (std::vector<Candidate>{{"A.png", 1.625F}}));
    EXPECT_EQ(rows[1].closestMatch, "B.png");
    EXPECT_EQ(rows[2].closestMatch, "C (Europe).png") << "a score equal to the minimum stays";
    EXPECT_EQ(rows[3].candidates.size(), 1U);

    // Stored as 1.29999995 and shown as "1.3": a minimum of 1.3 keeps it.
    std::vector<ResultRow> atShownScore = {
        {"abcde.zip", "abcdwxyz.png", "abcde.png", static_cast<float>(0.8 + 0.5), {}}};
    EXPECT_EQ(DropMatchesBelow(atShownScore, 1.3), 0U);
    EXPECT_EQ(atShownScore[0].closestMatch, "abcdwxyz.png");
}

} // namespace
} // namespace tallowick
