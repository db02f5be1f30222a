// SPDX-License-Identifier: MIT
#include "matching/lookup_pass.h"
#include "title_reference.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tallowick {
namespace {

// Random folders that reach every step of matching by title and its corners: a few titles,
// each written several ways (case, the characters thumbnail folders write as '_', an article
// at the end, roman numerals, apostrophes, white space at the ends), with and without numbers,
// with region, version and status tags; ROM files and pictures of the same titles, pictures
// of the ROMs' very names, and titles of their own on either side.
class TitleNames {
public:
    explicit TitleNames(unsigned seed) : m_random(seed) {}

    /// Up to `count` paths under `folder`, each once, in a random order.
    std::vector<std::string> Folder(const std::string& folder, int count, bool roms) {
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i) {
            AddOnce(paths, folder + "/" + Name(roms));
        }
        return paths;
    }

    /// Pictures of some of `roms`' own base names, as they are or as the exact step's later
    /// rules read them alike (the thumbnail folders' '_', capitals), here and there among
    /// `pictures`.
    void AddPicturesOf(const std::vector<std::string>& roms, std::vector<std::string>& pictures) {
        for (const std::string& rom : roms) {
            const std::string name = rom.substr(rom.rfind('/') + 1);
            for (int count = Chance(3) ? Uniform(1, 2) : 0; count > 0; --count) {
                std::string base = name.substr(0, name.rfind('.'));
                if (Chance(2)) {
                    std::ranges::replace_if(
                        base, [](char c) { return c == '&' || c == ':'; }, '_');
                }
                if (Chance(2)) {
                    std::ranges::transform(base, base.begin(), Upper);
                }
                AddOnce(pictures, "/shots/" + base + ".png");
                std::swap(pictures.back(), pictures[static_cast<std::size_t>(
                                               Uniform(0, static_cast<int>(pictures.size()) - 1))]);
            }
        }
    }

    int Uniform(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(m_random);
    }
    bool Chance(int n) { return Uniform(1, n) == 1; }

private:
    static char Upper(char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }

    // A folder lists a name once.
    static void AddOnce(std::vector<std::string>& paths, std::string path) {
        if (std::find(paths.begin(), paths.end(), path) == paths.end()) {
            paths.push_back(std::move(path));
        }
    }

    template <typename List> const auto& Pick(const List& list) {
        return list[static_cast<std::size_t>(Uniform(0, static_cast<int>(list.size()) - 1))];
    }

    std::string Name(bool rom) {
        static constexpr std::array<const char*, 8> kTitles{
            "Double Dragon", "Legend of Zelda, The",   "Q&A",    "Spy vs Spy",
            "Alex Kidd",     "Astro Warrior: Pit Pot", "Gotris", "Don't Pull"};
        static constexpr std::array<const char*, 7> kNumbers{"",   "",      " 2",  " II",
                                                             " 3", " 2000", " 007"};
        static constexpr std::array<const char*, 12> kTags{
            "(USA)",   "(Europe)", "(Japan)", "(USA, Europe)", "(World)", "(Unknown)",
            "(Rev 1)", "(Beta)",   "(En,Fr)", "[!]",           "(v1.1)",  "(Proto) (Unl)"};
        // A word more makes another title, which the fallback may still take.
        static constexpr std::array<const char*, 3> kMore{" X", " Plus", "s"};
        std::string name = Chance(6) ? std::string(1, static_cast<char>('a' + Uniform(0, 5)))
                                     : std::string(Pick(kTitles)) + Pick(kNumbers);
        if (Chance(rom ? 8 : 3)) {
            name += Pick(kMore);
        }
        switch (Uniform(0, 7)) {
        case 0:
            std::ranges::transform(name, name.begin(), Upper);
            break;
        case 1:
            for (char& c : name) {
                c = c == '&' || c == ':' || c == '\'' ? '_' : c;
            }
            break;
        case 2:
            name = "The " + name;
            break;
        default:
            break;
        }
        for (int tags = Uniform(0, 2); tags > 0; --tags) {
            name += std::string(" ") + Pick(kTags);
        }
        if (rom && Chance(8)) {
            name = " " + name + " ";
        }
        static constexpr std::array<const char*, 3> kRomExtensions{".zip", ".nes", ".sms"};
        static constexpr std::array<const char*, 3> kPictureExtensions{".png", ".jpg", ".PNG"};
        return name + (rom ? Pick(kRomExtensions) : Pick(kPictureExtensions));
    }

    std::mt19937 m_random;
};

// A row as a failure shows it.
std::string Described(const ResultRow& row) {
    std::string text = row.romName + " -> " + row.closestMatch + " (" + row.newName + ", " +
                       std::to_string(row.score) + ", " +
                       std::string(MatchKindText(row.matchedBy)) + ")";
    for (const Candidate& candidate : row.candidates) {
        text += "\n    " + candidate.fileName + " " + std::to_string(candidate.score);
    }
    return text;
}

void ExpectSameRows(const std::vector<ResultRow>& actual, const std::vector<ResultRow>& expected,
                    const std::string& where) {
    ASSERT_EQ(actual.size(), expected.size()) << where;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i], expected[i])
            << where << ", row " << i << "\n  is " << Described(actual[i]) << "\n  not "
            << Described(expected[i]);
    }
}

std::string Where(int round, unsigned threads, std::size_t candidates) {
    return "round " + std::to_string(round) + ", " + std::to_string(threads) + " threads, " +
           std::to_string(candidates) + " candidates";
}

// Every round holds a pair of random folders against the literal steps, on one thread and on
// several, with and without candidates: the same rows, field by field, candidates included.
TEST(TitleDifferentialTest, LookupByTitleMatchesTheLiteralSteps) {
    TitleNames names(2031);
    std::array<int, 4> byKind{}; // how often each kind of match is met, by MatchKind
    int exactCandidates = 0;
    for (int round = 0; round < 600; ++round) {
        const auto roms = names.Folder("/roms", names.Uniform(1, 30), true);
        auto sources = names.Folder("/shots", names.Uniform(0, 60), false);
        names.AddPicturesOf(roms, sources);
        const std::size_t candidates =
            round % 3 == 0 ? 0 : static_cast<std::size_t>(names.Uniform(1, 10));
        const auto expected = reference::LookUpTitles(roms, sources, candidates);
        for (const unsigned threads : {1U, 3U}) {
            const auto actual =
                LookUpNames(roms, sources,
                            {.match = {.mode = MatchMode::Title, .candidates = candidates},
                             .threads = threads});
            ExpectSameRows(actual, expected, Where(round, threads, candidates));
            if (HasFailure()) {
                return;
            }
        }
        for (const ResultRow& row : expected) {
            ++byKind[static_cast<std::size_t>(row.matchedBy)];
            for (const Candidate& candidate : row.candidates) {
                exactCandidates += candidate.score == 2.0F ? 1 : 0;
            }
        }
    }
    EXPECT_GT(byKind[static_cast<std::size_t>(MatchKind::Exact)], 500);
    EXPECT_GT(byKind[static_cast<std::size_t>(MatchKind::Title)], 500);
    EXPECT_GT(byKind[static_cast<std::size_t>(MatchKind::Fuzzy)], 50);
    EXPECT_GT(byKind[static_cast<std::size_t>(MatchKind::None)], 500);
    EXPECT_GT(exactCandidates, 1000);
}

// Stopped at a random report, the lookup keeps the leading rows it completed, each as the
// whole lookup gives it, however its groups were shared out to the threads.
TEST(TitleDifferentialTest, AStoppedLookupKeepsCompleteLeadingRows) {
    TitleNames names(77);
    int stoppedEarly = 0;
    for (int round = 0; round < 300; ++round) {
        const auto roms = names.Folder("/roms", names.Uniform(1, 40), true);
        auto sources = names.Folder("/shots", names.Uniform(0, 60), false);
        names.AddPicturesOf(roms, sources);
        const LookupOptions options{.match = {.mode = MatchMode::Title, .candidates = 3},
                                    .threads = 3};
        const auto whole = LookUpNames(roms, sources, options);
        std::atomic<bool> cancel{false};
        const auto stopAt =
            static_cast<std::size_t>(names.Uniform(1, static_cast<int>(roms.size())));
        LookupControl control;
        control.cancelRequested = &cancel;
        control.onProgress = [&](std::size_t done) { cancel = cancel || done >= stopAt; };
        const auto stopped = LookUpNames(roms, sources, options, control);
        ASSERT_LE(stopped.size(), whole.size());
        EXPECT_TRUE(std::equal(stopped.begin(), stopped.end(), whole.begin())) << "round " << round;
        stoppedEarly += stopped.size() < whole.size() ? 1 : 0;
    }
    EXPECT_GT(stoppedEarly, 50);
}

} // namespace
} // namespace tallowick
