// SPDX-License-Identifier: MIT
#include "matching/lookup_pass.h"
#include "matching/match_score.h"
#include "random_names.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tallowick {
namespace {

TEST(ScoreOfTest, ScoresANameTheSearchWouldPassOver) {
    // Another first byte keeps a source out of the search, not out of a pick by hand.
    EXPECT_EQ(ScoreOf("Super Game (USA).zip", "super Game.png", false),
              ScoreOf("Super Game (USA).zip", "Xuper Game.png", false));
    EXPECT_GT(ScoreOf("Super Game (USA).zip", "super Game.png", false), 1.0F);
    EXPECT_EQ(ScoreOf(" Super Game .zip", "Super Game.png", false), kExactMatchScore);
    EXPECT_LT(ScoreOf("Super Game.zip", "Other.png", false), 1.0F);
}

// A source chosen by hand is scored as the pass scores it: every candidate the pass lists gets
// from ScoreOf the very score the pass stored, with the bracket option and without.
TEST(ScoreOfTest, GivesEveryListedCandidateTheScoreThePassStored) {
    for (const bool ignoreBrackets : {false, true}) {
        SCOPED_TRACE(ignoreBrackets ? "ignoring brackets" : "plain");
        testing_support::RandomNames names(ignoreBrackets ? 31 : 32);
        int fuzzy = 0;
        for (int round = 0; round < 300; ++round) {
            const auto sources = names.Folder("/shots", names.Uniform(0, 60), {});
            std::vector<std::string> bases;
            for (const std::string& path : sources) {
                const std::string name = path.substr(path.rfind('/') + 1);
                bases.push_back(name.substr(0, name.rfind('.')));
            }
            const auto roms = names.Folder("/roms", names.Uniform(1, 6), bases);
            const auto rows = LookUpNames(
                roms, sources,
                {.match = {.ignoreBrackets = ignoreBrackets, .candidates = kMaxCandidates}});
            for (const ResultRow& row : rows) {
                for (const Candidate& candidate : row.candidates) {
                    ASSERT_EQ(ScoreOf(row.romName, candidate.fileName, ignoreBrackets),
                              candidate.score)
                        << "ROM " << row.romName << ", candidate " << candidate.fileName;
                    fuzzy += candidate.score < kExactMatchScore ? 1 : 0;
                }
            }
        }
        EXPECT_GT(fuzzy, 1000);
    }
}

// One scorer prepared for ROM file after ROM file, short and long, with the bracket option and
// without, scores every source as ScoreOf scores the pair on its own.
TEST(RomScorerTest, ScoresAsScoreOfWhateverItWasPreparedForBefore) {
    testing_support::RandomNames names(33);
    RomScorer scorer;
    int fuzzy = 0;
    for (int round = 0; round < 2000; ++round) {
        const bool ignoreBrackets = names.Chance(2);
        const std::string romName = names.FileName(names.BaseName());
        scorer.Prepare(romName, ignoreBrackets);
        for (int i = 0; i < 20; ++i) {
            const std::string sourceName = names.FileName(
                names.Chance(8) ? romName.substr(0, romName.rfind('.')) : names.BaseName());
            const float score = ScoreOf(romName, sourceName, ignoreBrackets);
            ASSERT_EQ(scorer.ScoreOf(sourceName.substr(0, sourceName.rfind('.'))), score)
                << "ROM " << romName << ", source " << sourceName
                << (ignoreBrackets ? ", ignoring brackets" : "");
            fuzzy += score > 0.0F && score < kExactMatchScore ? 1 : 0;
        }
    }
    EXPECT_GT(fuzzy, 10000);
}

} // namespace
} // namespace tallowick
