// SPDX-License-Identifier: MIT
// tallowick-cli --copy end to end, on folders named like a real screenshot and ROM collection.
#include "cli/cli_app.h"
#include "cli_run.h"
#include "folder_contents.h"
#include "temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

namespace tallowick::cli {
namespace {

using testing_support::NamesIn;
using testing_support::ReadFile;
using testing_support::TempDir;

namespace fs = std::filesystem;

// Keeps the lines of `list` whose first character is `first`; empty lines are skipped.
std::vector<std::string> LinesStartingWith(const fs::path& list, char first) {
    std::istringstream text(ReadFile(list.string()));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) {
        if (!line.empty() && line.front() == first) {
            lines.push_back(line);
        }
    }
    return lines;
}

// Cuts the name at its last dot, so "B.O.B. (USA).sfc" gives "B.O.B. (USA)". A name without a dot
// is kept whole, because rfind returns npos and substr(0, npos) takes everything.
std::string BaseOf(const std::string& name) {
    return name.substr(0, name.rfind('.'));
}

// Name → content of every file directly inside `folder`.
std::map<std::string, std::string> ContentsOf(const std::string& folder) {
    std::map<std::string, std::string> contents;
    for (const std::string& name : NamesIn(folder)) {
        contents[name] = ReadFile(folder + '/' + name);
    }
    return contents;
}

// The number on the summary line that starts with `label`, or -1 without such a line.
long SummaryCount(const std::string& out, std::string_view label) {
    std::istringstream text(out);
    for (std::string line; std::getline(text, line);) {
        if (line.starts_with(label)) {
            return std::stol(line.substr(label.size()));
        }
    }
    return -1;
}

// A source folder of screenshots named after the 2016 SNES set and a ROM folder of today's
// set, both cut to the games whose name starts with "B": a few hundred files each.
class CliCopyTest : public testing::Test {
protected:
    // FAIL() is a fatal failure in SetUp, so the test body does not run without the name lists.
    void SetUp() override {
        const char* dataDir = std::getenv("TALLOWICK_DATA_DIR");
        const fs::path snes = dataDir != nullptr ? fs::path(dataDir) / "snes" : fs::path();
        if (snes.empty() || !fs::is_regular_file(snes / "roms.txt")) {
            FAIL() << "the name lists are not there (TALLOWICK_DATA_DIR="
                   << (dataDir != nullptr ? dataDir : "unset") << ")";
        }
        for (const char* folder : {"src", "rom", "dest"}) {
            m_root.AddFolder(folder);
        }
        // ROMs take their names from today's list, each with the content "rom". The set keeps one
        // entry per base name.
        for (const std::string& name : LinesStartingWith(snes / "roms.txt", 'B')) {
            m_root.AddFile("rom/" + name, "rom");
            m_romBases.insert(BaseOf(name));
        }
        // Screenshots take the base of the 2016 name plus ".png". Each has content naming its
        // source line, so every copy can be traced to its source.
        for (const std::string& name : LinesStartingWith(snes / "nointro-2016.txt", 'B')) {
            m_root.AddFile("src/" + BaseOf(name) + ".png", "image of " + name);
        }
        // A snapshot used to check that no run touches the source folder.
        m_sourceBefore = ContentsOf(Src());
    }

    std::string Src() const { return m_root / "src"; }
    std::string Dest() const { return m_root / "dest"; }

    // The source folder and ROM folder come first, then the test's options.
    CliRun Run(std::vector<std::string> extra) const {
        std::vector<std::string> arguments = {Src(), m_root / "rom"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return RunWith(arguments);
    }

    TempDir m_root;
    std::set<std::string> m_romBases;
    std::map<std::string, std::string> m_sourceBefore;
};

TEST_F(CliCopyTest, CopiesEveryMatchedFileUnderItsRomNameAndLeavesTheSourceAlone) {
    const CliRun run = Run({"--copy", Dest()});

    EXPECT_EQ(run.status, kExitSuccess) << run.err;
    EXPECT_EQ(run.err, "");
    const long copied = SummaryCount(run.out, "copied:");
    EXPECT_GT(copied, 150);
    // Each ROM base is either copied or skipped as unmatched, so the two counts add up to the
    // number of bases.
    EXPECT_EQ(copied + SummaryCount(run.out, "skipped (no match):"),
              static_cast<long>(m_romBases.size()));
    EXPECT_EQ(SummaryCount(run.out, "failed:"), 0);
    // The "ROM Name" heading of the listing must not appear when copying.
    EXPECT_EQ(run.out.find("ROM Name"), std::string::npos) << "copy mode lists no proposals";

    const auto copies = ContentsOf(Dest());
    // Each counted copy is its own file in the destination.
    EXPECT_EQ(static_cast<long>(copies.size()), copied);
    std::set<std::string> sourceContents;
    for (const auto& [name, content] : m_sourceBefore) {
        sourceContents.insert(content);
    }
    for (const auto& [name, content] : copies) {
        EXPECT_TRUE(name.ends_with(".png")) << name;
        EXPECT_TRUE(m_romBases.contains(BaseOf(name))) << name;
        // Each copy has the name of a ROM and the content of some source picture.
        EXPECT_TRUE(sourceContents.contains(content)) << name << ": " << content;
    }
    EXPECT_EQ(ContentsOf(Src()), m_sourceBefore);
}

TEST_F(CliCopyTest, DryRunPrintsEachCopyAndWritesNothing) {
    // A dry run prints "source → destination" for each copy it would make, and the number of such
    // lines must match the "would copy:" count.
    const CliRun dry = Run({"--dry-run", "--copy", Dest()});

    EXPECT_EQ(dry.status, kExitSuccess) << dry.err;
    const long wouldCopy = SummaryCount(dry.out, "would copy:");
    EXPECT_GT(wouldCopy, 150);
    std::istringstream lines(dry.out);
    long arrows = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.find(" → ") != std::string::npos) {
            EXPECT_TRUE(line.starts_with(Src() + '/')) << line;
            EXPECT_NE(line.find(" → " + Dest() + '/'), std::string::npos) << line;
            ++arrows;
        }
    }
    EXPECT_EQ(arrows, wouldCopy);
    // Nothing is written in a dry run; the real run that follows must make as many copies as the
    // dry run announced.
    EXPECT_TRUE(NamesIn(Dest()).empty());
    EXPECT_EQ(SummaryCount(Run({"--copy", Dest()}).out, "copied:"), wouldCopy);
}

// --verbose prints a line per copy made, as a dry run does; --quiet prints nothing at all when
// nothing goes wrong, and only what went wrong otherwise.
TEST_F(CliCopyTest, VerboseSaysEachCopyAndQuietOnlyWhatWentWrong) {
    const CliRun verbose = Run({"-v", "--copy", Dest()});
    EXPECT_EQ(verbose.status, kExitSuccess) << verbose.err;
    const long copied = SummaryCount(verbose.out, "copied:");
    EXPECT_GT(copied, 150);
    std::istringstream lines(verbose.out);
    long arrows = 0;
    for (std::string line; std::getline(lines, line);) {
        // The bool adds 1 for each line that names a copy.
        arrows +=
            line.starts_with(Src() + '/') && line.find(" → " + Dest() + '/') != std::string::npos;
    }
    EXPECT_EQ(arrows, copied);

    // Runs into the same destination again, so the copies are replaced, and still nothing is
    // printed.
    const CliRun quiet = Run({"--copy", Dest(), "-q"});
    EXPECT_EQ(quiet.status, kExitSuccess) << quiet.err;
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "");

    const std::string blocked = m_root / "blocked";
    m_root.AddFile("blocked", "a file where a folder should be");
    // A file given as the destination is a usage error; with --quiet only the error is printed, on
    // standard error.
    const CliRun failing = RunWith({Src(), m_root / "rom", "--copy", blocked, "--quiet"});
    EXPECT_EQ(failing.status, kExitUsage);
    EXPECT_EQ(failing.out, "");
    EXPECT_NE(failing.err, "");
}

TEST_F(CliCopyTest, SkipExistingKeepsWhatIsThere) {
    // The first run fills the destination; the file is then overwritten by hand.
    const long copied = SummaryCount(Run({"--copy", Dest()}).out, "copied:");
    const std::string kept = m_root / "dest/B.O.B. (USA).png";
    ASSERT_TRUE(fs::exists(kept));
    m_root.AddFile("dest/B.O.B. (USA).png", "edited by hand");

    const CliRun again = Run({"--skip-existing", "--copy", Dest()});

    EXPECT_EQ(again.status, kExitSuccess) << again.err;
    EXPECT_EQ(SummaryCount(again.out, "copied:"), 0);
    // Every file the first run copied is now skipped because it exists, and the hand edit
    // survives.
    EXPECT_EQ(SummaryCount(again.out, "skipped (existing):"), copied);
    EXPECT_EQ(ReadFile(kept), "edited by hand");
}

TEST_F(CliCopyTest, FailedCopyIsReportedAndTheOthersAreMade) {
    // A folder in the way of one copy's target makes that one copy fail.
    m_root.AddFolder("dest/B.O.B. (USA).png");

    const CliRun run = Run({"--copy", Dest()});

    EXPECT_EQ(run.status, kExitFailure);
    EXPECT_EQ(SummaryCount(run.out, "failed:"), 1);
    EXPECT_NE(run.err.find("B.O.B. (USA).png': cannot replace the target: Is a directory"),
              std::string::npos)
        << run.err;
    // The destination holds every copy made plus the blocking folder.
    EXPECT_EQ(static_cast<long>(NamesIn(Dest()).size()), SummaryCount(run.out, "copied:") + 1);
    EXPECT_EQ(ContentsOf(Src()), m_sourceBefore);
}

TEST_F(CliCopyTest, DestinationThatCannotTakeCopiesIsAFolderError) {
    m_root.AddFile("plain file", "x");
    for (const std::string& dest : {m_root / "missing", m_root / "plain file"}) {
        // A missing destination and a plain file are both usage errors with nothing on standard
        // output.
        const CliRun run = Run({"--copy", dest});
        EXPECT_EQ(run.status, kExitUsage);
        EXPECT_NE(run.err.find("destination folder"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

// Two ROM files of the same game, in two formats, both matched to the one screenshot.
// Copied into the source folder, a picture that already has its ROM's name is where the user
// wants it: counted as in place, not as a failure, and the run succeeds.
TEST(CliCopyIntoSourcesTest, APictureThatHasItsNewNameIsAlreadyInPlace) {
    const TempDir root;
    root.AddFolder("shots");
    root.AddFolder("roms");
    root.AddFile("shots/Golden Axe (USA, Europe).png", "axe");
    root.AddFile("shots/Shinobi (Europe).png", "ninja");
    root.AddFile("roms/Golden Axe (USA, Europe).sms");
    root.AddFile("roms/Shinobi (USA, Europe).sms");
    // The dry run comes first, so the real copy sees the same starting state.
    for (const bool dryRun : {true, false}) {
        SCOPED_TRACE(dryRun ? "dry run" : "copy");
        std::vector<std::string> arguments = {root / "shots", root / "roms", "--copy",
                                              root / "shots"};
        if (dryRun) {
            arguments.push_back("--dry-run");
        }
        const CliRun run = RunWith(arguments);
        EXPECT_EQ(run.status, kExitSuccess) << run.err;
        EXPECT_EQ(run.err, "");
        // Golden Axe already carries its ROM's name, so it counts as in place. Shinobi (Europe) is
        // copied to the name of Shinobi (USA, Europe).
        EXPECT_EQ(SummaryCount(run.out, "already in place:"), 1) << run.out;
        EXPECT_EQ(SummaryCount(run.out, dryRun ? "would fail:" : "failed:"), 0) << run.out;
        EXPECT_EQ(SummaryCount(run.out, dryRun ? "would copy:" : "copied:"), 1) << run.out;
    }
    // The picture already in place keeps its content, and the copy has the content of its source.
    EXPECT_EQ(ReadFile(root / "shots/Golden Axe (USA, Europe).png"), "axe");
    EXPECT_EQ(ReadFile(root / "shots/Shinobi (USA, Europe).png"), "ninja");
}

class SameNewNameTest : public testing::Test {
protected:
    // One picture matched by two ROMs with the same base in two formats, so both copies get the
    // same new name.
    void SetUp() override {
        for (const char* folder : {"src", "rom", "dest"}) {
            m_root.AddFolder(folder);
        }
        m_root.AddFile("rom/Game (USA).7z", "rom");
        m_root.AddFile("rom/Game (USA).zip", "rom");
        m_root.AddFile("src/Game (USA).png", "image");
    }

    TempDir m_root;
};

TEST_F(SameNewNameTest, WarnsThatTheLaterCopyReplacedTheEarlier) {
    const std::vector<std::string> arguments = {m_root / "src", m_root / "rom", "--copy",
                                                m_root / "dest"};
    std::ostringstream out;
    std::ostringstream err;

    // RunCli is called directly to capture the two streams; the warning does not make the run
    // fail.
    EXPECT_EQ(RunCli(arguments, out, err), kExitSuccess);

    // Both copies are counted, but only one file is left, because the later copy replaced the
    // earlier.
    EXPECT_EQ(SummaryCount(out.str(), "copied:"), 2);
    EXPECT_NE(err.str().find("warning: '" + (m_root / "dest/Game (USA).png") +
                             "' is the new name of 'Game (USA).7z' and of 'Game (USA).zip'"),
              std::string::npos)
        << err.str();
    EXPECT_EQ(NamesIn(m_root / "dest"), std::vector<std::string>{"Game (USA).png"});
}

// A copy that takes a moment shows no progress unless asked to; asked, it shows it at a
// terminal as a line redrawn in place and wiped before the warnings, elsewhere as lines.
TEST_F(SameNewNameTest, ShowsProgressWhenAskedOrWhenTheCopyTakesLong) {
    struct Case {
        const char* name;
        bool terminal;
        std::vector<std::string> options;
        // The expected start: "\r" when redrawn at a terminal, nothing before it when written to a
        // file.
        std::string shown; ///< what the progress starts with; empty for none
    };
    const Case cases[] = {
        {"a short copy at a terminal", true, {}, ""},
        {"asked for at a terminal", true, {"--progress"}, "\rcopying: "},
        {"asked for into a file", false, {"--progress"}, "copying: "},
        {"asked for, then not", true, {"--progress", "--no-progress"}, ""},
        {"quiet", true, {"--progress", "-q"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A destination of its own: the copies of an earlier case would be left in place.
        const std::string dest = m_root.AddFolder(std::string("dest ") + c.name);
        std::vector<std::string> arguments = {m_root / "src", m_root / "rom", "--copy", dest};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        std::ostringstream out;
        std::ostringstream err;
        // `.err` tells RunCli whether standard error counts as a terminal.
        EXPECT_EQ(RunCli(arguments, out, err, {.err = c.terminal}), kExitSuccess);
        // Progress never appears on standard output.
        EXPECT_EQ(out.str().find("copying"), std::string::npos);
        const std::size_t shown = err.str().find("copying: ");
        EXPECT_EQ(shown != std::string::npos, !c.shown.empty()) << err.str();
        if (shown == std::string::npos) {
            continue;
        }
        // Two copies are made, one per ROM, so a "1 of 2 files" step is shown.
        EXPECT_NE(err.str().find(c.shown + "1 of 2 files, "), std::string::npos) << err.str();
        if (c.terminal) {
            // The last "\r" followed by spaces comes after the last "copying", which means the
            // line was wiped.
            EXPECT_GT(err.str().rfind("\r          "), err.str().rfind("copying"))
                << "the progress line is wiped before the warnings";
        } else {
            // Each copy is the 5-byte file "image", so a progress line shows 5 B copied.
            EXPECT_NE(err.str().find("files, 5 B, "), std::string::npos) << err.str();
        }
    }
}

} // namespace
} // namespace tallowick::cli
