// SPDX-License-Identifier: MIT
// The one call both front ends make for a copy run: the journal it starts holds the header the
// request gave and a record of each copy; a dry run keeps none; a journal that cannot be kept
// stops the run before anything is copied.
#include "child_process.h"
#include "copy/copy_run.h"
#include "copy_folders.h"
#include "files/file_descriptor.h"
#include "folder_contents.h"
#include "runs/undo_run.h"

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

namespace tallowick {
namespace {

using testing_support::EntriesIn;
using testing_support::NamesIn;
using testing_support::ReadFile;
using testing_support::RunInChild;

class CopyRunTest : public testing_support::CopyFolders {
protected:
    void SetUp() override {
        CopyFolders::SetUp();
        setenv("XDG_STATE_HOME", (m_root / "state").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
        AddSource("a.png", "new a");
        AddSource("b.png", "new b");
        AddTarget("game b.png", "old b");
    }

    CopyRunRequest Request(bool dryRun = false) const {
        return {.rows = m_rows,
                .sourceFolder = m_root / "src",
                .destFolder = Dest(),
                // A collection's pairs name a system's ROM folder once for each media type.
                .romFolders = {"roms one", "roms \xe9", "roms one"},
                .options = {.dryRun = dryRun}};
    }

    const std::vector<CopyRow> m_rows = {
        {"a.png", "game a.png"}, {"", "no match.png"}, {"b.png", "game b.png"}};
};

TEST_F(CopyRunTest, StartsTheJournalWithTheRequestsHeaderAndCopiesTheRows) {
    const CopyRunResult run = RunCopy(Request());

    ASSERT_FALSE(run.journalProblem) << *run.journalProblem;
    ASSERT_TRUE(run.journal);
    EXPECT_EQ(run.summary.copied, 2U);
    EXPECT_EQ(run.summary.skippedNoMatch, 1U);
    EXPECT_EQ(run.summary.replacedExisting, 1U);
    EXPECT_EQ(ReadFile(Target("game b.png")), "new b");
    EXPECT_EQ(RunJournalPaths(RunsFolder()), std::vector<std::string>{run.journal->Path()});
    const auto journal = ReadRunJournal(run.journal->Path());
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->header.version, TALLOWICK_VERSION);
    EXPECT_EQ(journal->header.sourceFolder, m_root / "src");
    EXPECT_EQ(journal->header.destFolder, Dest());
    EXPECT_EQ(journal->header.romFolders, (std::vector<std::string>{"roms one", "roms \xe9"}));
    ASSERT_EQ(journal->copies.size(), 2U);
    EXPECT_EQ(journal->copies[0].target, "game a.png");
    EXPECT_EQ(journal->copies[0].source, m_root / "src/a.png");
    EXPECT_EQ(journal->copies[1].replaced, TargetReplaced::OldFile);
    EXPECT_EQ(ReadFile(journal->copies[1].keptAt), "old b");
}

// Another run holds the destination: the run waits, says so once, and a request to stop ends
// the waiting with nothing copied and no journal.
TEST_F(CopyRunTest, ARunStoppedWhileItWaitsForTheDestinationCopiesNothing) {
    const auto before = testing_support::EntriesIn(Dest());
    const FileDescriptor held(open(Dest().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_EQ(flock(held.Get(), LOCK_EX), 0);
    std::atomic<bool> stop = false;
    int waits = 0;
    CopyControl control;
    control.cancelRequested = &stop;
    control.onWaiting = [&] {
        ++waits;
        stop = true;
    };

    const CopyRunResult run = RunCopy(Request(), control);

    EXPECT_EQ(waits, 1);
    EXPECT_TRUE(run.summary.cancelled);
    EXPECT_EQ(run.summary.rowsNotTried, m_rows.size());
    EXPECT_FALSE(run.journal);
    EXPECT_FALSE(run.journalProblem || run.lockProblem);
    EXPECT_EQ(testing_support::EntriesIn(Dest()), before);
    EXPECT_TRUE(RunJournalPaths(RunsFolder()).empty());
}

TEST_F(CopyRunTest, ADryRunKeepsNoJournalAndChangesNothing) {
    const auto before = testing_support::EntriesIn(Dest());

    const CopyRunResult run = RunCopy(Request(true));

    EXPECT_FALSE(run.journalProblem);
    EXPECT_FALSE(run.journal);
    EXPECT_EQ(run.summary.copied, 2U);
    EXPECT_TRUE(RunJournalPaths(RunsFolder()).empty());
    EXPECT_EQ(testing_support::EntriesIn(Dest()), before);
}

TEST_F(CopyRunTest, AJournalThatCannotBeKeptStopsTheRunBeforeAnyCopy) {
    m_root.AddFile("state", "a file where the journals' folder would be");
    const auto before = testing_support::EntriesIn(Dest());

    const CopyRunResult run = RunCopy(Request());

    ASSERT_TRUE(run.journalProblem);
    EXPECT_EQ(*run.journalProblem, "cannot write the run's journal in " + RunsFolder() +
                                       ": the folder cannot be made (Not a directory)");
    EXPECT_FALSE(run.journal);
    EXPECT_EQ(run.summary.rowsDone, 0U);
    EXPECT_EQ(testing_support::EntriesIn(Dest()), before);
}

// A run that copies nothing (every target kept, or no row with a match) leaves no journal, so
// that however many of them follow a run that copied, an undo without a run named takes that
// one back, and it is not pruned for them.
TEST_F(CopyRunTest, RunsThatCopyNothingLeaveNoJournalAndPruneNone) {
    const CopyRunResult copied = RunCopy(Request());
    ASSERT_TRUE(copied.journal);
    const std::string journal = copied.journal->Path();

    CopyRunRequest keepAll = Request();
    keepAll.options.keepExisting = true;
    CopyRunRequest noMatch = Request();
    const std::vector<CopyRow> unmatched = {{"", "no match.png"}};
    noMatch.rows = unmatched;
    for (std::size_t run = 0; run < kRunsKept + 1; ++run) {
        const CopyRunResult nothing = RunCopy(run % 2 == 0 ? keepAll : noMatch);
        EXPECT_EQ(nothing.summary.copied, 0U);
        EXPECT_FALSE(nothing.journal);
        EXPECT_FALSE(nothing.journalProblem);
    }

    EXPECT_EQ(RunJournalPaths(RunsFolder()), std::vector<std::string>{journal});
    const auto last = LastRunWithCopies(RunsFolder());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->path, journal);
    const auto contents = ReadRunJournal(journal);
    ASSERT_TRUE(contents);
    EXPECT_FALSE(contents->pruned);
    EXPECT_EQ(contents->copies.size(), 2U);
}

// A journal with a header alone (a run stopped before its first copy) is no run to undo.
// A process that may write no file at all cannot write the journal's header: the signal past
// the size limit does not end it, the run stops before any copy, and no empty journal is left
// behind. In a child process, which takes the limit.
TEST_F(CopyRunTest, AJournalWhoseHeaderCannotBeWrittenLeavesNoJournal) {
    const auto before = EntriesIn(Dest());

    const testing_support::ChildRun child = RunInChild(
        [] {
            const rlimit nothing{0, 0};
            return setrlimit(RLIMIT_FSIZE, &nothing) == 0;
        },
        [&] { return RunCopy(Request()).journalProblem.value_or("no problem"); });

    ASSERT_TRUE(child.prepared);
    ASSERT_TRUE(child.finished) << "the child process was ended by a signal";
    EXPECT_EQ(child.text, "cannot write the run's journal in " + RunsFolder() + ": File too large");
    EXPECT_TRUE(NamesIn(RunsFolder()).empty());
    EXPECT_EQ(EntriesIn(Dest()), before);
}

// The file size limit set, in a child process, where the journal ends once the first copy is
// named: the next records cannot be written.
bool g_limitSet = false;

void LimitFileSizeToTheJournal(const RowCopyReport&) {
    struct stat journal {};
    if (!std::exchange(g_limitSet, true) &&
        stat(RunJournalPaths(RunsFolder()).back().c_str(), &journal) == 0) {
        const rlimit limit{static_cast<rlim_t>(journal.st_size), RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
}

// A journal that cannot take the records of the next copies stops the run before any of them is
// named: every copy made is in the journal, and its undo takes the run back whole.
TEST_F(CopyRunTest, AJournalThatCannotBeWrittenStopsTheRunBeforeTheNextCopy) {
    constexpr std::size_t kRows = 300;
    std::vector<std::string> sources;
    std::vector<std::string> targets;
    for (std::size_t i = 0; i < kRows; ++i) {
        sources.push_back("shot " + std::to_string(i) + ".png");
        targets.push_back("game " + std::to_string(i) + ".png");
        AddSource(sources.back(), "new " + std::to_string(i));
        if (i % 2 == 0) {
            AddTarget(targets.back(), "old " + std::to_string(i));
        }
    }
    std::vector<CopyRow> copies;
    for (std::size_t i = 0; i < kRows; ++i) {
        copies.push_back({sources[i], targets[i]});
    }
    const auto before = EntriesIn(Dest());

    const testing_support::ChildRun child =
        RunInChild([] { return true; },
                   [&] {
                       CopyRunRequest request = Request();
                       request.rows = copies;
                       const CopyRunResult run =
                           RunCopy(request, {.onProgress = LimitFileSizeToTheJournal});
                       std::ostringstream text;
                       text << run.summary.copied << ' ' << run.summary.failures.size() << ' '
                            << run.summary.rowsNotTried << ' '
                            << (run.journal ? run.journal->Path() : "none") << '\n'
                            << run.summary.journalProblem.value_or("no problem");
                       return text.str();
                   });

    ASSERT_TRUE(child.finished) << "the child process was ended by a signal";
    std::istringstream text(child.text);
    std::size_t copied = 0;
    std::size_t failed = 0;
    std::size_t notTried = 0;
    std::string journal;
    std::string problem;
    text >> copied >> failed >> notTried >> journal;
    text.ignore();
    std::getline(text, problem);
    EXPECT_EQ(problem, "cannot write the run's journal in " + RunsFolder() + ": File too large");
    EXPECT_GT(copied, 0U);
    EXPECT_LT(copied, kRows);
    EXPECT_EQ(failed, 0U);
    EXPECT_EQ(copied + notTried, kRows);
    const auto contents = ReadRunJournal(journal);
    ASSERT_TRUE(contents);
    std::size_t named = 0;
    for (const CopyRecord& record : contents->copies) {
        named += ReadFile(Target(record.target)).starts_with("new ") ? 1 : 0;
    }
    EXPECT_EQ(named, copied);
    std::size_t newFiles = 0;
    for (const auto& [name, content] : EntriesIn(Dest())) {
        newFiles += content.starts_with("new ") ? 1 : 0;
    }
    EXPECT_EQ(newFiles, copied);

    const UndoReport undo = UndoRun(journal);

    EXPECT_TRUE(undo.Complete());
    EXPECT_EQ(undo.removed, copied);
    EXPECT_EQ(EntriesIn(Dest()), before);
}

TEST_F(CopyRunTest, TheLastRunWithCopiesPassesOverAJournalWithAHeaderAlone) {
    const CopyRunResult copied = RunCopy(Request());
    ASSERT_TRUE(copied.journal);
    RunHeader header;
    header.destFolder = Dest();
    auto started = RunJournal::Start(RunsFolder(), std::move(header));
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<RunJournal>>(started));

    EXPECT_EQ(RunJournalPaths(RunsFolder()).size(), 2U);
    const auto last = LastRunWithCopies(RunsFolder());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->path, copied.journal->Path());
}

} // namespace
} // namespace tallowick
