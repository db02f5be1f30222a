// SPDX-License-Identifier: MIT
// tallowick-cli --copy when the run's journal cannot be written: no copy is made that the journal
// does not name, the run says so with the journal's folder and what was and was not copied, and
// its exit status says it failed.
#include "child_process.h"
#include "cli_run.h"
#include "folder_contents.h"
#include "temp_dir.h"
#include "tmpfs.h"

#include <cstdlib>
#include <filesystem>
#include <sys/resource.h>

#include <gtest/gtest.h>

namespace tallowick::cli {
namespace {

using testing_support::EntriesIn;
using testing_support::NamesIn;
using testing_support::TempDir;

// Screenshots for 200 ROM files, each replacing a file in the destination.
class CliJournalFullTest : public testing::Test {
protected:
    void SetUp() override {
        for (const std::string folder : {"shots", "roms", "media", "data"}) {
            m_root.AddFolder(folder);
        }
        for (int game = 1000; game < 1200; ++game) {
            const std::string name = "G" + std::to_string(game);
            m_root.AddFile("shots/" + name + ".png", "new " + name);
            m_root.AddFile("roms/" + name + ".zip");
            m_root.AddFile("media/" + name + ".png", "old " + name);
        }
        setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
    }

    void KeepJournalsIn(const std::string& folder) const {
        setenv("XDG_STATE_HOME", folder.c_str(), 1);
    }
    std::string Runs(const std::string& stateFolder) const {
        return stateFolder + "/tallowick/runs";
    }
    std::vector<std::string> CopyArguments() const {
        return {"-q", m_root / "shots", m_root / "roms", "--copy", m_root / "media"};
    }

    TempDir m_root;
};

// A process that may write no file cannot write even the journal's header: the signal past the
// size limit does not end it, and it leaves no empty journal. In a child process, which takes
// the limit.
TEST_F(CliJournalFullTest, JournalWhoseHeaderCannotBeWrittenStopsBeforeAnyCopy) {
    KeepJournalsIn(m_root / "state");
    const auto before = EntriesIn(m_root / "media");

    const testing_support::ChildRun child = testing_support::RunInChild(
        [] {
            const rlimit nothing{0, 0};
            return setrlimit(RLIMIT_FSIZE, &nothing) == 0;
        },
        [&] {
            const CliRun run = RunWith(CopyArguments());
            return std::to_string(run.status) + ' ' + run.err;
        });

    ASSERT_TRUE(child.prepared);
    ASSERT_TRUE(child.finished) << "tallowick-cli was ended by a signal";
    EXPECT_EQ(child.text, "1 tallowick-cli: cannot write the run's journal in " +
                              Runs(m_root / "state") + ": File too large; nothing was copied\n");
    EXPECT_TRUE(NamesIn(Runs(m_root / "state")).empty());
    EXPECT_EQ(EntriesIn(m_root / "media"), before);
}

// The journals' folder fills up in the middle of the run: the copies whose records were written
// stay, and can be undone; no other copy is made.
TEST_F(CliJournalFullTest, JournalThatFillsItsFolderStopsTheRunThereAndSaysSo) {
    const testing_support::Tmpfs state(m_root / "state", "32k");
    if (!state.IsMounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root and mount rights)";
    }
    KeepJournalsIn(m_root / "state");
    const auto before = EntriesIn(m_root / "media");

    const CliRun run = RunWith(CopyArguments());

    EXPECT_EQ(run.status, kExitFailure);
    const std::string stopped = "tallowick-cli: stopped: cannot write the run's journal in " +
                                Runs(m_root / "state") + ": No space left on device; ";
    EXPECT_TRUE(run.err.starts_with(stopped)) << run.err;
    std::size_t copied = 0;
    for (const auto& [name, content] : EntriesIn(m_root / "media")) {
        copied += content.starts_with("new ") ? 1 : 0;
    }
    EXPECT_NE(run.err.find(std::to_string(copied) + " of 200 ROM files copied"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(std::to_string(200 - copied) + " not tried\n"), std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("open no more files"), std::string::npos) << run.err;

    RunWith({"--undo"});

    EXPECT_EQ(EntriesIn(m_root / "media"), before);
}

// The journal cannot take the undo's notes: everything is put back all the same, and the undo
// says the journal does not know it, with a status that says not all went well. In a child
// process, which takes the limit.
TEST_F(CliJournalFullTest, UndoThatCannotBeNotedInTheJournalSaysSo) {
    KeepJournalsIn(m_root / "state");
    const auto before = EntriesIn(m_root / "media");
    ASSERT_EQ(RunWith(CopyArguments()).status, kExitSuccess);
    const std::vector<std::string> journals = NamesIn(Runs(m_root / "state"));
    ASSERT_EQ(journals.size(), 1U);
    const std::string journal = Runs(m_root / "state") + "/" + journals[0];
    static rlim_t journalSize = 0;
    journalSize = static_cast<rlim_t>(std::filesystem::file_size(journal));

    const testing_support::ChildRun child = testing_support::RunInChild(
        [] {
            const rlimit noLonger{journalSize, journalSize};
            return setrlimit(RLIMIT_FSIZE, &noLonger) == 0;
        },
        [&] {
            const CliRun run = RunWith({"--undo"});
            return std::to_string(run.status) + ' ' + run.err;
        });

    ASSERT_TRUE(child.prepared);
    ASSERT_TRUE(child.finished) << "tallowick-cli was ended by a signal";
    EXPECT_EQ(child.text, "1 tallowick-cli: cannot note the undo in the journal " + journal +
                              ": File too large; --runs still lists the run as not undone\n");
    EXPECT_EQ(EntriesIn(m_root / "media"), before);
    EXPECT_EQ(std::filesystem::file_size(journal), journalSize);
}

} // namespace
} // namespace tallowick::cli
