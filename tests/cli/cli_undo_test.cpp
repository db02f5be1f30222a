// SPDX-License-Identifier: MIT
// tallowick-cli --undo and --runs after a --copy over files that were there.
#include "cli/cli_app.h"
#include "cli_run.h"
#include "folder_contents.h"
#include "temp_dir.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

namespace tallowick::cli {
namespace {

using testing_support::EntriesIn;
using testing_support::NamesIn;
using testing_support::ReadFile;
using testing_support::TempDir;

// Screenshots, ROMs and a destination that holds art for two of the three games already; the
// journals and the trash are the test's own.
class CliUndoTest : public testing::Test {
protected:
    // Points the state and data folders into the temporary root. The journals the copy writes then
    // land in state/tallowick/runs and the replaced files in the trash at data/Trash/files, the
    // paths the tests read back. Without this, each run would use the user's own folders.
    void SetUp() override {
        setenv("XDG_STATE_HOME", (m_root / "state").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
        for (const std::string folder : {"shots", "roms", "media"}) {
            m_root.AddFolder(folder);
        }
        // The copy names each screenshot after its ROM. "Alpha Quest (USA).png" and "Beta Racer
        // (USA).png" already exist in media and get replaced, while Gamma Force's is new: three
        // copies, two replaced, the counts the tests expect.
        for (const std::string game : {"Alpha Quest", "Beta Racer", "Gamma Force"}) {
            m_root.AddFile("shots/" + game + ".png", "shot of " + game);
            m_root.AddFile("roms/" + game + " (USA).sms", "rom");
        }
        m_root.AddFile("media/Alpha Quest (USA).png", "hand-picked Alpha");
        m_root.AddFile("media/Beta Racer (USA).png", "hand-picked Beta");
    }

    // Runs the CLI with the shots and roms folders and --copy into media, every folder given as an
    // absolute path.
    CliRun Copy() const {
        return RunWith({m_root / "shots", m_root / "roms", "--copy", m_root / "media"});
    }
    std::string Media(std::string_view name) const {
        return m_root / ("media/" + std::string(name));
    }

    TempDir m_root;
};

TEST_F(CliUndoTest, UndoPutsBackWhatTheCopyReplacedAndASecondUndoDoesNothing) {
    // A listing of media before any copy, to compare with what is there after the undo.
    const auto before = EntriesIn(m_root / "media");

    const CliRun copy = Copy();

    ASSERT_EQ(copy.status, 0) << copy.err;
    EXPECT_NE(
        copy.out.find("2 replaced files are in the trash (" + (m_root / "data/Trash/files") + ")."),
        std::string::npos)
        << copy.out;
    // The hand-picked art the copy replaced has been moved to the trash.
    EXPECT_EQ(ReadFile(m_root / "data/Trash/files/Alpha Quest (USA).png"), "hand-picked Alpha");
    // The run's id follows this 39-character prefix up to the end of its line, so the substr takes
    // the text between the two.
    const std::size_t undoAt = copy.out.find("To undo this run: tallowick-cli --undo ");
    ASSERT_NE(undoAt, std::string::npos) << copy.out;
    const std::string id = copy.out.substr(undoAt + 39, copy.out.find('\n', undoAt) - undoAt - 39);

    const CliRun runs = RunWith({"--runs"});
    EXPECT_EQ(runs.status, 0);
    EXPECT_NE(runs.out.find(id), std::string::npos) << runs.out;
    // The run's row shows 3 and 2, the counts the undo reports below, in the fixed widths of the
    // --runs columns, then the destination.
    EXPECT_NE(runs.out.find("      3         2  -       " + (m_root / "media")), std::string::npos)
        << runs.out;

    const CliRun undo = RunWith({"--undo", id});
    EXPECT_EQ(undo.status, 0) << undo.err;
    EXPECT_EQ(undo.out,
              "Undid the copy run " + id + ": removed 3 copies, put back 2 replaced files.\n");
    EXPECT_EQ(EntriesIn(m_root / "media"), before);
    // Both replaced files went back, so the trash is empty again.
    EXPECT_TRUE(NamesIn(m_root / "data/Trash/files").empty());

    // Without an id, --undo takes the latest run, here the one already undone; that is reported
    // with status 0, not as an error.
    const CliRun again = RunWith({"--undo"});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out, "Nothing to undo: the copy run " + id + " was undone already.\n");
    EXPECT_NE(RunWith({"--runs"}).out.find("undone"), std::string::npos);
}

// Runs that copy nothing (each target kept) leave no journal: after fifty of them, --undo still
// takes back the run that replaced the files, which they neither hid nor pushed out.
TEST_F(CliUndoTest, RunsThatCopyNothingNeitherHideNorPushOutTheRunToUndo) {
    const auto before = EntriesIn(m_root / "media");
    ASSERT_EQ(Copy().status, 0);
    // Each of these runs keeps every existing target, so it copies nothing and must leave no
    // journal.
    for (int run = 0; run < 50; ++run) {
        const CliRun kept = RunWith({"-q", m_root / "shots", m_root / "roms", "--copy",
                                     m_root / "media", "--skip-existing"});
        ASSERT_EQ(kept.status, 0) << kept.err;
    }

    // A bare --undo must still reach the copy run made before the fifty.
    const CliRun undo = RunWith({"--undo"});

    EXPECT_EQ(undo.status, 0) << undo.err;
    EXPECT_NE(undo.out.find("removed 3 copies, put back 2 replaced files"), std::string::npos)
        << undo.out;
    EXPECT_EQ(EntriesIn(m_root / "media"), before);
}

TEST_F(CliUndoTest, UndoLeavesATargetChangedSinceTheRunAndSaysSo) {
    ASSERT_EQ(Copy().status, 0);
    // Overwrites a replaced target after the run, so it no longer holds what the copy wrote.
    std::ofstream(Media("Beta Racer (USA).png")) << "edited after the run";

    const CliRun undo = RunWith({"--undo"});

    // Status 1 marks an undo that left something as it was.
    EXPECT_EQ(undo.status, 1);
    EXPECT_NE(undo.err.find("left as it is: Beta Racer (USA).png: changed since the run"),
              std::string::npos)
        << undo.err;
    EXPECT_NE(undo.out.find("\n1 file was left as it was (see above).\n"), std::string::npos)
        << undo.out;
    EXPECT_EQ(ReadFile(Media("Beta Racer (USA).png")), "edited after the run");
    // Alpha's copy, untouched since the run, is still undone: the hand-picked file is back from
    // the trash.
    EXPECT_EQ(ReadFile(Media("Alpha Quest (USA).png")), "hand-picked Alpha");
    // Gamma's copy replaced nothing, so undoing it only removes it.
    EXPECT_FALSE(std::filesystem::exists(Media("Gamma Force (USA).png")));
}

// A journal damaged by hand: --runs lists every run all the same, the damaged one marked; --undo
// of it takes back what it can, names the lines it could not read and says so in its status.
TEST_F(CliUndoTest, ADamagedJournalIsListedAndUndoneAroundItsDamagedLines) {
    const auto before = EntriesIn(m_root / "media");
    ASSERT_EQ(Copy().status, 0);
    const std::vector<std::string> journals = NamesIn(m_root / "state/tallowick/runs");
    ASSERT_EQ(journals.size(), 1U);
    // The journal's name without its last six characters: the text --runs is expected to show and
    // --undo takes as the run's id.
    const std::string damaged = journals[0].substr(0, journals[0].size() - 6);
    const std::string path = m_root / ("state/tallowick/runs/" + journals[0]);
    const std::string text = ReadFile(path);
    const auto lines = std::count(text.begin(), text.end(), '\n');
    {
        // Appends one JSON line the undo cannot use and one line that is not JSON at all.
        std::ofstream journal(path, std::ios::app);
        journal << "{\"copy\":{\"hex\":\"zz\"},\"source\":\"x\",\"device\":1,\"inode\":1,"
                   "\"size\":1,\"mtime\":[1,1],\"replaced\":\"nothing\"}\n"
                << "not json\n";
    }
    // A second, later run, so the damaged one is not the latest and --runs must list past it.
    m_root.AddFolder("media2");
    const CliRun later = RunWith({m_root / "shots", m_root / "roms", "--copy", m_root / "media2"});
    ASSERT_EQ(later.status, 0) << later.err;

    const CliRun runs = RunWith({"--runs"});
    // --runs still lists every run, but reports the damage with status 1.
    EXPECT_EQ(runs.status, 1);
    EXPECT_NE(runs.out.find(damaged), std::string::npos) << runs.out;
    EXPECT_NE(runs.out.find("damaged"), std::string::npos) << runs.out;
    EXPECT_NE(runs.out.find(m_root / "media2"), std::string::npos) << runs.out << runs.err;

    const CliRun undo = RunWith({"--undo", damaged});
    EXPECT_EQ(undo.status, 1);
    EXPECT_NE(undo.err.find("line " + std::to_string(lines + 1)), std::string::npos) << undo.err;
    EXPECT_NE(undo.err.find("line " + std::to_string(lines + 2)), std::string::npos) << undo.err;
    // The journal's readable lines cover the whole copy, so media is back as it was despite the
    // damage.
    EXPECT_EQ(EntriesIn(m_root / "media"), before);
    const CliRun after = RunWith({"--runs"});
    const std::size_t row = after.out.find(damaged);
    ASSERT_NE(row, std::string::npos);
    // Only the damaged run's row is searched: an undo that skipped lines must not mark the run
    // undone.
    EXPECT_EQ(after.out.substr(row, after.out.find('\n', row) - row).find("undone"),
              std::string::npos)
        << after.out;
}

struct UsageCase {
    std::vector<std::string> arguments;
    std::string message;
};

// Each mix of options is a usage error, with status 2 and its message on standard error.
TEST(CliUndoOptionsTest, RefusesWhatDoesNotGoWithUndoOrRuns) {
    const std::vector<UsageCase> cases = {
        {{"--undo", "a", "b"}, "--undo takes one run at most, got 2"},
        {{"--undo", "--copy", "x"}, "--undo takes no other option"},
        {{"--runs", "x"}, "--runs takes no folder"},
        {{"--runs", "--undo"}, "--undo takes no other option"},
    };
    for (const UsageCase& usage : cases) {
        const CliRun run = RunWith(usage.arguments);
        EXPECT_EQ(run.status, 2) << usage.message;
        EXPECT_NE(run.err.find(usage.message), std::string::npos) << run.err;
    }
}

TEST_F(CliUndoTest, UndoFromAnotherWorkingFolderFindsADestinationGivenRelative) {
    const auto before = EntriesIn(m_root / "media");
    const std::string start = std::filesystem::current_path();
    // The copy runs from inside the root with relative folders and the undo from "/", where those
    // relative names lead nowhere. The undo can succeed only through what the journal kept of the
    // destination.
    std::filesystem::current_path(m_root.Path());
    const CliRun copy = RunWith({"shots", "roms", "--copy", "media"});
    std::filesystem::current_path("/");
    const CliRun undo = RunWith({"--undo"});
    // The working folder is put back before any ASSERT can end the test early and leave it changed
    // for the tests that follow.
    std::filesystem::current_path(start);

    ASSERT_EQ(copy.status, 0) << copy.err;
    EXPECT_EQ(undo.status, 0) << undo.err;
    EXPECT_EQ(EntriesIn(m_root / "media"), before);
}

TEST_F(CliUndoTest, UndoOfARunThatDoesNotExistSaysSo) {
    // An id that no run in this test's empty state folder has, so the undo fails with status 1.
    const CliRun undo = RunWith({"--undo", "20000101-000000-000000"});
    EXPECT_EQ(undo.status, 1);
    EXPECT_NE(undo.err.find("no copy run 20000101-000000-000000"), std::string::npos);
}

} // namespace
} // namespace tallowick::cli
