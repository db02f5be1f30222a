// SPDX-License-Identifier: MIT
// A file another program saves while it is replaced: whatever moment and way that program saves
// it, its version is never removed. It keeps the name, or, where a later save of it took the name
// meanwhile, it is set aside under a name that is said; the replacement says the file changed.
#include "files/checked_replace.h"
#include "files/file_descriptor.h"
#include "files/replace_test_hooks.h"
#include "folder_contents.h"
#include "temp_dir.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

namespace tallowick {
namespace {

using testing_support::NamesIn;
using testing_support::ReadFile;
using testing_support::TempDir;

constexpr std::string_view kOld = "<gameList>rating 5</gameList>\n";
constexpr std::string_view kOurs = "<gameList>rating 5, our picture</gameList>\n";
constexpr std::string_view kSameSize = "<gameList>rating 6</gameList>\n"; // kOld's size
constexpr std::string_view kTheirs = "<gameList>rating 6, played</gameList>\n";
constexpr std::string_view kNewest = "<gameList>rating 7, saved last</gameList>\n";

void WriteAll(int file, std::string_view text) {
    ASSERT_EQ(pwrite(file, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
}

void WriteFile(const std::string& path, std::string_view text) {
    const FileDescriptor file(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    WriteAll(file.Get(), text);
}

// The other program, in the folder of the file it saves. It holds the file open from before the
// replacement looks at it for the last time, as a program that read it and saves in place does.
struct OtherProgram {
    enum class Save {
        /// Same size, its modification time put back: only its change time tells, a tick later.
        InPlaceKeepingItsTime,
        InPlaceOnceExchanged,  ///< the write lands just after the names are exchanged
        InPlaceThenNameGone,   ///< ...and the name is removed, as a save by unlink and create
        InPlaceThenSavedAgain, ///< ...and a newer version is renamed over the name
    };
    std::string folder;
    Save save = Save::InPlaceKeepingItsTime;
    FileDescriptor opened;
};
OtherProgram g_other;

// What the file holds, or that there is none.
std::string ContentOf(const std::string& path) {
    return access(path.c_str(), F_OK) == 0 ? ReadFile(path) : "(no such file)";
}

std::string PathOf(std::string_view name) {
    return g_other.folder + '/' + std::string(name);
}

void BeforeExchange(std::string_view name) {
    g_other.opened = FileDescriptor(open(PathOf(name).c_str(), O_RDWR | O_CLOEXEC));
    if (g_other.save != OtherProgram::Save::InPlaceKeepingItsTime) {
        return;
    }
    struct stat before {};
    fstat(g_other.opened.Get(), &before);
    // File times move by the kernel's tick, at most 10 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    WriteAll(g_other.opened.Get(), kSameSize);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    futimens(g_other.opened.Get(), times);
}

void AfterExchange(std::string_view name) {
    WriteAll(g_other.opened.Get(), kTheirs);
    if (g_other.save == OtherProgram::Save::InPlaceThenNameGone) {
        unlink(PathOf(name).c_str());
    } else if (g_other.save == OtherProgram::Save::InPlaceThenSavedAgain) {
        WriteFile(PathOf("saved.tmp"), kNewest);
        rename(PathOf("saved.tmp").c_str(), PathOf(name).c_str());
    }
}

class CheckedReplaceTest : public testing::Test {
protected:
    void SetUp() override {
        m_root.AddFile("gamelist.xml", kOld);
        g_other.folder = m_root.Path();
        detail::ReplaceHooks() = {.beforeExchange = BeforeExchange, .afterExchange = AfterExchange};
    }
    void TearDown() override {
        detail::ReplaceHooks() = {};
        g_other.opened = FileDescriptor();
    }

    Replacement Replace(OtherProgram::Save save) {
        g_other.save = save;
        const FileDescriptor folder(open(m_root.Path().c_str(), O_RDONLY | O_DIRECTORY));
        const auto read = ReadFileAsIs(folder.Get(), "gamelist.xml", 1 << 20);
        EXPECT_TRUE(std::holds_alternative<FileAsRead>(read));
        detail::HiddenNameGuard guard(folder.Get());
        return ReplaceIfUnchanged(folder.Get(), "gamelist.xml", kOurs, std::get<FileAsRead>(read),
                                  guard);
    }

    TempDir m_root;
};

TEST_F(CheckedReplaceTest, AVersionSavedMeanwhileKeepsTheNameOrIsSetAsideNeverRemoved) {
    const struct {
        OtherProgram::Save save;
        std::string_view atTheName;
        bool setAside; ///< kTheirs under a hidden name, said
    } cases[] = {
        {OtherProgram::Save::InPlaceKeepingItsTime, kSameSize, false},
        {OtherProgram::Save::InPlaceOnceExchanged, kTheirs, false},
        {OtherProgram::Save::InPlaceThenNameGone, kTheirs, false},
        {OtherProgram::Save::InPlaceThenSavedAgain, kNewest, true},
    };
    for (const auto& [save, atTheName, setAside] : cases) {
        SCOPED_TRACE(static_cast<int>(save));
        TearDown();
        for (const std::string& name : NamesIn(m_root.Path())) {
            unlink((m_root / name).c_str());
        }
        SetUp();

        const Replacement replaced = Replace(save);

        EXPECT_EQ(replaced.error, kFileChanged);
        EXPECT_EQ(ContentOf(m_root / "gamelist.xml"), atTheName);
        std::vector<std::string> names = {"gamelist.xml"};
        if (setAside) {
            ASSERT_FALSE(replaced.setAside.empty());
            EXPECT_EQ(ContentOf(m_root / replaced.setAside), kTheirs);
            names.push_back(replaced.setAside);
        } else {
            EXPECT_EQ(replaced.setAside, "");
        }
        std::ranges::sort(names);
        EXPECT_EQ(NamesIn(m_root.Path()), names);
    }
}

} // namespace
} // namespace tallowick
