// SPDX-License-Identifier: MIT
// The guard of hidden names on its own: at its end it removes the names still watched that name
// the file they were watched for, and leaves every other name alone.
#include "files/file_descriptor.h"
#include "files/hidden_name_guard.h"
#include "folder_contents.h"
#include "temp_dir.h"

#include <fcntl.h>
#include <sys/stat.h>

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

} // namespace
} // namespace tallowick::detail
