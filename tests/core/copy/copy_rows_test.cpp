// SPDX-License-Identifier: MIT
#include "child_process.h"
#include "copy/copy_rows.h"
#include "copy/copy_test_hooks.h"
#include "copy_folders.h"
#include "folder_contents.h"
#include "listing/file_listing.h"
#include "matching/lookup_pass.h"
#include "rows/name_parts.h"
#include "temp_dir.h"
#include "tmpfs.h"

#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tallowick {
namespace {

using testing_support::EntriesIn;
using testing_support::NamesIn;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::Tmpfs;

namespace fs = std::filesystem;

ResultRow Row(std::string romName, std::string closestMatch, std::string newName) {
    return {std::move(romName), std::move(closestMatch), std::move(newName), 1.5F};
}

class CopyRowsTest : public testing_support::CopyFolders {
protected:
    void SetUp() override {
        CopyFolders::SetUp();
        for (const char* name : {"a.png", "b.png", "c.png"}) {
            AddSource(name, std::string("content of ") + name);
        }
    }
};

TEST_F(CopyRowsTest, CopiesMatchedRowsInOrderAndReportsEveryRow) {
    const std::vector<ResultRow> rows = {
        Row("A (USA).zip", "a.png", "A (USA).png"), Row("Lost.zip", "", ""),
        Row("B (USA).zip", "b.png", "B (USA).png"), Row("Edited.zip", "", "Edited.png")};
    std::vector<std::pair<std::size_t, CopyStatus>> reports;
    const CopyControl control{
        [&](const RowCopyReport& report) { reports.emplace_back(report.rowsDone, report.status); },
        nullptr};

    const CopySummary summary = CopyRows(CopyRowsOf(rows), m_root / "src", Dest(), {}, control);

    EXPECT_EQ(summary.rowsDone, 4U);
    EXPECT_EQ(summary.copied, 2U);
    EXPECT_EQ(summary.skippedNoMatch, 2U);
    EXPECT_TRUE(summary.failures.empty());
    EXPECT_FALSE(summary.cancelled);
    const std::vector<std::pair<std::size_t, CopyStatus>> expected = {
        {1, CopyStatus::Copied},
        {2, CopyStatus::SkippedNoMatch},
        {3, CopyStatus::Copied},
        {4, CopyStatus::SkippedNoMatch}};
    EXPECT_EQ(reports, expected);
    EXPECT_EQ(NamesIn(Dest()), (std::vector<std::string>{"A (USA).png", "B (USA).png"}));
    EXPECT_EQ(ReadFile(Target("B (USA).png")), "content of b.png");
    EXPECT_EQ(NamesIn(m_root / "src"), (std::vector<std::string>{"a.png", "b.png", "c.png"}));
}

TEST_F(CopyRowsTest, SourceRemovedAfterListingIsReportedAndTheLoopGoesOn) {
    const std::vector<ResultRow> rows = {Row("A.zip", "a.png", "A.png"),
                                         Row("B.zip", "b.png", "B.png"),
                                         Row("C.zip", "c.png", "C.png")};
    fs::remove(Source("b.png"));

    const CopySummary summary = CopyRows(CopyRowsOf(rows), m_root / "src", Dest());

    EXPECT_EQ(summary.copied, 2U);
    ASSERT_EQ(summary.failures.size(), 1U);
    const CopyFailure& failure = summary.failures[0];
    EXPECT_EQ(failure.row, 1U);
    EXPECT_EQ(failure.sourcePath, Source("b.png"));
    EXPECT_EQ(failure.targetPath, Target("B.png"));
    EXPECT_NE(failure.reason.find("No such file or directory"), std::string::npos)
        << failure.reason;
    EXPECT_EQ(NamesIn(Dest()), (std::vector<std::string>{"A.png", "C.png"}));
}

// The sources of the rows ahead are read into memory while a row is copied: a named pipe among
// them must not stall the loop there (no writer ever comes), and its row is refused as before.
// In a child process with an alarm, so that a stall fails the test instead of hanging it.
TEST_F(CopyRowsTest, NamedPipeAmongTheSourcesIsRefusedWithoutStallingTheLoop) {
    ASSERT_EQ(mkfifo(Source("pipe.png").c_str(), 0600), 0);
    const std::vector<ResultRow> rows = {Row("A.zip", "a.png", "A.png"),
                                         Row("P.zip", "pipe.png", "P.png"),
                                         Row("B.zip", "b.png", "B.png")};

    const testing_support::ChildRun run = testing_support::RunInChild(
        [] {
            alarm(10);
            return true;
        },
        [&] {
            const CopySummary summary = CopyRows(CopyRowsOf(rows), m_root / "src", Dest());
            return std::to_string(summary.copied) + " copied, " +
                   std::to_string(summary.failures.size()) + " failed";
        });

    ASSERT_TRUE(run.finished) << "the copy loop stalled on the pipe";
    EXPECT_EQ(run.text, "2 copied, 1 failed");
    EXPECT_EQ(NamesIn(Dest()), (std::vector<std::string>{"A.png", "B.png"}));
}

TEST_F(CopyRowsTest, LaterRowWithTheSameNewNameReplacesTheEarlierCopyWithAWarning) {
    const std::vector<ResultRow> rows = {Row("Game.zip", "a.png", "Game.png"),
                                         Row("Other.zip", "b.png", "Other.png"),
                                         Row("Game.7z", "c.png", "Game.png")};

    const CopySummary summary = CopyRows(CopyRowsOf(rows), m_root / "src", Dest());

    EXPECT_EQ(summary.copied, 3U);
    ASSERT_EQ(summary.replaced.size(), 1U);
    EXPECT_EQ(summary.replaced[0].targetPath, Target("Game.png"));
    EXPECT_EQ(summary.replaced[0].earlierRow, 0U);
    EXPECT_EQ(summary.replaced[0].laterRow, 2U);
    EXPECT_EQ(ReadFile(Target("Game.png")), "content of c.png");
}

TEST_F(CopyRowsTest, KeepExistingGivesTheSameCountsInADryRunAndARealRun) {
    AddTarget("A.png", "old");
    const std::vector<ResultRow> rows = {Row("A.zip", "a.png", "A.png"),
                                         Row("B.zip", "b.png", "B.png"),
                                         Row("B.7z", "c.png", "B.png")};

    const CopySummary dry =
        CopyRows(CopyRowsOf(rows), m_root / "src", Dest(), {.keepExisting = true, .dryRun = true});
    EXPECT_EQ(NamesIn(Dest()), std::vector<std::string>{"A.png"});
    const CopySummary real =
        CopyRows(CopyRowsOf(rows), m_root / "src", Dest(), {.keepExisting = true});

    for (const CopySummary* summary : {&dry, &real}) {
        EXPECT_EQ(summary->copied, 1U);
        EXPECT_EQ(summary->skippedExisting, 2U);
        EXPECT_TRUE(summary->replaced.empty());
    }
    EXPECT_EQ(ReadFile(Target("A.png")), "old");
    EXPECT_EQ(ReadFile(Target("B.png")), "content of b.png");
}

TEST_F(CopyRowsTest, CancelStopsBetweenRows) {
    const std::vector<ResultRow> rows = {Row("A.zip", "a.png", "A.png"),
                                         Row("B.zip", "b.png", "B.png"),
                                         Row("C.zip", "c.png", "C.png")};
    std::atomic<bool> cancel = false;
    const CopyControl control{[&](const RowCopyReport&) { cancel = true; }, &cancel};

    const CopySummary summary = CopyRows(CopyRowsOf(rows), m_root / "src", Dest(), {}, control);

    EXPECT_TRUE(summary.cancelled);
    EXPECT_EQ(summary.rowsDone, 1U);
    EXPECT_EQ(NamesIn(Dest()), std::vector<std::string>{"A.png"});
}

TEST_F(CopyRowsTest, RowsThatLeadOutOfTheirFoldersAreRefused) {
    m_root.AddFile("secret.png", "secret");
    const std::vector<ResultRow> rows = {Row("A.zip", "../secret.png", "A.png"),
                                         Row("B.zip", "b.png", "../B.png"),
                                         Row("C.zip", "c.png", "C.png")};

    const CopySummary summary = CopyRows(CopyRowsOf(rows), m_root / "src", Dest());

    EXPECT_EQ(summary.copied, 1U);
    EXPECT_EQ(summary.failures.size(), 2U);
    EXPECT_EQ(NamesIn(Dest()), std::vector<std::string>{"C.png"});
    EXPECT_EQ(NamesIn(m_root.Path()), (std::vector<std::string>{"dest", "secret.png", "src"}));
}

TEST_F(CopyRowsTest, MissingSourceFolderFailsEveryMatchedRow) {
    const std::vector<ResultRow> rows = {Row("A.zip", "a.png", "A.png"), Row("N.zip", "", ""),
                                         Row("B.zip", "b.png", "B.png")};
    for (const std::string& sourceFolder : {m_root / "missing", std::string()}) {
        SCOPED_TRACE(sourceFolder);
        const CopySummary summary = CopyRows(CopyRowsOf(rows), sourceFolder, Dest());
        EXPECT_EQ(summary.rowsDone, 3U);
        EXPECT_EQ(summary.failures.size(), 2U);
        EXPECT_EQ(summary.skippedNoMatch, 1U);
        EXPECT_FALSE(summary.destinationProblem);
    }
    EXPECT_TRUE(NamesIn(Dest()).empty());
}

// A source folder and a ROM folder whose names make the lookup pick targets that are files of
// the two folders themselves, once the destination is one of them.
class InputFilesTest : public testing::Test {
protected:
    void SetUp() override {
        m_root.AddFolder("shots");
        m_root.AddFolder("roms");
        m_root.AddFile("shots/Game (USA).png", "A\n");
        m_root.AddFile("shots/Game (USA) .png", "B\n");
        m_root.AddFile("shots/Zelda (USA).png", "Z\n");
        m_root.AddLink("shots/Link (USA).png", "Zelda (USA).png");
        m_root.AddFile("shots/Space Game (Europe).bin", "space shot");
        m_root.AddFile("shots/Unique Title.png", "U\n");
        m_root.AddFile("roms/Game (USA) .zip", "rom 1");
        m_root.AddFile("roms/Link (USA).zip", "rom 2");
        m_root.AddFile("roms/Space Game (USA).bin", "rom 3");
        m_root.AddFile("roms/Unique Title (USA).zip", "rom 4");
    }

    // Lists both folders, looks the names up and copies every row into `dest`, as the program
    // does.
    CopySummary LookUpAndCopyInto(const std::string& dest, bool ignoreBrackets) const {
        CFileListing sources;
        CFileListing roms;
        RelistFolder(sources, m_root / "shots/");
        RelistFolder(roms, m_root / "roms/");
        const std::vector<std::string> sourcePaths = PathsOf(sources);
        const std::vector<std::string> romPaths = PathsOf(roms);
        const std::vector<ResultRow> rows =
            LookUpNames(romPaths, sourcePaths, {.match = {.ignoreBrackets = ignoreBrackets}});
        const CopyOptions options{.sourceFiles = sourcePaths, .romFiles = romPaths};
        return CopyRows(CopyRowsOf(rows), m_root / "shots", dest, options);
    }

    TempDir m_root;
};

// Without the check, the exact match of "Game (USA) .zip" (its base name trimmed) is "Game
// (USA).png" and its new name "Game (USA) .png" another source file; the new name of "Link
// (USA).zip" is a link among the sources; "Space Game (USA).bin" gets a source with its own
// extension and name.
TEST_F(InputFilesTest, CopyIntoTheSourceOrRomFolderNeverReplacesOneOfTheirFiles) {
    struct Case {
        const char* folder;
        const char* refusal;
        std::vector<std::string> newFiles;
    };
    const Case cases[] = {
        {"shots", "one of the files to rename", {"Space Game (USA).bin", "Unique Title (USA).png"}},
        {"roms",
         "one of the ROM files",
         {"Game (USA) .png", "Link (USA).png", "Unique Title (USA).png"}},
    };
    for (const Case& c : cases) {
        for (const bool ignoreBrackets : {false, true}) {
            SCOPED_TRACE(std::string(c.folder) + (ignoreBrackets ? ", ignoring brackets" : ""));
            const auto shotsBefore = EntriesIn(m_root / "shots");
            const auto romsBefore = EntriesIn(m_root / "roms");

            const CopySummary summary = LookUpAndCopyInto(m_root / c.folder, ignoreBrackets);

            auto shotsAfter = EntriesIn(m_root / "shots");
            auto romsAfter = EntriesIn(m_root / "roms");
            auto& written = std::string_view(c.folder) == "shots" ? shotsAfter : romsAfter;
            for (const std::string& name : c.newFiles) {
                EXPECT_EQ(written.erase(name), 1U) << name << " is no input and is copied";
            }
            EXPECT_EQ(shotsAfter, shotsBefore);
            EXPECT_EQ(romsAfter, romsBefore);
            ASSERT_FALSE(summary.failures.empty());
            bool roleNamed = false;
            for (const CopyFailure& failure : summary.failures) {
                roleNamed |= failure.reason.find(c.refusal) != std::string::npos;
                EXPECT_TRUE(failure.reason.ends_with("it is only read") ||
                            failure.reason.ends_with("the source file itself"))
                    << failure.reason;
            }
            EXPECT_TRUE(roleNamed);
            for (const std::string& name : c.newFiles) {
                fs::remove(m_root / (std::string(c.folder) + "/" + name));
            }
        }
    }
}

std::string g_movedFolder;
std::string g_movedTo;
std::string g_linkTarget;

// The folder of the inputs is renamed while the job runs and a link to another folder takes
// its place, with files of the same names there: the files the job protects are still its own.
TEST_F(InputFilesTest, FolderSwappedForALinkDuringTheJobStillProtectsItsFiles) {
    m_root.AddFolder("elsewhere");
    m_root.AddFile("elsewhere/Game (USA) .png", "another file");
    g_movedFolder = m_root / "shots";
    g_movedTo = m_root / "shots, moved";
    g_linkTarget = m_root / "elsewhere";
    detail::TestHooks().afterStretch = [](int) {
        if (!g_movedFolder.empty()) {
            ASSERT_EQ(rename(g_movedFolder.c_str(), g_movedTo.c_str()), 0);
            ASSERT_EQ(symlink(g_linkTarget.c_str(), g_movedFolder.c_str()), 0);
            g_movedFolder.clear();
        }
    };
    const std::vector<std::string> sources = {m_root / "shots/Game (USA) .png",
                                              m_root / "shots/Game (USA).png",
                                              m_root / "shots/Unique Title.png"};
    // The first copy is new, so the inputs are looked at only for the second one.
    const std::vector<ResultRow> rows = {
        Row("Unique Title (USA).zip", "Unique Title.png", "Unique Title (USA).png"),
        Row("Game (USA) .zip", "Game (USA).png", "Game (USA) .png")};

    const CopySummary summary =
        CopyRows(CopyRowsOf(rows), m_root / "shots", m_root / "shots", {.sourceFiles = sources});

    detail::TestHooks() = {};
    ASSERT_EQ(summary.failures.size(), 1U);
    EXPECT_NE(summary.failures[0].reason.find("one of the files to rename"), std::string::npos)
        << summary.failures[0].reason;
    EXPECT_EQ(ReadFile(m_root / "shots, moved/Game (USA) .png"), "B\n");
    EXPECT_EQ(ReadFile(m_root / "shots, moved/Unique Title (USA).png"), "U\n");
    EXPECT_EQ(ReadFile(m_root / "elsewhere/Game (USA) .png"), "another file");
}

// A link among the files to rename shows another file's content: that file is read too.
TEST_F(CopyRowsTest, FileThatALinkAmongTheInputsPointsToIsNotReplaced) {
    AddTarget("Old.png", "what the link shows");
    m_root.AddLink("src/Linked.png", Target("Old.png"));
    const std::vector<std::string> sources = {Source("Linked.png"), Source("a.png")};
    const std::vector<ResultRow> rows = {Row("Old.zip", "a.png", "Old.png")};

    const CopySummary summary =
        CopyRows(CopyRowsOf(rows), m_root / "src", Dest(), {.sourceFiles = sources});

    ASSERT_EQ(summary.failures.size(), 1U);
    EXPECT_NE(summary.failures[0].reason.find("one of the files to rename"), std::string::npos);
    EXPECT_EQ(ReadFile(Target("Old.png")), "what the link shows");
}

TEST(DestinationProblemTest, FolderThatCannotTakeFilesStopsTheLoopOnce) {
    struct Case {
        const char* label;
        const char* reasonPart;
        std::size_t rowsDone;
    };
    const Case cases[] = {
        {"read-only", "Read-only file system", 1},
        {"full", "No space left on device", 2},
        {"removed", "the destination folder was removed", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TempDir root;
        root.AddFolder("src");
        std::vector<ResultRow> rows;
        for (const char* name : {"a", "b", "c", "d"}) {
            root.AddFile("src/" + std::string(name) + ".png", std::string(48 << 10, *name));
            rows.push_back(Row(std::string(name) + ".zip", std::string(name) + ".png",
                               std::string(name) + " (USA).png"));
        }
        const bool onSmallDisk = std::string_view(c.label) != "removed";
        const Tmpfs disk(onSmallDisk ? root / "dest" : root / "unused", "64k");
        if (!onSmallDisk) {
            root.AddFolder("dest");
        } else if (!disk.IsMounted()) {
            GTEST_SKIP() << "cannot mount a tmpfs here (needs root and mount rights)";
        }
        if (std::string_view(c.label) == "read-only") {
            ASSERT_TRUE(disk.MakeReadOnly());
        }
        CopyControl control;
        if (!onSmallDisk) {
            control.onProgress = [&](const RowCopyReport& report) {
                if (report.row == 0) {
                    fs::remove_all(root / "dest");
                }
            };
        }

        const CopySummary summary =
            CopyRows(CopyRowsOf(rows), root / "src", root / "dest", {}, control);

        EXPECT_EQ(summary.rowsDone, c.rowsDone);
        EXPECT_EQ(summary.rowsNotTried, rows.size() - c.rowsDone);
        ASSERT_EQ(summary.failures.size(), 1U);
        ASSERT_TRUE(summary.destinationProblem);
        EXPECT_NE(summary.destinationProblem->find(c.reasonPart), std::string::npos)
            << *summary.destinationProblem;
        EXPECT_FALSE(summary.cancelled);
    }
}

// What a copy loop run in a child process did. The child takes limits and rights that the test
// process must not keep.
struct ChildSummary {
    bool prepared = false;
    bool finished = false; ///< the loop ended and the child said what it did
    std::size_t copied = 0;
    std::size_t failed = 0;
    std::size_t notTried = 0;
    std::string firstFailure;
    std::string destinationProblem;
    std::string processProblem;
};

ChildSummary CopyRowsInChild(const std::function<bool()>& prepare,
                             const std::vector<ResultRow>& rows, const std::string& sourceFolder,
                             const std::string& destFolder, const CopyControl& control = {}) {
    const testing_support::ChildRun run = testing_support::RunInChild(prepare, [&] {
        const CopySummary summary =
            CopyRows(CopyRowsOf(rows), sourceFolder, destFolder, {}, control);
        std::ostringstream text;
        text << summary.copied << ' ' << summary.failures.size() << ' ' << summary.rowsNotTried
             << '\n'
             << (summary.failures.empty() ? "" : summary.failures[0].reason) << '\n'
             << summary.destinationProblem.value_or("") << '\n'
             << summary.processProblem.value_or("") << '\n';
        return text.str();
    });
    ChildSummary child;
    child.prepared = run.prepared;
    child.finished = run.finished;
    std::istringstream text(run.text);
    text >> child.copied >> child.failed >> child.notTried;
    text.ignore();
    std::getline(text, child.firstFailure);
    std::getline(text, child.destinationProblem);
    std::getline(text, child.processProblem);
    return child;
}

class CopyLimitsTest : public CopyRowsTest {
protected:
    // `count` rows, each copying a source of `size` bytes to a new name.
    std::vector<ResultRow> RowsOfNewFiles(std::size_t count, std::size_t size) const {
        std::vector<ResultRow> rows;
        for (std::size_t i = 0; i < count; ++i) {
            const std::string name = "shot " + std::to_string(i);
            AddSource(name + ".png", std::string(size, 's'));
            rows.push_back(Row(name + ".zip", name + ".png", name + " (USA).png"));
        }
        return rows;
    }
};

// Past the file size limit the system sends SIGXFSZ, which ends a process that does not ignore
// it without a word; the copy fails instead, and so would every copy after it.
TEST_F(CopyLimitsTest, FileOverTheSizeLimitFailsItsCopyAndStopsTheLoop) {
    const std::vector<ResultRow> rows = RowsOfNewFiles(3, 1 << 20);

    const ChildSummary child = CopyRowsInChild(
        [] {
            const rlimit limit{64 << 10, 64 << 10};
            return setrlimit(RLIMIT_FSIZE, &limit) == 0;
        },
        rows, m_root / "src", Dest());

    ASSERT_TRUE(child.prepared);
    ASSERT_TRUE(child.finished) << "the child process was ended by a signal";
    EXPECT_EQ(child.failed, 1U);
    EXPECT_EQ(child.notTried, 2U);
    EXPECT_NE(child.destinationProblem.find("File too large"), std::string::npos)
        << child.destinationProblem;
    EXPECT_TRUE(NamesIn(Dest()).empty());
}

// A folder whose permissions change in the middle of the job takes no more files: one message,
// not one per row. Root writes anyway, so the child gives up root.
TEST_F(CopyLimitsTest, FolderThatLosesItsWritePermissionStopsTheLoopOnce) {
    const std::vector<ResultRow> rows = RowsOfNewFiles(4, 100);
    ASSERT_EQ(chmod(m_root.Path().c_str(), 0755), 0);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(Dest().c_str(), 65534, 65534), 0);
    }
    static std::string dest;
    dest = Dest();
    CopyControl control;
    control.onProgress = [](const RowCopyReport& report) {
        if (report.row == 0) {
            chmod(dest.c_str(), 0555);
        }
    };

    const ChildSummary child =
        CopyRowsInChild(testing_support::GiveUpRoot, rows, m_root / "src", Dest(), control);

    if (!child.prepared) {
        GTEST_SKIP() << "cannot give up root in a child process here";
    }
    ASSERT_TRUE(child.finished);
    EXPECT_EQ(child.copied, 1U);
    EXPECT_EQ(child.failed, 1U);
    EXPECT_EQ(child.notTried, 2U);
    EXPECT_EQ(child.firstFailure, "cannot create the target: Permission denied");
    EXPECT_NE(child.destinationProblem.find("Permission denied"), std::string::npos);
}

// Gives the process a limit that leaves exactly `more` descriptors free: the lowest free numbers
// are the ones the system hands out, wherever the open ones lie (a test runner may leave a high
// one open).
bool LimitOpenFilesTo(std::size_t more) {
    int limit = 0;
    for (std::size_t freeOnes = 0; freeOnes < more; ++limit) {
        if (fcntl(limit, F_GETFD) < 0) {
            ++freeOnes;
        }
    }
    const rlimit limits{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    return setrlimit(RLIMIT_NOFILE, &limits) == 0;
}

// Out of descriptors, no copy of the job can succeed: one message, not one per row, and one
// that blames the process, whichever open failed (the folders' or a file's).
TEST_F(CopyLimitsTest, NoDescriptorLeftStopsTheLoopOnce) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers open descriptors of their own when they need them, and "
                    "report an error when they cannot";
#endif
    const std::vector<ResultRow> rows = RowsOfNewFiles(5, 100);
    static std::size_t descriptorsLeft = 0;
    // None for the job's folders; one or two, not enough for them; three, the last for them (the
    // destination, held for the whole run, and the source and destination of its group).
    for (const std::size_t left : {0, 1, 2, 3}) {
        SCOPED_TRACE(std::to_string(left) + " descriptors left");
        descriptorsLeft = left;

        const ChildSummary child = CopyRowsInChild([] { return LimitOpenFilesTo(descriptorsLeft); },
                                                   rows, m_root / "src", Dest());

        ASSERT_TRUE(child.prepared);
        ASSERT_TRUE(child.finished);
        EXPECT_EQ(child.failed, 1U);
        EXPECT_EQ(child.copied + child.failed + child.notTried, rows.size());
        EXPECT_GE(child.notTried, 3U);
        EXPECT_NE(child.processProblem.find("Too many open files"), std::string::npos)
            << child.processProblem;
        EXPECT_TRUE(child.destinationProblem.empty()) << child.destinationProblem;
    }
}

// The batch holds a descriptor per copy: it is sized from those still free, not from the limit
// alone, in a process that already has most of them open.
TEST_F(CopyLimitsTest, ProcessWithMostDescriptorsInUseCopiesEveryRow) {
    const std::vector<ResultRow> rows = RowsOfNewFiles(60, 100);

    const ChildSummary child = CopyRowsInChild(
        [] {
            for (int i = 0; i < 200; ++i) {
                if (open("/dev/null", O_RDONLY) < 0) {
                    return false;
                }
            }
            return LimitOpenFilesTo(40);
        },
        rows, m_root / "src", Dest());

    ASSERT_TRUE(child.prepared);
    ASSERT_TRUE(child.finished);
    EXPECT_EQ(child.failed, 0U) << child.firstFailure;
    EXPECT_EQ(child.copied, rows.size());
}

TEST_F(CopyRowsTest, CountsTheFilesThatWereThereBeforeAndAreReplaced) {
    AddTarget("A.png", "old");
    const std::vector<ResultRow> rows = {Row("A.zip", "a.png", "A.png"),
                                         Row("B.zip", "b.png", "B.png"),
                                         Row("B.7z", "c.png", "B.png")};

    for (const bool dryRun : {true, false}) {
        const CopySummary summary =
            CopyRows(CopyRowsOf(rows), m_root / "src", Dest(), {.dryRun = dryRun});
        EXPECT_EQ(summary.replacedExisting, 1U);
    }
    EXPECT_EQ(ReadFile(Target("A.png")), "content of a.png");
}

TEST(JoinPathTest, PutsExactlyOneSeparatorBetweenFolderAndName) {
    EXPECT_EQ(JoinPath("/data/shots", "a.png"), "/data/shots/a.png");
    EXPECT_EQ(JoinPath("/data/shots/", "a.png"), "/data/shots/a.png");
    EXPECT_EQ(JoinPath("/data/shots//", "a.png"), "/data/shots/a.png");
    EXPECT_EQ(JoinPath("/", "a.png"), "/a.png");
    EXPECT_EQ(JoinPath("shots", "\xff.png"), "shots/\xff.png");
}

} // namespace
} // namespace tallowick
