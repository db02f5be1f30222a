// SPDX-License-Identifier: MIT
// Copy runs killed with SIGKILL after each step a run reports, over and over: whatever the step,
// the kill leaves neither a hidden temporary file in the destination nor a .trashinfo without
// its file in the trash, and the undo of what the journal names gives back the destination
// byte for byte and leaves the trash empty. On the path of file systems without unnamed files
// (each copy under a hidden name first; where root may, with /proc hidden too, as on a system
// without it, so that the .trashinfo files are made by the guard's helper as well) and on the
// usual one. Each run is a child process whose standard error is a pipe: the hidden-name
// guard's helper keeps it open until it has cleaned up, so the end of the pipe says that all a
// kill leaves is there to be looked at.
#include "child_process.h"
#include "copy/copy_run.h"
#include "copy/copy_test_hooks.h"
#include "folder_contents.h"
#include "runs/undo_run.h"
#include "temp_dir.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <linux/magic.h>
#include <map>
#include <string>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace tallowick {
namespace {

using testing_support::EntriesIn;
using testing_support::NamesIn;

namespace fs = std::filesystem;

constexpr int kRows = 8;
constexpr int kKills = 100;

std::atomic<int> g_steps = 0;
int g_killAt = 0; ///< the step after which the run is killed; 0 to count the steps only

void CountOrKill(std::string_view, std::string_view, int) {
    if (++g_steps == g_killAt) {
        raise(SIGKILL);
    }
}

// Where the runs are made: in memory where the system shares a folder there (its syncs cost
// nothing, and every run syncs several times), else in the temporary folder.
std::string FolderInMemory() {
    struct statfs info {};
    return statfs("/dev/shm", &info) == 0 && info.f_type == TMPFS_MAGIC &&
                   access("/dev/shm", W_OK | X_OK) == 0
               ? "/dev/shm"
               : fs::temp_directory_path().string();
}

// A source folder, a destination where half the targets and one other file are there already,
// and the journals and the trash, all on one file system.
class KilledRunTest : public testing::Test {
protected:
    void SetUp() override {
        for (const std::string folder : {"src", "dest", "state", "data"}) {
            m_root.AddFolder(folder);
        }
        setenv("XDG_STATE_HOME", In("state").c_str(), 1);
        setenv("XDG_DATA_HOME", In("data").c_str(), 1);
        for (int i = 0; i < kRows; ++i) {
            m_sources.push_back("shot " + std::to_string(i) + ".png");
            m_targets.push_back("Game " + std::to_string(i) + " (USA).png");
            m_root.AddFile("src/" + m_sources.back(), "new " + std::to_string(i));
        }
        // Once the names no longer move: the rows are views of them.
        for (std::size_t i = 0; i < m_sources.size(); ++i) {
            m_rows.push_back({m_sources[i], m_targets[i]});
        }
        m_destBefore["Other.png"] = "not a target";
        for (int i = 0; i < kRows; i += 2) {
            m_destBefore[m_targets[static_cast<std::size_t>(i)]] = "old " + std::to_string(i);
        }
    }
    void TearDown() override { detail::TestHooks() = {}; }

    std::string In(const std::string& relative) const { return m_root / relative; }

    CopyRunRequest Request() const {
        return {.rows = m_rows,
                .sourceFolder = In("src"),
                .destFolder = In("dest"),
                .romFolders = {},
                .options = {}};
    }

    // The destination as before the run; no journal, an empty trash.
    void Reset() const {
        for (const std::string folder : {"dest", "state", "data"}) {
            fs::remove_all(In(folder));
            m_root.AddFolder(folder);
        }
        for (const auto& [name, content] : m_destBefore) {
            m_root.AddFile("dest/" + name, content);
        }
    }

    // Runs the copy, in a child process, killed after step `killAt` (0: never).
    void RunInChild(int killAt, bool named) const {
        if (named) {
            testing_support::HideProc();
            detail::TestHooks().namedTemporaryFiles = true;
        }
        detail::TestHooks().onStep = CountOrKill;
        g_killAt = killAt;
        RunCopy(Request());
    }

    // Runs the copy in a child process, killed after step `killAt`; gives its wait status once
    // the guard's helper has finished too.
    std::optional<int> RunKilledAt(int killAt, bool named) const {
        return testing_support::RunWithErrorsPiped([&] { RunInChild(killAt, named); });
    }

    // The names a kill must never leave: hidden temporary files in the destination, and
    // .trashinfo files whose file is not in the trash.
    std::vector<std::string> Litter() const {
        std::vector<std::string> litter;
        for (const std::string& name : NamesIn(In("dest"))) {
            if (name.starts_with(".tallowick-")) {
                litter.push_back("dest/" + name);
            }
        }
        const std::string trash = In("data/Trash");
        if (fs::exists(trash + "/info")) {
            for (const std::string& info : NamesIn(trash + "/info")) {
                const std::string file = info.substr(0, info.size() - 10); // less ".trashinfo"
                if (!fs::exists(fs::symlink_status(trash + "/files/" + file))) {
                    litter.push_back("Trash/info/" + info);
                }
            }
        }
        return litter;
    }

    // Kills a run after each of its steps in turn, kKills times over, and checks what each
    // leaves and what its undo gives back.
    void KillAfterEachStep(bool named) {
        Reset();
        const int steps = StepsOfAWholeRun(named);
        ASSERT_GT(steps, kRows) << "the run reported too few steps to be killed after";
        for (int kill = 0; kill < kKills; ++kill) {
            const int killAt = 1 + kill % steps;
            SCOPED_TRACE("killed after step " + std::to_string(killAt) + " of " +
                         std::to_string(steps));
            Reset();

            const std::optional<int> status = RunKilledAt(killAt, named);

            ASSERT_TRUE(testing_support::KilledBySigkill(status));
            EXPECT_EQ(Litter(), std::vector<std::string>{});
            const std::vector<std::string> journals = RunJournalPaths(RunsFolder());
            ASSERT_LE(journals.size(), 1U);
            if (!journals.empty()) {
                const UndoReport undo = UndoRun(journals.front());
                EXPECT_TRUE(undo.Complete())
                    << undo.problem.value_or(undo.leftAsIs.empty() ? "" : undo.leftAsIs.front());
            }
            ASSERT_EQ(EntriesIn(In("dest")), m_destBefore);
            EXPECT_EQ(Litter(), std::vector<std::string>{});
            if (fs::exists(In("data/Trash/files"))) {
                EXPECT_EQ(NamesIn(In("data/Trash/files")), std::vector<std::string>{});
                EXPECT_EQ(NamesIn(In("data/Trash/info")), std::vector<std::string>{});
            }
        }
    }

    // How many steps a run reports that is not killed, in a child process as the others.
    int StepsOfAWholeRun(bool named) const {
        const testing_support::ChildRun run =
            testing_support::RunInChild([] { return true; },
                                        [&] {
                                            RunInChild(0, named);
                                            return std::to_string(g_steps.load());
                                        });
        return run.finished ? std::stoi(run.text) : 0;
    }

    testing_support::TempDir m_root{FolderInMemory()};
    std::vector<std::string> m_sources;
    std::vector<std::string> m_targets;
    std::vector<CopyRow> m_rows;
    std::map<std::string, std::string> m_destBefore;
};

TEST_F(KilledRunTest, UnderHiddenNamesLeavesNothingAndUndoesExactly) {
    KillAfterEachStep(true);
}

TEST_F(KilledRunTest, WithUnnamedFilesLeavesNothingAndUndoesExactly) {
    KillAfterEachStep(false);
}

} // namespace
} // namespace tallowick
