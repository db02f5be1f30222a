// SPDX-License-Identifier: MIT
// Copies that meet the limits of the machine: a full disk, a file size limit, a folder without
// write permission, a file too large for 32-bit offsets.
#include "child_process.h"
#include "copy/file_copy.h"
#include "files/file_descriptor.h"
#include "folder_contents.h"
#include "temp_dir.h"
#include "tmpfs.h"

#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <system_error>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tallowick {
namespace {

using testing_support::NamesIn;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::Tmpfs;

namespace fs = std::filesystem;

constexpr std::size_t kSourceSize = 1 << 20;

TEST(FullDiskTest, LeavesTheOldTargetAndNoTemporaryFile) {
    const TempDir root;
    const Tmpfs disk(root / "small disk", "64k");
    if (!disk.IsMounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root and mount rights); "
                        "FileSizeLimitTest covers the failed write instead";
    }
    root.AddFile("shot.png", std::string(kSourceSize, 'n'));
    root.AddFile("small disk/old.png", "old");

    const CopyOutcome outcome = CopyFileInto(root / "shot.png", root / "small disk", "old.png");

    EXPECT_EQ(outcome.status, CopyStatus::Failed);
    EXPECT_EQ(outcome.error, ENOSPC);
    EXPECT_NE(outcome.reason.find("No space left on device"), std::string::npos) << outcome.reason;
    EXPECT_EQ(ReadFile(root / "small disk/old.png"), "old");
    EXPECT_EQ(NamesIn(root / "small disk"), std::vector<std::string>{"old.png"});
}

// Between two file systems the kernel may not copy by itself; reads and writes take over, and
// holes stay holes.
TEST(OtherFileSystemTest, CopiesContentAndHoles) {
    const TempDir root;
    const Tmpfs disk(root / "other disk", "16m");
    if (!disk.IsMounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root and mount rights)";
    }
    std::string content(3 << 20, '\0');
    content.replace(0, 4, "head");
    content.replace(content.size() - 4, 4, "tail");
    {
        const FileDescriptor source(open((root / "holes.bin").c_str(), O_WRONLY | O_CREAT, 0644));
        ASSERT_TRUE(source.IsOpen());
        ASSERT_EQ(ftruncate(source.Get(), static_cast<off_t>(content.size())), 0);
        ASSERT_EQ(pwrite(source.Get(), "head", 4, 0), 4);
        ASSERT_EQ(pwrite(source.Get(), "tail", 4, static_cast<off_t>(content.size() - 4)), 4);
    }
    root.AddFile("dense.bin", std::string(5 << 20, 'd'));

    const CopyOutcome holes = CopyFileInto(root / "holes.bin", root / "other disk", "holes.bin");
    const CopyOutcome dense = CopyFileInto(root / "dense.bin", root / "other disk", "dense.bin");

    ASSERT_EQ(holes.status, CopyStatus::Copied) << holes.reason;
    ASSERT_EQ(dense.status, CopyStatus::Copied) << dense.reason;
    EXPECT_EQ(ReadFile(root / "other disk/holes.bin"), content);
    EXPECT_EQ(ReadFile(root / "other disk/dense.bin"), std::string(5 << 20, 'd'));
}

// What a copy made in a child process gave. The child can take limits and rights that the
// test process must not keep.
struct ChildCopy {
    bool ran = false; ///< false when the child could not take its limits or rights
    bool failed = false;
    std::string reason;
};

ChildCopy CopyInChildProcess(const std::function<bool()>& prepare,
                             const std::function<CopyOutcome()>& copy) {
    const testing_support::ChildRun run = testing_support::RunInChild(prepare, [&] {
        const CopyOutcome outcome = copy();
        return (outcome.status == CopyStatus::Failed ? "F" : "C") + outcome.reason;
    });
    EXPECT_TRUE(!run.prepared || run.finished) << "the child process did not end normally";
    if (!run.finished || run.text.empty()) {
        return {run.prepared, false, {}};
    }
    return {true, run.text.front() == 'F', run.text.substr(1)};
}

// A file size limit makes every write past 64 KiB fail the way a full disk does, as any user.
TEST(FileSizeLimitTest, LeavesTheOldTargetAndNoTemporaryFile) {
    const TempDir root;
    root.AddFile("shot.png", std::string(kSourceSize, 'n'));
    root.AddFile("old.png", "old");

    const ChildCopy child = CopyInChildProcess(
        [] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{64 << 10, 64 << 10};
            return setrlimit(RLIMIT_FSIZE, &limit) == 0;
        },
        [&] { return CopyFileInto(root / "shot.png", root.Path(), "old.png"); });

    ASSERT_TRUE(child.ran);
    EXPECT_TRUE(child.failed) << "the copy did not fail: " << child.reason;
    EXPECT_NE(child.reason.find("File too large"), std::string::npos) << child.reason;
    EXPECT_EQ(ReadFile(root / "old.png"), "old");
    EXPECT_EQ(NamesIn(root.Path()), (std::vector<std::string>{"old.png", "shot.png"}));
}

// Makes every call that changes a file's permission bits fail with `error`, as on a file system
// that has none (some FUSE file systems); for this process only, and for good.
bool PermissionChangesFailWith(int error) {
    const auto fails = static_cast<std::uint32_t>(SECCOMP_RET_ERRNO | (error & SECCOMP_RET_DATA));
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fchmod, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fchmodat, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, fails),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

struct PermissionCase {
    int error;
    bool copied; ///< a file system without permission bits takes the copy without them
};

// A file system that has no permission bits to set takes copies all the same; one that refuses
// to set them fails the copy, which would be less than the source allows.
TEST(PermissionBitsTest, AreLeftAsTheyAreWhereTheFileSystemHasNone) {
    const PermissionCase cases[] = {{ENOSYS, true}, {EOPNOTSUPP, true}, {EPERM, false}};
    for (const PermissionCase& c : cases) {
        SCOPED_TRACE(std::generic_category().message(c.error));
        const TempDir root;
        root.AddFile("shot.png", "new");
        root.AddFile("old.png", "old");
        static int error = 0;
        error = c.error;

        const ChildCopy child = CopyInChildProcess(
            [] { return PermissionChangesFailWith(error); },
            [&] { return CopyFileInto(root / "shot.png", root.Path(), "old.png"); });

        ASSERT_TRUE(child.ran) << "cannot filter the calls of a child process here";
        EXPECT_EQ(child.failed, !c.copied) << child.reason;
        EXPECT_EQ(ReadFile(root / "old.png"), c.copied ? "new" : "old");
        if (!c.copied) {
            EXPECT_EQ(child.reason, "cannot set the copy's permissions: " +
                                        std::generic_category().message(c.error));
        }
        EXPECT_EQ(NamesIn(root.Path()), (std::vector<std::string>{"old.png", "shot.png"}));
    }
}

// Root writes into any folder, so the child gives up root first.
TEST(ReadOnlyFolderTest, CopyFailsWithTheSystemsReasonAndLeavesTheFolderAlone) {
    const TempDir root;
    root.AddFile("shot.png", "new");
    root.AddFolder("dest");
    root.AddFile("dest/old.png", "old");
    ASSERT_EQ(chmod((root / "dest").c_str(), 0555), 0);
    ASSERT_EQ(chmod(root.Path().c_str(), 0755), 0); // lets the child reach the folders

    const ChildCopy child = CopyInChildProcess(testing_support::GiveUpRoot, [&] {
        return CopyFileInto(root / "shot.png", root / "dest", "old.png");
    });
    chmod((root / "dest").c_str(), 0755);

    if (!child.ran) {
        GTEST_SKIP() << "cannot give up root in a child process here";
    }
    EXPECT_TRUE(child.failed) << "the copy did not fail";
    EXPECT_NE(child.reason.find("Permission denied"), std::string::npos) << child.reason;
    EXPECT_EQ(ReadFile(root / "dest/old.png"), "old");
    EXPECT_EQ(NamesIn(root / "dest"), std::vector<std::string>{"old.png"});
}

std::string ReadAt(int fd, off_t offset, std::size_t size) {
    std::string bytes(size, '\0');
    const ssize_t got = pread(fd, bytes.data(), size, offset);
    bytes.resize(static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    return bytes;
}

TEST(LargeFileTest, SparseFileOver4GiBCopies) {
    const TempDir root;
    constexpr off_t kSize = (off_t{9} << 29) + 12345; // 4.5 GiB and a bit
    // Where holes are not kept, the copy takes the whole size on disk.
    struct statvfs disk {};
    ASSERT_EQ(statvfs(root.Path().c_str(), &disk), 0);
    const auto freeBytes = static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize;
    if (freeBytes < (10ULL << 30)) {
        GTEST_SKIP() << "less than 10 GiB free in " << root.Path();
    }
    struct Sample {
        off_t offset;
        std::string bytes;
    };
    const Sample written[] = {
        {0, "head"}, {(off_t{1} << 32) - 3, "across 4 GiB"}, {kSize - 4, "tail"}};
    {
        const FileDescriptor source(open((root / "big.bin").c_str(), O_WRONLY | O_CREAT, 0644));
        ASSERT_TRUE(source.IsOpen());
        ASSERT_EQ(ftruncate(source.Get(), kSize), 0);
        for (const Sample& sample : written) {
            ASSERT_EQ(pwrite(source.Get(), sample.bytes.data(), sample.bytes.size(), sample.offset),
                      static_cast<ssize_t>(sample.bytes.size()));
        }
    }

    const CopyOutcome outcome = CopyFileInto(root / "big.bin", root.Path(), "big copy.bin");

    ASSERT_EQ(outcome.status, CopyStatus::Copied) << outcome.reason;
    EXPECT_EQ(fs::file_size(root / "big copy.bin"), static_cast<std::uintmax_t>(kSize));
    const FileDescriptor copy(open((root / "big copy.bin").c_str(), O_RDONLY));
    ASSERT_TRUE(copy.IsOpen());
    for (const Sample& sample : written) {
        EXPECT_EQ(ReadAt(copy.Get(), sample.offset, sample.bytes.size()), sample.bytes);
    }
    EXPECT_EQ(ReadAt(copy.Get(), off_t{1} << 31, 8), std::string(8, '\0'));
    EXPECT_EQ(ReadAt(copy.Get(), kSize, 8), "");
}

} // namespace
} // namespace tallowick
