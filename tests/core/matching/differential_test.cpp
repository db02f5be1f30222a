// SPDX-License-Identifier: MIT
#include "matching/lookup_pass.h"
#include "random_names.h"
#include "reference_search.h"

#include <tuple>

#include <gtest/gtest.h>

namespace tallowick {
namespace {

std::vector<std::string> BaseNamesOf(const std::vector<std::string>& paths) {
    std::vector<std::string> bases;
    for (const auto& path : paths) {
        const std::string name = path.substr(path.rfind('/') + 1);
        bases.push_back(name.substr(0, name.rfind('.')));
    }
    return bases;
}

void ExpectSameRows(const std::vector<ResultRow>& actual, const std::vector<ResultRow>& expected,
                    const std::string& where) {
    ASSERT_EQ(actual.size(), expected.size()) << where;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].romName, expected[i].romName) << where << " row " << i;
        EXPECT_EQ(actual[i].closestMatch, expected[i].closestMatch)
            << where << " ROM " << expected[i].romName;
        EXPECT_EQ(actual[i].newName, expected[i].newName) << where;
        EXPECT_EQ(actual[i].score, expected[i].score) << where;
    }
}

// How often the random folders reach each kind of outcome, so that a generator gone dull shows.
struct OutcomeCounts {
    int exact = 0;
    int fuzzy = 0;
    int atAcceptScore = 0;
    int unmatched = 0;

    void Add(const std::vector<ResultRow>& rows) {
        for (const ResultRow& row : rows) {
            if (row.closestMatch.empty()) {
                ++unmatched;
            } else if (row.score == 2.0F) {
                ++exact;
            } else {
                ++fuzzy;
                atAcceptScore += row.score == 1.25F ? 1 : 0;
            }
        }
    }
};

using DifferentialCase = std::tuple<LcsKernel, bool>;

class DifferentialTest : public testing::TestWithParam<DifferentialCase> {};

// Every round holds one pair of random folders against the literal reference, single-threaded
// and on several threads. Some folders are large, so that a first byte gathers several blocks
// of candidates and the pruning has room to act.
TEST_P(DifferentialTest, LookupPassMatchesTheReferenceOnRandomFolders) {
    const auto [kernel, ignoreBrackets] = GetParam();
    if (!IsKernelSupported(kernel)) {
        GTEST_SKIP() << "this processor cannot run the " << KernelName(kernel) << " kernel";
    }
    testing_support::RandomNames names(ignoreBrackets ? 2024 : 1999);
    OutcomeCounts counts;
    LookupStats stats;
    for (int round = 0; round < 3000; ++round) {
        const int sourceCount = names.Chance(10) ? names.Uniform(100, 400) : names.Uniform(0, 40);
        const auto sources = names.Folder("/shots", sourceCount, {});
        const auto roms = names.Folder("/roms", names.Uniform(1, 6), BaseNamesOf(sources));
        const auto expected = reference::LookUp(roms, sources, ignoreBrackets);
        for (const unsigned threads : {1U, 3U}) {
            const auto actual = LookUpNames(
                roms, sources,
                {.match = {.ignoreBrackets = ignoreBrackets}, .kernel = kernel, .threads = threads},
                {}, &stats);
            ExpectSameRows(actual, expected,
                           "round " + std::to_string(round) + ", " + std::to_string(threads) +
                               " threads");
            if (HasFailure()) {
                return;
            }
        }
        counts.Add(expected);
    }
    EXPECT_GT(counts.exact, 500);
    EXPECT_GT(counts.fuzzy, 500);
    EXPECT_GT(counts.atAcceptScore, 50);
    EXPECT_GT(counts.unmatched, 500);
    EXPECT_GT(stats.pairsSkippedByPruning, 1000U);
}

// The ranked candidates of every row against the literal ranking (every source scored, stably
// sorted), and the first nine against the literal search's own pool of ten, slot by slot. The
// rows' matches stay those of the pass without candidates, whatever the number asked for.
TEST_P(DifferentialTest, RankedCandidatesMatchTheLiteralRankingAndPool) {
    const auto [kernel, ignoreBrackets] = GetParam();
    if (!IsKernelSupported(kernel)) {
        GTEST_SKIP() << "this processor cannot run the " << KernelName(kernel) << " kernel";
    }
    testing_support::RandomNames names(ignoreBrackets ? 77 : 78);
    int fullRankings = 0;
    int poolSlotsCompared = 0;
    for (int round = 0; round < 3000; ++round) {
        const int sourceCount = names.Chance(10) ? names.Uniform(100, 400) : names.Uniform(0, 40);
        const auto sources = names.Folder("/shots", sourceCount, {});
        const auto roms = names.Folder("/roms", names.Uniform(1, 6), BaseNamesOf(sources));
        const auto expected = reference::LookUp(roms, sources, ignoreBrackets);
        const std::size_t count =
            round % 2 == 0 ? kMaxCandidates : static_cast<std::size_t>(names.Uniform(1, 9));
        const unsigned threads = round % 3 == 0 ? 3U : 1U;
        const std::string where =
            "round " + std::to_string(round) + ", " + std::to_string(count) + " candidates";
        const auto actual =
            LookUpNames(roms, sources,
                        {.match = {.ignoreBrackets = ignoreBrackets, .candidates = count},
                         .kernel = kernel,
                         .threads = threads});
        ExpectSameRows(actual, expected, where);
        for (std::size_t i = 0; i < actual.size() && !HasFailure(); ++i) {
            const std::string& romName = expected[i].romName;
            const auto& candidates = actual[i].candidates;
            EXPECT_EQ(candidates, reference::RankAll(sources, romName, ignoreBrackets, count))
                << where << ", ROM " << romName;
            fullRankings += candidates.size() == kMaxCandidates ? 1 : 0;
            const auto pool = reference::FinalPool(sources, romName, ignoreBrackets);
            for (std::size_t slot = 0; pool && slot < 9 && slot < count; ++slot) {
                if ((*pool)[slot].score == 0.0F) {
                    EXPECT_EQ(candidates.size(), slot) << where << ", ROM " << romName;
                    break;
                }
                ASSERT_LT(slot, candidates.size()) << where << ", ROM " << romName;
                EXPECT_EQ(candidates[slot], (*pool)[slot])
                    << where << ", ROM " << romName << ", slot " << slot;
                ++poolSlotsCompared;
            }
        }
        if (HasFailure()) {
            return;
        }
    }
    EXPECT_GT(fullRankings, 200);
    EXPECT_GT(poolSlotsCompared, 5000);
}

// Names made of a few bytes repeated many times, where a bound that counted fewer of a byte
// than a name holds would leave out the best candidate: counts past 15 and past 255, and ROM
// names either side of 255 bytes.
TEST_P(DifferentialTest, NamesOfRepeatedBytesMatchTheReference) {
    const auto [kernel, ignoreBrackets] = GetParam();
    if (!IsKernelSupported(kernel)) {
        GTEST_SKIP() << "this processor cannot run the " << KernelName(kernel) << " kernel";
    }
    const auto repeated = [](std::size_t count, char byte) { return std::string(count, byte); };
    struct Case {
        std::string rom;
        std::vector<std::string> sources;
    };
    const std::vector<Case> cases{
        {repeated(40, 'a') + "x", {repeated(40, 'a') + "y", repeated(20, 'a') + "x", "ab"}},
        {repeated(30, 'a') + repeated(30, 'b'),
         {repeated(29, 'a') + repeated(31, 'b'), repeated(60, 'a'), "a" + repeated(59, 'c')}},
        {repeated(254, 'a'),
         {repeated(300, 'a'), repeated(254, 'a') + "b", "a" + repeated(253, 'b')}},
        {repeated(255, 'a'), {repeated(300, 'a'), repeated(256, 'a'), "ab"}},
        {repeated(300, 'a'), {repeated(280, 'a') + repeated(20, 'b'), repeated(255, 'a')}},
        {"a" + repeated(200, ' ') + "b", {"a" + repeated(199, ' ') + "c", repeated(201, 'a')}},
    };
    for (const Case& c : cases) {
        // The ROM name begins with 'x' in place of its first byte, each source name with "x~":
        // so the unlike names ("xf...") sort in between and are the ones nearest the ROM's in
        // byte order, scored before any bound is applied, and every right name has to pass the
        // count test.
        std::vector<std::string> sources;
        for (int i = 0; i < 40; ++i) {
            sources.push_back("/shots/xf" + std::to_string(i) + repeated(i % 7, 'q') + ".png");
        }
        for (const std::string& source : c.sources) {
            sources.push_back("/shots/x~" + source.substr(1) + ".png");
        }
        const std::vector<std::string> roms{"/roms/x" + c.rom.substr(1) + ".zip"};
        const std::string where = "ROM of " + std::to_string(c.rom.size()) + " bytes";
        ExpectSameRows(
            LookUpNames(
                roms, sources,
                {.match = {.ignoreBrackets = ignoreBrackets}, .kernel = kernel, .threads = 1}),
            reference::LookUp(roms, sources, ignoreBrackets), where);
        const auto ranked =
            LookUpNames(roms, sources,
                        {.match = {.ignoreBrackets = ignoreBrackets, .candidates = kMaxCandidates},
                         .kernel = kernel,
                         .threads = 1});
        EXPECT_EQ(ranked.front().candidates, reference::RankAll(sources, ranked.front().romName,
                                                                ignoreBrackets, kMaxCandidates))
            << where;
    }
}

INSTANTIATE_TEST_SUITE_P(KernelsAndBracketOption, DifferentialTest,
                         testing::Combine(testing::Values(LcsKernel::Portable, LcsKernel::Avx2,
                                                          LcsKernel::Avx512),
                                          testing::Bool()),
                         [](const testing::TestParamInfo<DifferentialCase>& param) {
                             return std::string(KernelName(std::get<0>(param.param))) +
                                    (std::get<1>(param.param) ? "IgnoringBrackets" : "Plain");
                         });

} // namespace
} // namespace tallowick
