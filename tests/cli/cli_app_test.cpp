// SPDX-License-Identifier: MIT
#include "cli/cli_app.h"
#include "cli/cli_options.h"
#include "cli_run.h"
#include "listing/file_listing.h"
#include "output/text_encoders.h"
#include "rows/name_parts.h"
#include "temp_dir.h"
#include "tsv_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tallowick::cli {
namespace {

using testing_support::SplitTsvLine;
using testing_support::TempDir;
using testing_support::UnescapeTsv;

// The text of a line without the escape sequences that tint it.
std::string WithoutEscapes(std::string line) {
    // Each pass removes one tint sequence, from its "\x1b[" through the first 'm' after it, and
    // searches again from the start. For example, "\x1b[1;31mAlex\x1b[0m" becomes "Alex" after two
    // passes, and a line with no tint comes back unchanged.
    for (std::size_t at; (at = line.find("\x1b[")) != std::string::npos;) {
        line.erase(at, line.find('m', at) + 1 - at);
    }
    return line;
}

// Each test gets a fresh temporary folder holding "shots" and "roms" folders and a plain file,
// which stands where a folder is expected.
class CliAppTest : public testing::Test {
protected:
    CliAppTest()
        : m_shots(m_dir.AddFolder("shots")), m_roms(m_dir.AddFolder("roms")),
          m_file(m_dir.AddFile("plain.txt")) {}

    // Declared first, because members are built in declaration order and the three paths below are
    // made from m_dir.
    TempDir m_dir;
    std::string m_shots;
    std::string m_roms;
    std::string m_file;
};

// The table is tinted at a terminal unless the environment or --color says otherwise, and into
// a pipe only with --color always; at a terminal it fits the terminal's width.
TEST_F(CliAppTest, TableIsTintedAndFittedAsTheTerminalAllows) {
    // Together the two names are much wider than 72 columns, so a row that holds both must be
    // fitted to the width.
    m_dir.AddFile("shots/Alex Kidd in Miracle World (Japan) (Virtual Console).png");
    m_dir.AddFile("roms/Alex Kidd in Miracle World (USA, Europe, Brazil) (Rev 1).sms");
    // The output is a terminal 72 columns wide; noColour adds the environment's request for no
    // colour, which the case names call NO_COLOR.
    const Terminals terminal{.out = true, .width = 72};
    const Terminals noColour{.out = true, .width = 72, .noColour = true};
    struct Case {
        const char* name;
        std::vector<std::string> options;
        Terminals terminals;
        bool tinted;
    };
    // The cases check that --color overrides both the terminal and NO_COLOR, in either direction.
    // They use both the "--color=always" and the "--color never" spellings.
    const Case cases[] = {
        {"at a terminal", {}, terminal, true},
        {"NO_COLOR set", {}, noColour, false},
        {"NO_COLOR set, --color always", {"--color=always"}, noColour, true},
        {"--color never", {"--color", "never"}, terminal, false},
        {"into a pipe", {}, {}, false},
        {"into a pipe, --color always", {"--color=always"}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = c.options;
        // The two folders follow any options, source first.
        arguments.insert(arguments.end(), {m_shots, m_roms});
        const CliRun run = RunWith(arguments, c.terminals);
        ASSERT_EQ(run.status, kExitSuccess) << run.err;
        // The table counts as tinted when any escape sequence appears anywhere in it.
        EXPECT_EQ(run.out.find("\x1b[") != std::string::npos, c.tinted) << run.out;
        std::istringstream lines(run.out);
        for (std::string line; std::getline(lines, line);) {
            // A width above 0 marks a terminal, where each line, without its tint, must fit in 72
            // display columns rather than 72 bytes. Into a pipe the width is 0, so nothing may be
            // cut short with "…".
            if (c.terminals.width > 0) {
                EXPECT_LE(DisplayWidth(WithoutEscapes(line)), c.terminals.width) << line;
            } else {
                EXPECT_EQ(line.find("…"), std::string::npos) << line;
            }
        }
    }
}

TEST_F(CliAppTest, FolderThatCannotBeReadIsExitStatus2) {
    const std::string missing = m_dir / "missing";
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::string> errHolds;
    };
    // Each case expects the error to name which folder failed, the path in quotes where one is
    // given, and the system's reason. The empty name gets a reason of its own.
    const Case cases[] = {
        {"missing source",
         {missing, m_roms},
         {"tallowick-cli: ", "source folder", "'" + missing + "'", "No such file or directory"}},
        {"missing ROM folder",
         {"--format", "tsv", m_shots, missing},
         {"ROM folder", "'" + missing + "'", "No such file or directory"}},
        {"a file given as folder", {m_shots, m_file}, {"ROM folder", "Not a directory"}},
        {"below a file", {m_file + "/sub", m_roms}, {"source folder", "Not a directory"}},
        {"empty folder name", {"", m_roms}, {"source folder", "no folder given"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = RunWith(c.arguments);
        EXPECT_EQ(run.status, kExitUsage);
        // A folder that cannot be read leaves standard output empty, so no partial table is
        // written.
        EXPECT_EQ(run.out, "");
        for (const std::string& part : c.errHolds) {
            EXPECT_NE(run.err.find(part), std::string::npos) << run.err;
        }
        EXPECT_TRUE(run.err.ends_with('\n'));
    }
}

// Each usage error must start with the program's prefix and the reason, and must point to --help,
// while standard output stays empty.
TEST_F(CliAppTest, UsageErrorIsExitStatus2WithAPointerToHelp) {
    struct Case {
        std::vector<std::string> arguments;
        std::string reason;
    };
    const Case cases[] = {
        {{}, "expected two folders"},
        {{m_shots}, "expected two folders"},
        {{"--format", "xml", m_shots, m_roms}, "unknown format 'xml'"},
        {{"--bogus", m_shots, m_roms}, "unknown option '--bogus'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const CliRun run = RunWith(c.arguments);
        EXPECT_EQ(run.status, kExitUsage);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.starts_with("tallowick-cli: " + c.reason)) << run.err;
        EXPECT_NE(run.err.find("tallowick-cli --help"), std::string::npos) << run.err;
    }
}

TEST_F(CliAppTest, HelpGoesToStandardOutput) {
    const CliRun run = RunWith({"--help"});
    EXPECT_EQ(run.status, kExitSuccess);
    // Help goes to standard output in full, byte for byte, and nothing goes to the error stream.
    EXPECT_EQ(run.out, HelpText());
    EXPECT_EQ(run.err, "");
}

// The names cover a hidden file, differing letter case, a tab and a byte that is not valid UTF-8.
TEST_F(CliAppTest, ListsFilesDirectlyInsideInPathOrder) {
    for (const char* name : {"b.zip", "A.zip", ".hidden.zip", "Super Game (USA).zip",
                             "tab\tname.zip", "\xFF.zip", "zzz.zip"}) {
        m_dir.AddFile(std::string("roms/") + name);
    }
    // Files below the ROM folder are not its files.
    m_dir.AddFolder("roms/sub");
    // deep.zip sits below the ROM folder, so it gets no row, and deep.png has no ROM to match.
    m_dir.AddFile("roms/sub/deep.zip");
    for (const char* name : {"A.png", "b.jpg", ".hidden.bmp", "Super Game.png", "tab\tname.png",
                             "\xFF.gif", "deep.png"}) {
        m_dir.AddFile(std::string("shots/") + name);
    }
    // The folder "zzz" shares zzz.zip's name but is not a candidate, so zzz.zip's row stays empty.
    m_dir.AddFolder("shots/zzz"); // a folder is never a match

    // The trailing "//" on the ROM folder must not change the result.
    const CliRun run = RunWith({"--format", "tsv", m_shots, m_roms + "//"});
    EXPECT_EQ(run.status, kExitSuccess);
    EXPECT_EQ(run.err, "");
    // Rows follow the ROM names in case-folded path order, with the 0xFF name last. The fields are
    // the ROM name, the screenshot matched, the new name (the ROM's base name plus the
    // screenshot's extension) and the score. An exact base name scores 2, while "Super Game.png"
    // scores 1.625 against "Super Game (USA).zip". A tab is written as \t, and an unmatched row
    // has three empty fields.
    EXPECT_EQ(run.out, ".hidden.zip\t.hidden.bmp\t.hidden.bmp\t2\n"
                       "A.zip\tA.png\tA.png\t2\n"
                       "b.zip\tb.jpg\tb.jpg\t2\n"
                       "Super Game (USA).zip\tSuper Game.png\tSuper Game (USA).png\t1.625\n"
                       "tab\\tname.zip\ttab\\tname.png\ttab\\tname.png\t2\n"
                       "zzz.zip\t\t\t\n"
                       "\xFF.zip\t\xFF.gif\t\xFF.gif\t2\n");
}

TEST_F(CliAppTest, IgnoreBracketsReachesTheSearch) {
    m_dir.AddFile("roms/Game (USA) [!].zip");
    m_dir.AddFile("shots/Game (Beta).png");
    // Without the option the two names do not match; with --ignore-brackets they match at full
    // score.
    EXPECT_EQ(RunWith({"--format=tsv", m_shots, m_roms}).out, "Game (USA) [!].zip\t\t\t\n");
    EXPECT_EQ(RunWith({"--format=tsv", "--ignore-brackets", m_shots, m_roms}).out,
              "Game (USA) [!].zip\tGame (Beta).png\tGame (USA) [!].png\t2\n");
}

// Refuses every write, as a full disk or a closed pipe does.
class RefusingBuffer : public std::streambuf {
protected:
    // Returning eof tells the stream that nothing could be written, so every write fails and the
    // stream goes bad.
    int_type overflow(int_type) override { return traits_type::eof(); }
};

TEST_F(CliAppTest, OutputThatCannotBeWrittenIsAFailure) {
    m_dir.AddFile("roms/Game.zip");
    // Both a listing and the help text must report the failed write the same way.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{m_shots, m_roms}, std::vector<std::string>{"--help"}}) {
        SCOPED_TRACE(arguments.front());
        // A fresh buffer and stream for each case, so one case's failed stream state does not
        // carry into the next.
        RefusingBuffer refusing;
        std::ostream out(&refusing);
        std::ostringstream err;
        EXPECT_EQ(RunCli(arguments, out, err), kExitFailure);
        EXPECT_EQ(err.str(), "tallowick-cli: cannot write the output\n");
    }
}

std::vector<std::string> ReadLines(const std::string& path, std::size_t limit) {
    // Binary mode keeps each line's bytes as they are. A missing file gives no lines, because the
    // first getline fails.
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    // Reads at most `limit` lines; SIZE_MAX takes the whole list.
    for (std::string line; lines.size() < limit && std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The real name lists of the shared data folder, as files in a ROM folder and a folder of
// screenshots named after the same games by another naming convention.
struct DataSet {
    // A subfolder of the folder named by TALLOWICK_DATA_DIR, holding roms.txt and the source list.
    const char* system;
    const char* sourceList; // its names get the extension .png, as screenshots would have
    std::size_t limit;      // names taken from the start of each list; keeps the run short
    // When set, the run gets --ignore-brackets.
    bool ignoreBrackets;
};

// GoogleTest uses this to show the parameter in failure messages. A limit of SIZE_MAX means the
// whole list, so no count is printed.
void PrintTo(const DataSet& data, std::ostream* out) {
    *out << data.system << '/' << data.sourceList;
    if (data.limit != SIZE_MAX) {
        *out << ", first " << data.limit << " names";
    }
    *out << (data.ignoreBrackets ? ", brackets ignored" : "");
}

class CliDataTest : public testing::TestWithParam<DataSet> {};

TEST_P(CliDataTest, TsvGivesOneConsistentRowPerRomName) {
    const DataSet& data = GetParam();
    const char* dataDir = std::getenv("TALLOWICK_DATA_DIR");
    const std::string listDir = dataDir == nullptr ? "" : std::string(dataDir) + '/' + data.system;
    const auto romNames = ReadLines(listDir + "/roms.txt", data.limit);
    const auto sourceLines = ReadLines(listDir + '/' + data.sourceList, data.limit);
    // Without the variable or the lists the test fails rather than passing with nothing checked.
    if (romNames.empty() || sourceLines.empty()) {
        FAIL() << "the name lists are not at '" << listDir << "' (TALLOWICK_DATA_DIR)";
    }
    const TempDir dir;
    const std::string romFolder = dir.AddFolder("roms");
    const std::string sourceFolder = dir.AddFolder("shots");
    for (const std::string& name : romNames) {
        dir.AddFile("roms/" + name);
    }
    // A set, so lines with the same base name make only one screenshot file.
    std::set<std::string> sourceNames;
    for (const std::string& line : sourceLines) {
        sourceNames.insert(std::string(BaseNameOf(line)) + ".png");
    }
    for (const std::string& name : sourceNames) {
        dir.AddFile("shots/" + name);
    }

    std::vector<std::string> arguments = {"--format", "tsv", sourceFolder, romFolder};
    if (data.ignoreBrackets) {
        arguments.insert(arguments.begin(), "--ignore-brackets");
    }
    const CliRun run = RunWith(arguments);
    ASSERT_EQ(run.status, kExitSuccess) << run.err;
    EXPECT_EQ(run.err, "");

    // The expected row order comes from the program's own listing of the ROM folder.
    CFileListing romListing;
    RelistFolder(romListing, romFolder);
    std::vector<std::string> listedRomNames;
    for (const std::string& path : PathsOf(romListing)) {
        listedRomNames.emplace_back(FileNameOf(path));
    }

    std::istringstream lines(run.out);
    std::vector<std::string> rowRomNames;
    std::size_t fullScoreRows = 0;
    std::size_t fuzzyRows = 0;
    for (std::string line; std::getline(lines, line);) {
        SCOPED_TRACE(line);
        const auto fields = SplitTsvLine(line);
        ASSERT_EQ(fields.size(), 4U);
        const std::string romName = UnescapeTsv(fields[0]);
        const std::string match = UnescapeTsv(fields[1]);
        const std::string newName = UnescapeTsv(fields[2]);
        const std::string romBase(BaseNameOf(romName));
        rowRomNames.push_back(romName);
        // An unmatched row must leave both the new name and the score empty.
        if (match.empty()) {
            EXPECT_EQ(newName, "");
            EXPECT_EQ(fields[3], "");
            continue;
        }
        EXPECT_TRUE(sourceNames.contains(match));
        // A matched row must name an existing screenshot, and its new name must be the ROM's base
        // name plus the screenshot's extension. Its score must lie between 1.25 and 2.
        EXPECT_EQ(newName, romBase + std::string(ExtensionOf(match)));
        const float score = std::strtof(fields[3].c_str(), nullptr);
        EXPECT_GE(score, 1.25F);
        EXPECT_LE(score, 2.0F);
        // A screenshot of exactly the ROM's base name is taken at once, whatever else competes.
        if (sourceNames.contains(romBase + ".png")) {
            EXPECT_EQ(match, romBase + ".png");
            EXPECT_EQ(fields[3], "2");
        }
        // Counts full-score and fuzzy rows separately for the check at the end.
        ++(score == 2.0F ? fullScoreRows : fuzzyRows);
    }
    // There must be one row per ROM file, in listing order, and that order must also be sorted by
    // folded path comparison.
    EXPECT_EQ(rowRomNames, listedRomNames);
    EXPECT_TRUE(std::is_sorted(
        rowRomNames.begin(), rowRomNames.end(),
        [](const std::string& a, const std::string& b) { return ComparePathsFolded(a, b) < 0; }));
    // Sorted plainly, the row names must equal the names read from roms.txt, so no name is lost or
    // renamed on the way.
    auto sortedRowNames = rowRomNames;
    auto sortedRomNames = romNames;
    std::sort(sortedRowNames.begin(), sortedRowNames.end());
    std::sort(sortedRomNames.begin(), sortedRomNames.end());
    EXPECT_EQ(sortedRowNames, sortedRomNames);
    // The lists name many of the same games: both kinds of match must occur.
    EXPECT_GT(fullScoreRows, 0U);
    EXPECT_GT(fuzzyRows, 0U);
}

// The sega32x lists are read in full, while the larger lists stop at 400 or 600 names. The box-art
// case runs with brackets ignored.
INSTANTIATE_TEST_SUITE_P(NameLists, CliDataTest,
                         testing::Values(DataSet{"sega32x", "nointro-2016.txt", SIZE_MAX, false},
                                         DataSet{"sega32x", "boxarts.txt", SIZE_MAX, true},
                                         DataSet{"snes", "nointro-2016.txt", 600, false},
                                         DataSet{"mastersystem", "snaps.txt", 600, false},
                                         DataSet{"arcade", "mame2016.txt", 400, false}),
                         [](const testing::TestParamInfo<DataSet>& param) {
                             // sega32x appears twice, so the index keeps each test's name unique.
                             return std::string(param.param.system) + '_' +
                                    std::to_string(param.index);
                         });

} // namespace
} // namespace tallowick::cli
