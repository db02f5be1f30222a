// SPDX-License-Identifier: MIT
// The guard of hidden names on its own: at its end it removes the names still watched that name
// the file they were watched for, and leaves every other name alone.
#include "child_process.h"
#include "files/file_descriptor.h"
#include "files/hidden_name_guard.h"
#include "folder_contents.h"
#include "temp_dir.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>

#include <gtest/gtest.h>

namespace tallowick::detail {
namespace {

using testing_support::NamesIn;
using testing_support::TempDir;

FileIdentity IdentityOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return {info.st_dev, info.st_ino};
}

// The guard's end stands for the program's: what is still watched then is removed, but only a
// name that still names the file it was watched for.
TEST(HiddenNameGuardTest, RemovesOnlyTheWatchedFilesStillWatchedAtTheEnd) {
    const TempDir root;
    root.AddFile(".watched.tmp", "left by a copy");
    root.AddFile(".forgotten.tmp", "renamed meanwhile, in truth");
    root.AddFile(".taken.tmp", "another program's file");
    root.AddFile(".replaced.tmp", "put there after the watch");
    const FileIdentity replacedIdentity = IdentityOf(root / ".replaced.tmp");
    // Open, the file keeps its inode once unlinked, so that the new file cannot be given it.
    const FileDescriptor replacedKept(open((root / ".replaced.tmp").c_str(), O_RDONLY | O_CLOEXEC));
    const FileDescriptor folder(open(root.Path().c_str(), O_RDONLY | O_DIRECTORY));
    {
        HiddenNameGuard guard(folder.Get());
        ASSERT_TRUE(guard.Watch(".watched.tmp", IdentityOf(root / ".watched.tmp")));
        const auto forgotten = guard.Watch(".forgotten.tmp", IdentityOf(root / ".forgotten.tmp"));
        ASSERT_TRUE(forgotten);
        guard.Forget(*forgotten);
        // A name that another file had when it was to be linked: watched for the copy's file.
        ASSERT_TRUE(guard.Watch(".taken.tmp", IdentityOf(root / ".watched.tmp")));
        ASSERT_TRUE(guard.Watch(".replaced.tmp", replacedIdentity));
        ASSERT_EQ(unlink((root / ".replaced.tmp").c_str()), 0);
        root.AddFile(".replaced.tmp", "a new file");
        ASSERT_NE(IdentityOf(root / ".replaced.tmp"), replacedIdentity);
    }

    EXPECT_EQ(NamesIn(root.Path()),
              (std::vector<std::string>{".forgotten.tmp", ".replaced.tmp", ".taken.tmp"}));
}

// A file the guard makes is its own from its first moment: made exclusively, and, unless
// forgotten, removed at the end.
TEST(HiddenNameGuardTest, MakesFilesExclusivelyAndWatchesThemFromTheStart) {
    const TempDir root;
    root.AddFile(".taken.tmp", "another program's file");
    root.AddLink(".link.tmp", "elsewhere");
    const FileDescriptor folder(open(root.Path().c_str(), O_RDONLY | O_DIRECTORY));
    {
        HiddenNameGuard guard(folder.Get());
        EXPECT_EQ(std::get<int>(guard.Create(".taken.tmp")), EEXIST);
        EXPECT_EQ(std::get<int>(guard.Create(".link.tmp")), EEXIST);
        auto made = guard.Create(".made.tmp");
        ASSERT_TRUE(std::holds_alternative<HiddenNameGuard::Created>(made));
        const auto& created = std::get<HiddenNameGuard::Created>(made);
        ASSERT_TRUE(created.ticket);
        EXPECT_EQ(created.identity, IdentityOf(root / ".made.tmp"));
        ASSERT_EQ(write(created.file.Get(), "copy", 4), 4);
        EXPECT_EQ(testing_support::ReadFile(root / ".made.tmp"), "copy");
        auto kept = guard.Create(".kept.tmp");
        ASSERT_TRUE(std::holds_alternative<HiddenNameGuard::Created>(kept));
        guard.Forget(*std::get<HiddenNameGuard::Created>(kept).ticket);
    }

    EXPECT_EQ(NamesIn(root.Path()),
              (std::vector<std::string>{".kept.tmp", ".link.tmp", ".taken.tmp"}));
}

// Makes three .trashinfo files through a guard: one whose file comes, one whose file never
// does, and one whose name holds a copy for a moment when the guard ends. Gives the names the
// trash holds after the guard's end, files then .trashinfo files.
std::string TrashAfterTheEnd(const TempDir& root) {
    root.AddFolder("files");
    root.AddFolder("info");
    const FileDescriptor files(open((root / "files").c_str(), O_RDONLY | O_DIRECTORY));
    const FileDescriptor info(open((root / "info").c_str(), O_RDONLY | O_DIRECTORY));
    {
        HiddenNameGuard guard(files.Get(), info.Get());
        for (const char* name : {"came.png", "never.png", "copy.png"}) {
            if (!std::holds_alternative<HiddenNameGuard::Created>(
                    guard.CreateInfo(std::string(name) + ".trashinfo", "[Trash Info]\n"))) {
                return "no .trashinfo made";
            }
        }
        root.AddFile("files/came.png", "the replaced file");
        root.AddFile("files/copy.png", "the copy");
        if (!guard.Watch("copy.png", IdentityOf(root / "files/copy.png"))) {
            return "no name watched";
        }
    }
    std::string names;
    for (const std::string folder : {"files", "info"}) {
        for (const std::string& name : NamesIn(root / folder)) {
            names += folder + '/' + name + ' ';
        }
    }
    return names + testing_support::ReadFile(root / "info/came.png.trashinfo");
}

// A .trashinfo tells of a file in the trash: at the end it goes unless its file came, also when
// that file is one the guard itself removed at the end.
TEST(HiddenNameGuardTest, RemovesTheTrashInfoWhoseFileDidNotCome) {
    const TempDir root;

    EXPECT_EQ(TrashAfterTheEnd(root), "files/came.png info/came.png.trashinfo [Trash Info]\n");
}

// Where /proc cannot tell the path of a file without a name, the helper makes the .trashinfo
// files, and they go as they would. In a child process of a mount namespace of its own, whose
// /proc is an empty folder.
TEST(HiddenNameGuardTest, WithoutProcTheHelperMakesTheTrashInfo) {
    const TempDir root;

    const testing_support::ChildRun child = testing_support::RunInChild(
        testing_support::HideProc, [&] { return TrashAfterTheEnd(root); });

    if (!child.prepared) {
        GTEST_SKIP() << "cannot hide /proc in a mount namespace here (needs root)";
    }
    ASSERT_TRUE(child.finished);
    EXPECT_EQ(child.text, "files/came.png info/came.png.trashinfo [Trash Info]\n");
}

} // namespace
} // namespace tallowick::detail
