// SPDX-License-Identifier: MIT
// Journaled copy runs: every replaced file goes to the trash, and an undo brings the
// destination back as it was, byte for byte, also after a run or an undo cut short.
#include "child_process.h"
#include "copy/copy_run.h"
#include "copy/copy_test_hooks.h"
#include "folder_contents.h"
#include "journaled_copy.h"
#include "runs/run_journal.h"
#include "runs/undo_run.h"
#include "tmpfs.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace tallowick {
namespace {

using testing_support::EntriesIn;
using testing_support::JournaledCopyTest;
using testing_support::NamesIn;
using testing_support::NumberedRows;
using testing_support::ReadFile;

TEST_F(JournaledCopyTest, UndoOfARunOverTwoThousandTargetsGivesTheDestinationBackByteForByte) {
    const NumberedRows rows(m_root, 2'050, 2'000);
    const auto before = EntriesIn(Dest());

    CopySummary summary;
    const std::string journal = Run(rows.Rows(), &summary);
    ASSERT_EQ(summary.copied, 2'050U);
    EXPECT_EQ(summary.replacedExisting, 2'000U);
    // Every replaced file is in the trash, with what a file manager needs to put it back.
    EXPECT_EQ(ReadFile(Trash("files/game-7.png")), "old content 7");
    EXPECT_EQ(ReadFile(Trash("info/game-7.png.trashinfo")).substr(0, 13 + 6 + Target("").size()),
              "[Trash Info]\nPath=" + Target("game-7.png").substr(0, Target("").size() + 1));
    EXPECT_EQ(NamesIn(Trash("files")).size(), 2'000U);
    EXPECT_EQ(NamesIn(Trash("info")).size(), 2'000U);
    EXPECT_EQ(ReadFile(Target("game-7.png")), "new content 7");

    const UndoReport undo = UndoRun(journal);

    EXPECT_TRUE(undo.Complete()) << (undo.problem ? *undo.problem : undo.leftAsIs.front());
    EXPECT_EQ(undo.removed, 2'050U);
    EXPECT_EQ(undo.restored, 2'000U);
    EXPECT_EQ(EntriesIn(Dest()), before);
    EXPECT_TRUE(NamesIn(Trash("files")).empty());
    EXPECT_TRUE(NamesIn(Trash("info")).empty());
}

TEST_F(JournaledCopyTest, UndoKeepsAndReportsATargetChangedSinceTheRunAndASecondUndoIsANoOp) {
    const NumberedRows rows(m_root, 3, 2);
    const auto before = EntriesIn(Dest());
    const std::string journal = Run(rows.Rows());
    m_root.AddFile("dest/game-1.png", "edited by hand"); // replaces the copy: another file
    {
        // Touched in place: same file, another size.
        std::ofstream touched(Target("game-2.png"), std::ios::app);
        touched << "!";
    }

    const UndoReport first = UndoRun(journal);

    EXPECT_FALSE(first.Complete());
    ASSERT_EQ(first.leftAsIs.size(), 2U);
    EXPECT_EQ(first.leftAsIs[0].substr(0, 11), "game-2.png:");
    EXPECT_NE(first.leftAsIs[1].find("game-1.png: changed since the run"), std::string::npos);
    EXPECT_NE(first.leftAsIs[1].find(Trash("files/game-1.png")), std::string::npos);
    EXPECT_EQ(ReadFile(Target("game-0.png")), "old content 0");
    EXPECT_EQ(ReadFile(Target("game-1.png")), "edited by hand");
    EXPECT_EQ(ReadFile(Target("game-2.png")), "new content 2!");
    EXPECT_EQ(ReadFile(Trash("files/game-1.png")), "old content 1");

    // What is left is put right by hand; the next undo finds nothing more to do.
    std::filesystem::rename(Trash("files/game-1.png"), Target("game-1.png"));
    std::filesystem::remove(Target("game-2.png"));
    const UndoReport second = UndoRun(journal);
    EXPECT_TRUE(second.Complete());
    EXPECT_EQ(second.removed + second.restored, 0U);
    EXPECT_EQ(EntriesIn(Dest()), before);
    const UndoReport third = UndoRun(journal);
    EXPECT_TRUE(third.Complete());
    EXPECT_TRUE(third.wasUndone);
    EXPECT_EQ(third.removed + third.restored, 0U);
}

TEST_F(JournaledCopyTest, TwoRowsWithOneNewNameKeepOnlyTheFileThatWasThere) {
    AddSource("a.png", "first");
    AddSource("b.png", "second");
    AddTarget("game.png", "hand-picked art");
    const auto before = EntriesIn(Dest());

    const std::string journal = Run({{"a.png", "game.png"}, {"b.png", "game.png"}});

    EXPECT_EQ(ReadFile(Target("game.png")), "second");
    EXPECT_EQ(NamesIn(Trash("files")), std::vector<std::string>{"game.png"});
    EXPECT_EQ(ReadFile(Trash("files/game.png")), "hand-picked art");
    const auto run = ReadRunJournal(journal);
    ASSERT_TRUE(run);
    ASSERT_EQ(run->copies.size(), 2U);
    EXPECT_EQ(run->copies[0].replaced, TargetReplaced::OldFile);
    EXPECT_EQ(run->copies[1].replaced, TargetReplaced::EarlierCopy);

    EXPECT_TRUE(UndoRun(journal).Complete());
    EXPECT_EQ(EntriesIn(Dest()), before);
}

TEST_F(JournaledCopyTest, NamesThatAreNotUtf8ComeBackByteForByte) {
    const std::string odd = "caf\xe9 %1.png";
    const std::string quoted = "say \"h\xc3\xa9\"\\\x01\t.png";
    AddSource("a.png", "new");
    AddTarget(odd, "old");

    const std::string journal = Run({{"a.png", odd}, {"a.png", quoted}});

    const auto run = ReadRunJournal(journal);
    ASSERT_TRUE(run && run->copies.size() == 2);
    EXPECT_EQ(run->copies[0].target, odd);
    EXPECT_EQ(run->copies[1].target, quoted);
    EXPECT_EQ(run->copies[0].keptAt, Trash("files/" + odd));
    EXPECT_NE(ReadFile(Trash("info/" + odd + ".trashinfo")).find("/caf%E9%20%251.png\n"),
              std::string::npos);
    // A dry run says what the undo would do, and does nothing.
    const UndoReport preview = UndoRun(journal, true);
    EXPECT_EQ(preview.removed, 2U);
    EXPECT_EQ(preview.restored, 1U);
    EXPECT_EQ(ReadFile(Target(odd)), "new");
    EXPECT_TRUE(UndoRun(journal).Complete());
    EXPECT_EQ(ReadFile(Target(odd)), "old");
}

TEST_F(JournaledCopyTest, RunsBeyondTheLastFiftyArePrunedAndCannotBeUndone) {
    std::vector<std::string> journals;
    for (std::size_t i = 0; i < kRunsKept + 2; ++i) {
        // Content of its own, so that each run replaces the last one's copy.
        AddSource("a.png", "run " + std::to_string(i));
        journals.push_back(Run({{"a.png", "game.png"}}));
    }
    EXPECT_EQ(RunJournalPaths(RunsFolder()).size(), kRunsKept + 2);
    for (std::size_t i = 0; i < journals.size(); ++i) {
        const auto run = ReadRunJournal(journals[i]);
        ASSERT_TRUE(run);
        EXPECT_EQ(run->pruned, i < 2) << i;
    }
    const UndoReport pruned = UndoRun(journals[0]);
    ASSERT_TRUE(pruned.problem);
    EXPECT_NE(pruned.problem->find("pruned"), std::string::npos);
    EXPECT_TRUE(UndoRun(journals.back()).Complete());
}

// Killed at a seam of the run, in a child process whose standard error is a pipe (the guards
// keep it open until they have cleaned up); then undone.
struct KillSeam {
    const char* label;
    const char* step; ///< the copy step after which the child is killed
    int occurrence;   ///< at its n-th report
};

void PrintTo(const KillSeam& seam, std::ostream* out) {
    *out << seam.label;
}

std::string g_killStep;
int g_killCountdown = 0;

class KilledRunTest : public JournaledCopyTest, public testing::WithParamInterface<KillSeam> {};

TEST_P(KilledRunTest, UndoLosesNothingAndLeavesNothing) {
    // Two batches: 64 replacing copies, then 196 more and 40 new targets.
    const NumberedRows rows(m_root, 300, 260);
    const auto before = EntriesIn(Dest());
    const auto status = testing_support::RunWithErrorsPiped([&] {
        g_killStep = GetParam().step;
        g_killCountdown = GetParam().occurrence;
        detail::TestHooks().onStep = [](std::string_view step, std::string_view, int) {
            if (step == g_killStep && --g_killCountdown == 0) {
                raise(SIGKILL);
            }
        };
        Run(rows.Rows());
    });
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(testing_support::KilledBySigkill(status)) << "not killed mid-run";
    const auto journals = RunJournalPaths(RunsFolder());
    ASSERT_EQ(journals.size(), 1U);

    const UndoReport undo = UndoRun(journals.front());

    EXPECT_TRUE(undo.Complete()) << (undo.problem ? *undo.problem : undo.leftAsIs.front());
    EXPECT_EQ(EntriesIn(Dest()), before);
    EXPECT_TRUE(NamesIn(Trash("files")).empty());
    EXPECT_TRUE(NamesIn(Trash("info")).empty());
}

INSTANTIATE_TEST_SUITE_P(
    AtEachSeam, KilledRunTest,
    testing::Values(KillSeam{"batch_written_before_any_name", "syncfs", 1},
                    KillSeam{"copy_linked_into_the_trash_before_the_exchange", "link", 3},
                    KillSeam{"between_two_names_of_a_batch", "exchange", 100},
                    KillSeam{"after_a_new_target_is_named", "link", 265},
                    KillSeam{"after_the_first_batch_is_named", "sync folder", 1}),
    [](const auto& param) { return std::string(param.param.label); });

TEST_F(JournaledCopyTest, AnUndoCutShortIsFinishedByTheNext) {
    const NumberedRows rows(m_root, 40, 30);
    const auto before = EntriesIn(Dest());
    const std::string journal = Run(rows.Rows());
    // What an undo killed after its first exchange leaves: the copy in the trash.
    const auto run = ReadRunJournal(journal);
    ASSERT_TRUE(run);
    const CopyRecord& last = run->copies[29];
    ASSERT_EQ(renameat2(AT_FDCWD, last.keptAt.c_str(), AT_FDCWD, Target(last.target).c_str(),
                        RENAME_EXCHANGE),
              0);

    EXPECT_TRUE(UndoRun(journal).Complete());
    EXPECT_EQ(EntriesIn(Dest()), before);
    EXPECT_TRUE(NamesIn(Trash("files")).empty());
}

// Where renames take no flags, so that two names can be neither exchanged nor kept from being
// replaced (FAT through FUSE, some network file systems), each replaced file comes back by one
// rename over the copy, as the copy itself was named there, or where nothing is.
TEST_F(JournaledCopyTest, WhereRenamesTakeNoFlagsTheUndoPutsBackAllTheSame) {
    const NumberedRows rows(m_root, 40, 30);
    const auto before = EntriesIn(Dest());
    const std::string journal = Run(rows.Rows());
    std::filesystem::remove(Target("game-3.png")); // its replaced file comes back where none is
    detail::UndoHooks().renameFlagsRefused = true;

    const UndoReport undo = UndoRun(journal);

    EXPECT_TRUE(undo.Complete()) << (undo.problem ? *undo.problem : undo.leftAsIs.front());
    EXPECT_EQ(undo.removed, 39U);
    EXPECT_EQ(undo.restored, 30U);
    EXPECT_EQ(EntriesIn(Dest()), before);
    EXPECT_TRUE(NamesIn(Trash("files")).empty());
    EXPECT_TRUE(NamesIn(Trash("info")).empty());
}

// On another file system than the home folder, the trash is at the top of that file system;
// where none can be made there, the replaced files stay in a hidden folder of the destination.
TEST_F(JournaledCopyTest, AwayFromHomeTheTrashIsAtTheTopOfTheFileSystemElseAHiddenFolder) {
    const testing_support::Tmpfs other(m_root / "other", "8m");
    if (!other.IsMounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here";
    }
    const std::string dest = m_root.AddFolder("other/dest");
    m_root.AddFile("other/dest/game.png", "old");
    AddSource("a.png", "new");
    const std::string topTrash = m_root / ("other/.Trash-" + std::to_string(getuid()));

    const std::string first = Run({{"a.png", "game.png"}}, nullptr, dest);

    EXPECT_EQ(ReadFile(topTrash + "/files/game.png"), "old");
    EXPECT_NE(ReadFile(topTrash + "/info/game.png.trashinfo").find("\nPath=dest/game.png\n"),
              std::string::npos);
    EXPECT_TRUE(UndoRun(first).Complete());
    EXPECT_EQ(ReadFile(dest + "/game.png"), "old");

    std::filesystem::remove_all(topTrash);
    m_root.AddFile("other/.Trash-" + std::to_string(getuid()), "not a folder");
    CopySummary summary;
    const std::string second = Run({{"a.png", "game.png"}}, &summary, dest);
    ASSERT_EQ(summary.copied, 1U);
    const auto run = ReadRunJournal(second);
    ASSERT_TRUE(run && run->copies.size() == 1);
    EXPECT_EQ(run->copies[0].keptAt, dest + "/.tallowick-replaced/" + run->header.id + "/game.png");
    EXPECT_EQ(ReadFile(run->copies[0].keptAt), "old");
    EXPECT_TRUE(UndoRun(second).Complete());
    EXPECT_EQ(ReadFile(dest + "/game.png"), "old");
}

} // namespace
} // namespace tallowick
