// SPDX-License-Identifier: MIT
// Copies that do not run to their end as planned: a source that changes in the middle of its
// copy, a source that reports no size, a copy given up at once, a process killed mid-copy. Each
// reaches the middle of the copy through the test hooks, at a known point, without timing races.
#include "child_process.h"
#include "copy/copy_test_hooks.h"
#include "copy/file_copy.h"
#include "copy_folders.h"
#include "files/file_descriptor.h"
#include "folder_contents.h"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tallowick {
namespace {

using testing_support::NamesIn;
using testing_support::ReadFile;

constexpr off_t kMiB = off_t{1} << 20;

// Sets the hooks for one test and puts them back after it.
class HookedCopyTest : public testing_support::CopyFolders {
protected:
    void TearDown() override { detail::TestHooks() = {}; }

    // A sparse source of 24 MiB: data in its first MiB and in its last 8, a hole between.
    void AddSparseSource(const std::string& name) const {
        const FileDescriptor file(open(Source(name).c_str(), O_WRONLY | O_CREAT, 0644));
        ASSERT_TRUE(file.IsOpen());
        const std::string head(static_cast<std::size_t>(kMiB), 'h');
        const std::string tail(static_cast<std::size_t>(8 * kMiB), 't');
        ASSERT_EQ(pwrite(file.Get(), head.data(), head.size(), 0), kMiB);
        ASSERT_EQ(pwrite(file.Get(), tail.data(), tail.size(), 16 * kMiB), 8 * kMiB);
        // Long ago, so that any later write gives another modification time.
        const struct timespec times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
        ASSERT_EQ(futimens(file.Get(), times), 0);
    }
};

std::atomic<int> g_stretches = 0;

struct ChangeCase {
    const char* label;
    void (*change)(int source);
};

void PrintTo(const ChangeCase& c, std::ostream* out) {
    *out << c.label;
}

class SourceChangeTest : public HookedCopyTest, public testing::WithParamInterface<ChangeCase> {};

// The copy must not pass for whole: the target keeps its old content, nothing else is left.
TEST_P(SourceChangeTest, FailsTheCopyAndKeepsTheTarget) {
    AddSparseSource("shot.png");
    AddTarget("old.png", "old");
    g_stretches = 0;
    detail::TestHooks().afterStretch = GetParam().change;

    const CopyOutcome outcome = CopyFileInto(Source("shot.png"), Dest(), "old.png");

    EXPECT_EQ(outcome.status, CopyStatus::Failed);
    EXPECT_EQ(outcome.reason, "the source changed while it was copied");
    EXPECT_EQ(ReadFile(Target("old.png")), "old");
    EXPECT_EQ(NamesIn(Dest()), std::vector<std::string>{"old.png"});
}

INSTANTIATE_TEST_SUITE_P(
    AfterTheFirstStretch, SourceChangeTest,
    testing::Values(
        // What another program truncating the file does; the rest of it reads as a hole.
        ChangeCase{"shrinks",
                   [](int source) {
                       if (g_stretches++ == 0) {
                           const std::string path = "/proc/self/fd/" + std::to_string(source);
                           ASSERT_EQ(truncate(path.c_str(), 300'000), 0);
                       }
                   }},
        ChangeCase{"grows",
                   [](int source) {
                       if (g_stretches++ == 0) {
                           const std::string path = "/proc/self/fd/" + std::to_string(source);
                           ASSERT_EQ(truncate(path.c_str(), 30 * kMiB), 0);
                       }
                   }},
        ChangeCase{"is rewritten in place",
                   [](int source) {
                       if (g_stretches++ == 0) {
                           const std::string path = "/proc/self/fd/" + std::to_string(source);
                           const FileDescriptor writer(open(path.c_str(), O_WRONLY));
                           ASSERT_EQ(pwrite(writer.Get(), "x", 1, 0), 1);
                       }
                   }},
        // What `rsync --inplace -t` does: the same size, and the old modification time put back.
        ChangeCase{"is rewritten in place keeping its time",
                   [](int source) {
                       if (g_stretches++ == 0) {
                           struct stat before {};
                           ASSERT_EQ(fstat(source, &before), 0);
                           const std::string path = "/proc/self/fd/" + std::to_string(source);
                           const FileDescriptor writer(open(path.c_str(), O_WRONLY));
                           ASSERT_EQ(pwrite(writer.Get(), "x", 1, 0), 1);
                           const struct timespec times[2] = {before.st_atim, before.st_mtim};
                           ASSERT_EQ(futimens(writer.Get(), times), 0);
                       }
                   }}),
    [](const auto& param) {
        std::string name = param.param.label;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// Files under /proc report size 0 and have content all the same.
TEST_F(HookedCopyTest, SourceThatReportsNoSizeIsReadToItsEnd) {
    struct stat info {};
    ASSERT_EQ(stat("/proc/version", &info), 0);
    ASSERT_EQ(info.st_size, 0) << "this kernel reports a size for /proc/version";

    const CopyOutcome outcome = CopyFileInto("/proc/version", Dest(), "version.txt");

    ASSERT_EQ(outcome.status, CopyStatus::Copied) << outcome.reason;
    const std::string copy = ReadFile(Target("version.txt"));
    EXPECT_FALSE(copy.empty());
    EXPECT_EQ(copy, ReadFile("/proc/version"));
}

std::atomic<bool> g_abandon = false;

// A copy given up in the middle leaves neither a part of itself nor a temporary file, whether
// the file system gives it an unnamed file or it writes under a hidden name.
TEST_F(HookedCopyTest, AbandonedCopyLeavesNothingBehind) {
    AddSparseSource("shot.png");
    AddTarget("old.png", "old");
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "hidden name" : "unnamed file");
        detail::TestHooks().namedTemporaryFiles = named;
        detail::TestHooks().afterStretch = [](int) { g_abandon = true; };
        g_abandon = false;
        FileCopier copier(m_root / "src", Dest(), {}, &g_abandon);

        const CopyOutcome outcome = copier.Copy("shot.png", "old.png");

        EXPECT_EQ(outcome.status, CopyStatus::Abandoned);
        EXPECT_EQ(outcome.reason, "the copy was stopped before it was finished");
        EXPECT_EQ(ReadFile(Target("old.png")), "old");
        EXPECT_EQ(NamesIn(Dest()), std::vector<std::string>{"old.png"});
    }
}

// The unnamed file has no name to leave behind, even when the process gets no chance to clean
// up. In a child process, killed at the end of the first stretch of the copy.
TEST_F(HookedCopyTest, KilledCopyLeavesNothingBehind) {
    const int unnamed = open(Dest().c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (unnamed < 0) {
        GTEST_SKIP() << "this file system has no unnamed files; a killed copy leaves its hidden "
                        "temporary file";
    }
    close(unnamed);
    AddSparseSource("shot.png");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        detail::TestHooks().afterStretch = [](int) { raise(SIGKILL); };
        CopyFileInto(Source("shot.png"), Dest(), "shot.png");
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "not killed mid-copy";
    EXPECT_TRUE(NamesIn(Dest()).empty()) << NamesIn(Dest()).front();
}

struct KillCase {
    const char* label;
    bool named;       ///< as on a file system without unnamed files
    const char* step; ///< the step of the copy (see CopyTestHooks::onStep) the kill follows
};

void PrintTo(const KillCase& c, std::ostream* out) {
    *out << c.label;
}

std::string g_killStep;

class KilledCopyTest : public HookedCopyTest, public testing::WithParamInterface<KillCase> {};

// Killed while a copy has a hidden name, the process cannot remove it; its guard does, and
// the target keeps its old content. In a child process whose standard error is a pipe: the
// guard keeps it open until it has cleaned up, so that the end of the pipe says it is done.
TEST_P(KilledCopyTest, LeavesNoHiddenFileAndTheTargetWhole) {
    AddSource("shot.png", std::string(100'000, 'n'));
    AddTarget("old.png", "old");
    const auto status = testing_support::RunWithErrorsPiped([&] {
        detail::TestHooks().namedTemporaryFiles = GetParam().named;
        g_killStep = GetParam().step;
        detail::TestHooks().onStep = [](std::string_view step, std::string_view, int) {
            if (step == g_killStep) {
                raise(SIGKILL);
            }
        };
        CopyFileInto(Source("shot.png"), Dest(), "old.png");
    });
    ASSERT_TRUE(status.has_value());

    ASSERT_TRUE(testing_support::KilledBySigkill(status)) << "not killed mid-copy";
    EXPECT_EQ(NamesIn(Dest()), std::vector<std::string>{"old.png"});
    EXPECT_EQ(ReadFile(Target("old.png")), "old");
}

INSTANTIATE_TEST_SUITE_P(
    AtEachStep, KilledCopyTest,
    testing::Values(KillCase{"unnamed_file_linked_under_a_hidden_name", false, "link"},
                    KillCase{"hidden_name_being_written", true, "written"},
                    KillCase{"hidden_name_being_synced", true, "fsync"},
                    KillCase{"hidden_name_closed_for_its_rename", true, "close"}),
    [](const auto& param) { return std::string(param.param.label); });

} // namespace
} // namespace tallowick
