// SPDX-License-Identifier: MIT
#include "matching/lookup_pass.h"
#include "matching/match_score.h"
#include "reference_search.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tallowick {
namespace {

// An expected value of std::nullopt means the search must find no source. sources holds bare file
// names, and the test adds a folder to each.
struct SearchCase {
    const char* what;
    std::string romName;
    std::vector<std::string> sources;
    bool ignoreBrackets;
    std::optional<std::string> expected;
};

// gtest calls this to print a parameter in failure output, so a failure shows the case's
// description rather than its bytes.
void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << c.what;
}

class FindClosestNameTest : public testing::TestWithParam<SearchCase> {};

// Each source gets the "/shots/" folder, and the result is then compared by file name alone. This
// is how the last case checks that the folder is not part of the name.
TEST_P(FindClosestNameTest, PicksTheExpectedSource) {
    const auto& c = GetParam();
    std::vector<std::string> paths;
    for (const auto& name : c.sources) {
        paths.push_back("/shots/" + name);
    }
    const auto match =
        reference::FindClosestName(paths, c.romName, c.ignoreBrackets, reference::CSimilar());
    // Whether a match exists must agree with the case before the name is compared. ASSERT stops
    // the test so that *c.expected is never read when it is empty.
    ASSERT_EQ(match.has_value(), c.expected.has_value()) << c.what;
    if (match) {
        EXPECT_EQ(match->fileName, *c.expected) << c.what;
    }
}

// The lookup pass finds its matches through an index, not by this walk: the same cases hold for
// it, on every kernel this processor runs.
TEST_P(FindClosestNameTest, LookupPassPicksTheSameSource) {
    const auto& c = GetParam();
    std::vector<std::string> paths;
    for (const auto& name : c.sources) {
        paths.push_back("/shots/" + name);
    }
    // Exactly one ROM is passed, so LookUpNames must give back exactly one row.
    const std::vector<std::string> roms{"/roms/" + c.romName};
    // Kernels that this processor cannot run are passed over without a message, unlike
    // DifferentialTest, which reports them as skipped.
    for (const LcsKernel kernel : {LcsKernel::Portable, LcsKernel::Avx2, LcsKernel::Avx512}) {
        if (IsKernelSupported(kernel)) {
            const auto rows = LookUpNames(
                roms, paths,
                {.match = {.ignoreBrackets = c.ignoreBrackets}, .kernel = kernel, .threads = 1});
            ASSERT_EQ(rows.size(), 1U);
            // A row with no match carries an empty closestMatch, so a missing expectation is
            // compared as "".
            EXPECT_EQ(rows[0].closestMatch, c.expected.value_or("")) << KernelName(kernel);
        }
    }
}

// A source picked by hand is scored as the search scores it.
TEST_P(FindClosestNameTest, ScoreOfGivesThePicksStoredScore) {
    const auto& c = GetParam();
    std::vector<std::string> paths;
    for (const auto& name : c.sources) {
        paths.push_back("/shots/" + name);
    }
    const auto match =
        reference::FindClosestName(paths, c.romName, c.ignoreBrackets, reference::CSimilar());
    if (match) {
        // ScoreOf recomputes the score from the ROM name and the chosen file name alone. It must
        // equal the search's stored float exactly, not just approximately.
        EXPECT_EQ(ScoreOf(c.romName, match->fileName, c.ignoreBrackets), match->score) << c.what;
    }
}

// The cases put the acceptance line between a rejected score of 1.0 and an accepted score of
// exactly 1.25. On equal scores, the source listed first wins.
INSTANTIATE_TEST_SUITE_P(
    Searches, FindClosestNameTest,
    testing::Values(
        SearchCase{"an exact base name wins at once",
                   "Alpha Run.zip",
                   {"Alpha Run (Beta).png", "Alpha Run.png"},
                   false,
                   "Alpha Run.png"},
        SearchCase{"an exact base name wins over a better-placed candidate",
                   "Alpha Run.zip",
                   {"Alpha Run.jpg", "Alpha Run.png"},
                   false,
                   "Alpha Run.jpg"},
        SearchCase{"the first byte must match, case included",
                   "Mega Ball (USA).zip",
                   {"mega ball.png"},
                   false,
                   std::nullopt},
        SearchCase{"a score of 1.0 is not enough", "abcd.zip", {"abxy.png"}, false, std::nullopt},
        SearchCase{"a score of exactly 1.25 is accepted",
                   "abcdefgh.zip",
                   {"abcdeXYZ.png"},
                   false,
                   "abcdeXYZ.png"},
        SearchCase{"equal scores keep the earlier source",
                   "abcd.zip",
                   {"abcX.png", "abcY.png"},
                   false,
                   "abcX.png"},
        SearchCase{"brackets cut on both sides, uncut name returned",
                   "Game (USA) [!].zip",
                   {"Game (Beta).png"},
                   true,
                   "Game (Beta).png"},
        SearchCase{"without the option the tags count",
                   "Game (USA) [!].zip",
                   {"Game (Beta).png"},
                   false,
                   std::nullopt},
        SearchCase{"an identical name wins although the tags were cut for scoring",
                   "Game (USA).zip",
                   {"Game (Europe).png", "Game (USA).png"},
                   true,
                   "Game (USA).png"},
        SearchCase{"a ROM name that the cut would empty is kept whole",
                   "(Proto) Foo.zip",
                   {"(Beta) Foo.png", "(Proto) Foo.png"},
                   true,
                   "(Proto) Foo.png"},
        SearchCase{"a kept-whole ROM name is scored whole",
                   "(Proto) Foo.zip",
                   {"(Proto) Fox.png", "(Beta) Foo.png"},
                   true,
                   "(Proto) Fox.png"},
        SearchCase{"equal scores without tags keep the earlier source",
                   "Space Duel (USA) (Rev 1).zip",
                   {"Space Duel (Europe).png", "Space Duel.png"},
                   true,
                   "Space Duel (Europe).png"},
        SearchCase{"a name without brackets is only trimmed",
                   "Kart Race .zip",
                   {"Kart Race  (Demo).png"},
                   true,
                   "Kart Race  (Demo).png"},
        SearchCase{"without the option the same ROM name matches exactly",
                   "(Proto) Foo.zip",
                   {"(Beta) Foo.png", "(Proto) Foo.png"},
                   false,
                   "(Proto) Foo.png"},
        SearchCase{"the ROM name is trimmed, the candidate is not",
                   "  Zed .zip",
                   {"Zed .png", "Zed.png"},
                   false,
                   "Zed.png"},
        SearchCase{"a source without a dot keeps its whole name",
                   "Readme.zip",
                   {"Readme"},
                   false,
                   "Readme"},
        SearchCase{"an empty source listing gives nothing", "Game.zip", {}, false, std::nullopt},
        SearchCase{"the folder of a source path is not part of its name",
                   "Quest.zip",
                   {"Quest.png"},
                   false,
                   "Quest.png"}),
    [](const testing::TestParamInfo<SearchCase>& param) {
        // Tests are named by index (Case0 to Case17) because the descriptions contain spaces and
        // punctuation that gtest names cannot hold. PrintTo still shows each description.
        return "Case" + std::to_string(param.index);
    });

// Exact float equality is intended here: a fuzzy match must store 1.625, and an identical base
// name must store kExactMatchScore.
TEST(FindClosestNameTest, ReportsTheStoredScore) {
    const std::vector<std::string> sources{"/s/Super Game.png"};
    const auto fuzzy =
        reference::FindClosestName(sources, "Super Game (USA).zip", false, reference::CSimilar());
    ASSERT_TRUE(fuzzy);
    EXPECT_EQ(fuzzy->score, 1.625F);
    const auto exact =
        reference::FindClosestName(sources, "Super Game.zip", false, reference::CSimilar());
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->score, kExactMatchScore);
}

// The best source comes first and shares seven leading bytes with "abcdefgh". The twelve "abcdeQ"
// sources that follow share only five, and they must not push the best one out of the pool.
TEST(FindClosestNameTest, KeepsTheBestOfMoreThanTenCandidates) {
    // Eleven weaker candidates fill and roll the pool; the best one, early in the walk, stays.
    std::vector<std::string> sources{"/s/abcdefgX.png"};
    for (char c = 'a'; c <= 'l'; ++c) {
        sources.push_back(std::string("/s/abcdeQ") + c + ".png");
    }
    const auto match =
        reference::FindClosestName(sources, "abcdefgh.zip", false, reference::CSimilar());
    ASSERT_TRUE(match);
    EXPECT_EQ(match->fileName, "abcdefgX.png");
}

// Sets the pool's slots by hand, so RankCandidates is tested apart from any search.
TEST(RankCandidatesTest, SortsDescendingAndKeepsEqualScoresInAdmissionOrder) {
    reference::CandidatePool pool;
    // Traced descending with ties kept in slot order: 1.9 (slot 9), 1.8 (slots 1 then 4), 1.5 (0,
    // 2), 1.2 (5), then the 0.0 slots (3, 6, 7, 8).
    const std::array<float, 10> scores{1.5F, 1.8F, 1.5F, 0.0F, 1.8F, 1.2F, 0.0F, 0.0F, 0.0F, 1.9F};
    for (int i = 0; i < reference::CandidatePool::kSlots; ++i) {
        pool.scores[i] = scores[i];
        pool.names[i] = std::to_string(i);
    }
    pool.count = 10;
    // threshold starts at -1, so the expected 0.0 can only come from RankCandidates writing it.
    float threshold = -1.0F;
    reference::RankCandidates(pool, threshold);

    const std::array<std::string, 10> order{"9", "1", "4", "0", "2", "5", "3", "6", "7", "8"};
    for (int i = 0; i < reference::CandidatePool::kSlots; ++i) {
        EXPECT_EQ(pool.names[i], order[i]) << "slot " << i;
    }
    EXPECT_EQ(threshold, 0.0F);
    // After ranking, the count drops from 10 to 9 while the threshold becomes 0.0, the lowest
    // score in the pool.
    EXPECT_EQ(pool.count, 9);
}

} // namespace
} // namespace tallowick
