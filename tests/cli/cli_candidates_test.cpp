// SPDX-License-Identifier: MIT
// tallowick-cli --candidates and --min-score on folders named after a real collection: the
// candidates come in the ranking the literal search defines, and the minimum score takes the
// match from rows that score below it, in the listing and in the copy.
#include "cli/cli_app.h"
#include "cli_run.h"
#include "folder_contents.h"
#include "listing/file_listing.h"
#include "reference_search.h"
#include "rows/name_parts.h"
#include "rows/score_text.h"
#include "temp_dir.h"
#include "tsv_reader.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace tallowick::cli {
namespace {

using testing_support::NamesIn;
using testing_support::SplitTsvLine;
using testing_support::TempDir;
using testing_support::UnescapeTsv;

// Reads the file in binary mode and keeps only lines whose first character is `first`, stopping
// once `limit` lines are kept; a file that cannot be opened gives an empty list.
std::vector<std::string> LinesStartingWith(const std::string& path, char first, std::size_t limit) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    // The size is tested before getline, so no line is read after the limit is reached.
    for (std::string line; lines.size() < limit && std::getline(in, line);) {
        if (!line.empty() && line.front() == first) {
            lines.push_back(line);
        }
    }
    return lines;
}

// The SNES ROMs and the 2016 screenshots whose names begin with "S": many titles, each in
// several regions and revisions, so that rows have many candidates.
class CliCandidatesTest : public testing::Test {
protected:
    void SetUp() override {
        const char* dataDir = std::getenv("TALLOWICK_DATA_DIR");
        // With the variable unset, the paths become "/roms.txt" and "/nointro-2016.txt"; if these
        // yield no lines, the fixture fails below.
        const std::string snes = dataDir != nullptr ? std::string(dataDir) + "/snes" : "";
        const auto roms = LinesStartingWith(snes + "/roms.txt", 'S', 80);
        const auto shots = LinesStartingWith(snes + "/nointro-2016.txt", 'S', 400);
        if (roms.empty() || shots.empty()) {
            // A fatal failure in SetUp stops the test body from running, so no test runs on empty
            // folders.
            FAIL() << "the name lists are not there (TALLOWICK_DATA_DIR)";
        }
        m_roms = m_root.AddFolder("roms");
        m_shots = m_root.AddFolder("shots");
        for (const std::string& name : roms) {
            m_root.AddFile("roms/" + name);
        }
        for (const std::string& name : shots) {
            // Each screenshot is named from BaseNameOf(name) plus ".png" and holds the full listed
            // name as its content.
            m_root.AddFile("shots/" + std::string(BaseNameOf(name)) + ".png", name);
        }
    }

    TempDir m_root;
    std::string m_roms;
    std::string m_shots;
};

TEST_F(CliCandidatesTest, TsvListsTheCandidatesInTheirRanking) {
    const CliRun run = RunWith({"--candidates", "10", "--format", "tsv", m_shots, m_roms});
    ASSERT_EQ(run.status, kExitSuccess) << run.err;

    CFileListing shots;
    RelistFolder(shots, m_shots);
    const std::vector<std::string> sourcePaths = PathsOf(shots);
    std::istringstream lines(run.out);
    std::size_t rows = 0;
    std::size_t longLists = 0;
    // A row holds the ROM name, match, new name and score, then a name and score pair for each
    // candidate from field 4 on. An even count of eight fields, for example, means two whole
    // candidates.
    for (std::string line; std::getline(lines, line); ++rows) {
        const auto fields = SplitTsvLine(line);
        ASSERT_GE(fields.size(), 4U) << line;
        ASSERT_EQ(fields.size() % 2, 0U) << line;
        const std::string romName = UnescapeTsv(fields[0]);
        std::vector<Candidate> listed;
        for (std::size_t i = 4; i < fields.size(); i += 2) {
            listed.push_back({UnescapeTsv(fields[i]), std::strtof(fields[i + 1].c_str(), nullptr)});
        }
        // The listed candidates must equal the reference ranking over the same source paths,
        // capped at the same 10.
        EXPECT_EQ(listed, reference::RankAll(sourcePaths, romName, false, 10)) << romName;
        // An empty match field means no match was chosen. Otherwise the match must be the first
        // candidate, and its score must be printed exactly as ScoreText prints it.
        if (!fields[1].empty()) {
            ASSERT_FALSE(listed.empty());
            EXPECT_EQ(UnescapeTsv(fields[1]), listed.front().fileName) << "the match ranks first";
            EXPECT_EQ(fields[3], ScoreText(listed.front().score));
        }
        // More than half the rows need at least five candidates, so that a ranking of one or two
        // entries cannot pass unnoticed.
        longLists += listed.size() >= 5 ? 1 : 0;
    }
    EXPECT_EQ(rows, NamesIn(m_roms).size());
    EXPECT_GT(longLists, rows / 2) << "the lists are too short to show the ranking";
}

TEST_F(CliCandidatesTest, MinimumScoreLeavesLowScoringRowsWithoutAMatch) {
    const CliRun plain = RunWith({"--format", "tsv", m_shots, m_roms});
    const CliRun strict = RunWith({"--min-score", "1.7", "--format", "tsv", m_shots, m_roms});
    ASSERT_EQ(strict.status, kExitSuccess) << strict.err;

    std::istringstream plainLines(plain.out);
    std::istringstream strictLines(strict.out);
    std::size_t dropped = 0;
    std::size_t kept = 0;
    std::vector<std::string> expectedCopies;
    // The two listings are walked line by line, and the walk stops at the end of the shorter one.
    for (std::string a, b; std::getline(plainLines, a) && std::getline(strictLines, b);) {
        const auto before = SplitTsvLine(a);
        const auto after = SplitTsvLine(b);
        // Rows without a score, or scoring 1.7 or more, must be unchanged. A row scoring 1.65 must
        // instead become its ROM name followed by three empty fields.
        if (before[3].empty() || std::strtod(before[3].c_str(), nullptr) >= 1.7) {
            EXPECT_EQ(a, b);
            // Only rows that have a score count as kept.
            kept += before[3].empty() ? 0 : 1;
            if (!before[1].empty()) {
                // Each kept row with a match should produce a copy under its unescaped New Name.
                expectedCopies.push_back(UnescapeTsv(before[2]));
            }
        } else {
            EXPECT_EQ(b, before[0] + "\t\t\t") << "below 1.7: no match";
            ++dropped;
        }
    }
    EXPECT_GT(dropped, 5U);
    EXPECT_GT(kept, 5U);

    const std::string dest = m_root.AddFolder("dest");
    // The copy run uses the same minimum score, so rows that lost their match under it must not be
    // copied.
    const CliRun copy = RunWith({m_shots, m_roms, "--min-score", "1.7", "--copy", dest});
    EXPECT_EQ(copy.status, kExitSuccess) << copy.err;
    // Sorting and removing duplicates counts a New Name shared by several rows once, matching the
    // single file it leaves in the destination.
    std::sort(expectedCopies.begin(), expectedCopies.end());
    expectedCopies.erase(std::unique(expectedCopies.begin(), expectedCopies.end()),
                         expectedCopies.end());
    EXPECT_EQ(NamesIn(dest), expectedCopies);
}

} // namespace
} // namespace tallowick::cli
