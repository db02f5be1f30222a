// SPDX-License-Identifier: MIT
// The copy loop writes the content of many copies, puts them on disk together and only then
// names them. What it guarantees on the way: no name before the content is synced, a stop in
// the middle leaves only whole, named copies, and a target made by someone else in the meantime
// is kept when asked to keep existing ones.
#include "child_process.h"
#include "copy/copy_rows.h"
#include "copy/copy_test_hooks.h"
#include "copy_folders.h"
#include "folder_contents.h"
#include "rows/result_row.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <sys/resource.h>
#include <thread>

#include <gtest/gtest.h>

namespace tallowick {
namespace {

using testing_support::NamesIn;
using testing_support::ReadFile;

// A step of a copy, as the seam reported it once it had run.
struct Step {
    std::string step;
    std::string name;
    int error = 0;

    bool Succeeded(std::string_view what) const { return step == what && error == 0; }
    // A copy given its name, not the hidden name it may have for a moment.
    bool Names() const {
        return error == 0 &&
               (step == "rename" || (step == "link" && !name.starts_with(".tallowick")));
    }
};

std::vector<Step> g_steps;
std::mutex g_stepsMutex; // "syncfs" comes from the thread that makes a batch durable

void RecordStep(std::string_view step, std::string_view name, int error) {
    const std::scoped_lock lock(g_stepsMutex);
    g_steps.push_back({std::string(step), std::string(name), error});
}

class CopyBatchTest : public testing_support::CopyFolders {
protected:
    void SetUp() override {
        CopyFolders::SetUp();
        g_steps.clear();
        for (int i = 0; i < 6; ++i) {
            const std::string name = "shot " + std::to_string(i) + ".png";
            AddSource(name, "content of " + name);
            m_rows.push_back({"Game " + std::to_string(i) + ".zip", name,
                              "Game " + std::to_string(i) + ".png", 1.5F});
        }
    }
    void TearDown() override { detail::TestHooks() = {}; }

    std::vector<ResultRow> m_rows;
};

// `count` rows that copy the fixture's six sources to as many new names.
std::vector<ResultRow> ManyRows(int count) {
    std::vector<ResultRow> rows;
    for (int i = 0; i < count; ++i) {
        rows.push_back({"R" + std::to_string(i) + ".zip", "shot " + std::to_string(i % 6) + ".png",
                        "R" + std::to_string(i) + ".png", 1.5F});
    }
    return rows;
}

// What the steps of a run show of its batches.
struct BatchShape {
    std::size_t syncs = 0;           ///< of the whole file system
    std::size_t largest = 0;         ///< copies named after one sync
    std::size_t beforeFirstName = 0; ///< copies written before the first was named
    bool namedOnlyWhenSynced = true; ///< every name after a sync that followed its content
};

BatchShape ShapeOf(const std::vector<Step>& steps) {
    BatchShape shape;
    std::map<std::string, std::size_t> writtenAt;
    std::vector<std::size_t> syncs;
    std::size_t written = 0;
    std::size_t namedSinceSync = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        if (step.Succeeded("written")) {
            writtenAt[step.name] = i;
            ++written;
        } else if (step.Succeeded("syncfs")) {
            syncs.push_back(i);
            namedSinceSync = 0;
        } else if (step.Names()) {
            if (shape.largest == 0) {
                shape.beforeFirstName = written;
            }
            shape.largest = std::max(shape.largest, ++namedSinceSync);
            const auto sync = std::find_if(syncs.begin(), syncs.end(), [&](std::size_t at) {
                return at > writtenAt[step.name];
            });
            shape.namedOnlyWhenSynced =
                shape.namedOnlyWhenSynced && writtenAt.contains(step.name) && sync != syncs.end();
        }
    }
    shape.syncs = syncs.size();
    return shape;
}

// For every copy: its content written, then a sync, then its name, and only then.
TEST_F(CopyBatchTest, NoCopyIsNamedBeforeItsContentIsSynced) {
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "hidden names" : "unnamed files");
        g_steps.clear();
        std::filesystem::remove_all(Dest());
        std::filesystem::create_directory(Dest());
        detail::TestHooks().namedTemporaryFiles = named;
        detail::TestHooks().onStep = RecordStep;

        const CopySummary summary = CopyRows(CopyRowsOf(m_rows), m_root / "src", Dest());

        ASSERT_EQ(summary.copied, m_rows.size());
        std::map<std::string, std::size_t> writtenAt;
        std::size_t lastSync = 0;
        bool syncedSince = false;
        std::size_t names = 0;
        for (std::size_t i = 0; i < g_steps.size(); ++i) {
            const Step& step = g_steps[i];
            if (step.Succeeded("written")) {
                writtenAt[step.name] = i;
            } else if (step.Succeeded("syncfs")) {
                lastSync = i;
                syncedSince = true;
            } else if (step.Names()) {
                ASSERT_TRUE(syncedSince && writtenAt.contains(step.name) &&
                            writtenAt[step.name] < lastSync)
                    << step.name << " named at step " << i << " before its content was synced";
                ++names;
            }
        }
        EXPECT_EQ(names, m_rows.size());
        EXPECT_EQ(std::count_if(g_steps.begin(), g_steps.end(),
                                [](const Step& step) { return step.step == "syncfs"; }),
                  1)
            << "one sync for the whole batch";
        EXPECT_EQ(NamesIn(Dest()).size(), m_rows.size());
    }
}

// More rows than a batch takes: a batch is made durable while the next is written, and every
// row is still reported once, in order, and named only after a sync that followed its content.
TEST_F(CopyBatchTest, BatchesOverlapAndStillNameInOrder) {
    const std::vector<ResultRow> rows = ManyRows(600);
    detail::TestHooks().onStep = RecordStep;
    std::vector<std::size_t> reported;
    const CopyControl control{[&](const RowCopyReport& report) { reported.push_back(report.row); },
                              nullptr};

    const CopySummary summary = CopyRows(CopyRowsOf(rows), m_root / "src", Dest(), {}, control);

    EXPECT_EQ(summary.copied, rows.size());
    ASSERT_EQ(reported.size(), rows.size());
    for (std::size_t i = 0; i < reported.size(); ++i) {
        ASSERT_EQ(reported[i], i);
    }
    const BatchShape shape = ShapeOf(g_steps);
    EXPECT_TRUE(shape.namedOnlyWhenSynced);
    EXPECT_GE(shape.syncs, 3U) << "600 copies take several batches";
    EXPECT_EQ(NamesIn(Dest()).size(), rows.size());
}

// Thousands of small copies share a handful of syncs of the file system, in batches that grow
// from a small first one, so that the first copy is named soon. A soft limit of open files far
// below the hard one, which would allow only small batches, is raised for the run and put back
// after it.
TEST_F(CopyBatchTest, ThousandsOfCopiesShareAFewSyncs) {
    constexpr rlim_t kSoftLimit = 256;
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_max < 8192) {
        GTEST_SKIP() << "the hard limit of open files is too low here: " << limit.rlim_max;
    }
    const std::vector<ResultRow> rows = ManyRows(3000);

    const testing_support::ChildRun child = testing_support::RunInChild(
        [&] {
            const rlimit lowered{kSoftLimit, limit.rlim_max};
            return setrlimit(RLIMIT_NOFILE, &lowered) == 0;
        },
        [&] {
            detail::TestHooks().onStep = RecordStep;
            const CopySummary summary = CopyRows(CopyRowsOf(rows), m_root / "src", Dest());
            const BatchShape shape = ShapeOf(g_steps);
            rlimit after{};
            getrlimit(RLIMIT_NOFILE, &after);
            std::ostringstream text;
            text << summary.copied << ' ' << shape.syncs << ' ' << shape.largest << ' '
                 << shape.beforeFirstName << ' ' << shape.namedOnlyWhenSynced << ' '
                 << after.rlim_cur;
            return text.str();
        });

    ASSERT_TRUE(child.prepared && child.finished);
    std::istringstream text(child.text);
    std::size_t copied = 0;
    BatchShape shape;
    rlim_t softLimitAfter = 0;
    text >> copied >> shape.syncs >> shape.largest >> shape.beforeFirstName >>
        shape.namedOnlyWhenSynced >> softLimitAfter;
    EXPECT_EQ(copied, rows.size());
    EXPECT_TRUE(shape.namedOnlyWhenSynced);
    EXPECT_LE(shape.syncs, 4U) << "batches of 64, 256 and 1024 copies, then the rest";
    EXPECT_GT(shape.largest, 1000U);
    EXPECT_LE(shape.beforeFirstName, 64U + 256U)
        << "the first batch is named once the second is written";
    EXPECT_EQ(softLimitAfter, kSoftLimit);
    EXPECT_EQ(NamesIn(Dest()).size(), rows.size());
}

std::mutex g_writeOutMutex;
std::vector<std::thread::id> g_writeOutThreads;

// A large copy goes to disk while it is still being written, started from a thread of its own:
// the thread that copies never waits for the disk's queue.
TEST_F(CopyBatchTest, LargeCopyIsWrittenOutByAnotherThread) {
    const std::string content(40 << 20, 'x');
    AddSource("disc.iso", content);
    const std::vector<ResultRow> rows = {{"Disc.zip", "disc.iso", "Disc.iso", 1.5F}};
    g_writeOutThreads.clear();
    detail::TestHooks().onStep = [](std::string_view step, std::string_view, int error) {
        if (step == "write out" && error == 0) {
            const std::scoped_lock lock(g_writeOutMutex);
            g_writeOutThreads.push_back(std::this_thread::get_id());
        }
    };

    const CopySummary summary = CopyRows(CopyRowsOf(rows), m_root / "src", Dest());

    ASSERT_EQ(summary.copied, 1U);
    EXPECT_EQ(ReadFile(Target("Disc.iso")), content);
    const std::scoped_lock lock(g_writeOutMutex);
    ASSERT_FALSE(g_writeOutThreads.empty()) << "no write-out was started";
    for (const std::thread::id thread : g_writeOutThreads) {
        EXPECT_NE(thread, std::this_thread::get_id());
    }
}

// The folder's entries go to disk after the names they hold, so that a power cut after the run
// loses none of them.
TEST_F(CopyBatchTest, FolderIsSyncedAfterTheCopiesAreNamed) {
    detail::TestHooks().onStep = RecordStep;

    const CopySummary summary = CopyRows(CopyRowsOf(m_rows), m_root / "src", Dest());

    ASSERT_EQ(summary.copied, m_rows.size());
    std::optional<std::size_t> lastName;
    std::optional<std::size_t> lastFolderSync;
    for (std::size_t i = 0; i < g_steps.size(); ++i) {
        if (g_steps[i].Names()) {
            lastName = i;
        } else if (g_steps[i].Succeeded("sync folder")) {
            lastFolderSync = i;
        }
    }
    ASSERT_TRUE(lastName);
    EXPECT_TRUE(lastFolderSync && *lastFolderSync > *lastName)
        << "the last name was given after the folder's last sync";
}

// Stopped while the copies get their names: those named stay whole, the others leave nothing.
TEST_F(CopyBatchTest, StopWhileNamingLeavesOnlyWholeNamedCopies) {
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "hidden names" : "unnamed files");
        std::filesystem::remove_all(Dest());
        std::filesystem::create_directory(Dest());
        detail::TestHooks().namedTemporaryFiles = named;
        std::atomic<bool> cancel = false;
        const CopyControl control{[&](const RowCopyReport& report) { cancel = report.row == 1; },
                                  &cancel};

        const CopySummary summary =
            CopyRows(CopyRowsOf(m_rows), m_root / "src", Dest(), {}, control);

        EXPECT_TRUE(summary.cancelled);
        EXPECT_EQ(summary.copied, 2U);
        EXPECT_EQ(NamesIn(Dest()), (std::vector<std::string>{"Game 0.png", "Game 1.png"}));
        EXPECT_EQ(ReadFile(Target("Game 1.png")), "content of shot 1.png");
    }
}

std::atomic<bool>* g_cancel = nullptr;

// Stopped while the copies are written: the copy in hand is the last, and it gets its name.
TEST_F(CopyBatchTest, StopWhileWritingNamesTheCopiesInHand) {
    std::atomic<bool> cancel = false;
    g_cancel = &cancel;
    detail::TestHooks().onStep = [](std::string_view step, std::string_view name, int) {
        if (step == "written" && name == "Game 2.png") {
            *g_cancel = true;
        }
    };
    const CopyControl control{{}, &cancel};

    const CopySummary summary = CopyRows(CopyRowsOf(m_rows), m_root / "src", Dest(), {}, control);

    EXPECT_TRUE(summary.cancelled);
    EXPECT_EQ(summary.rowsDone, 3U);
    EXPECT_EQ(NamesIn(Dest()),
              (std::vector<std::string>{"Game 0.png", "Game 1.png", "Game 2.png"}));
}

// Someone else makes the target between the check and the name: asked to keep existing files,
// the copy keeps theirs.
TEST_F(CopyBatchTest, TargetMadeMeanwhileIsKeptWhenAskedTo) {
    static std::string target;
    target = Target("Game 3.png");
    detail::TestHooks().beforeName = [](std::string_view name) {
        if (name == "Game 3.png") {
            std::ofstream(target) << "someone else's";
        }
    };

    const CopySummary summary =
        CopyRows(CopyRowsOf(m_rows), m_root / "src", Dest(), {.keepExisting = true});

    EXPECT_EQ(summary.copied, m_rows.size() - 1);
    EXPECT_EQ(summary.skippedExisting, 1U);
    EXPECT_EQ(ReadFile(target), "someone else's");
    EXPECT_EQ(NamesIn(Dest()).size(), m_rows.size());
}

} // namespace
} // namespace tallowick
