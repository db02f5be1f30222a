// SPDX-License-Identifier: MIT
// The keeping place of replaced files on its own, without a copy loop: a replaced file goes to
// the trash under a name of its own with its .trashinfo, and the undo of a journal that names it
// puts it back.
#include "folder_contents.h"
#include "runs/replaced_files.h"
#include "runs/run_journal.h"
#include "runs/undo_run.h"
#include "temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

namespace tallowick {
namespace {

using testing_support::NamesIn;
using testing_support::ReadFile;

FileIdentity IdentityOf(const std::string& path, struct stat& info) {
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return {info.st_dev, info.st_ino};
}

// A destination and a home on the same file system, so that the home's trash takes its files.
class ReplacedFilesTest : public testing::Test {
protected:
    void SetUp() override {
        m_root.AddFolder("dest");
        setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
    }

    std::string Dest(const std::string& name = {}) const {
        return name.empty() ? m_root / "dest" : m_root / ("dest/" + name);
    }
    std::string Trash(const std::string& part) const { return m_root / ("data/Trash/" + part); }

    KeepingPlace Place() const {
        auto place = FindKeepingPlace(Dest(), "run-1");
        if (auto* error = std::get_if<std::string>(&place)) {
            ADD_FAILURE() << *error;
            return {};
        }
        return std::get<KeepingPlace>(std::move(place));
    }

    testing_support::TempDir m_root;
};

TEST_F(ReplacedFilesTest, EachReplacedFileGetsANameOfItsOwnInTheTrash) {
    std::filesystem::create_directories(Trash("files"));
    m_root.AddFile("data/Trash/files/other.png", "another run's");
    ReplacedFiles keeper(Place());
    ASSERT_TRUE(keeper.Place().IsTrash()) << keeper.Place().whyNotTrash;
    ASSERT_EQ(keeper.OpenError(), 0);

    struct Case {
        std::string original;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {Dest("game.png"), "game.png"},
        {Dest("game.png"), "game.2.png"},   // reserved a moment ago in this run
        {Dest("other.png"), "other.2.png"}, // in the trash already
    };
    for (const Case& c : cases) {
        auto reserved = keeper.Reserve(c.original, 0);
        ASSERT_TRUE(std::holds_alternative<KeepingSlot>(reserved));
        const auto& slot = std::get<KeepingSlot>(reserved);
        EXPECT_EQ(slot.name, c.expected);
        EXPECT_EQ(slot.filePath, Trash("files/" + c.expected));
        EXPECT_EQ(slot.infoPath, Trash("info/" + c.expected + ".trashinfo"));
    }
}

// Two runs at once keep files of one name in the same trash (into two destinations on one file
// system, or a file manager trashing meanwhile): each gets a name of its own.
TEST_F(ReplacedFilesTest, TwoRunsAtOnceNeverReserveTheSameNameInOneTrash) {
    ReplacedFiles first(Place());
    ReplacedFiles second(Place());

    auto one = first.Reserve(Dest("G.png"), 0);
    auto other = second.Reserve(m_root / "elsewhere/G.png", 0);

    ASSERT_TRUE(std::holds_alternative<KeepingSlot>(one));
    ASSERT_TRUE(std::holds_alternative<KeepingSlot>(other));
    EXPECT_EQ(std::get<KeepingSlot>(one).name, "G.png");
    EXPECT_EQ(std::get<KeepingSlot>(other).name, "G.2.png");
}

TEST_F(ReplacedFilesTest, AReplacedFileGoesToTheTrashAndTheUndoPutsItBack) {
    const std::string target = Dest("caf\xe9 #1.png");
    m_root.AddFile("dest/caf\xe9 #1.png", "old");
    ReplacedFiles keeper(Place());
    auto reserved = keeper.Reserve(target, 0);
    ASSERT_TRUE(std::holds_alternative<KeepingSlot>(reserved));
    const auto slot = std::get<KeepingSlot>(reserved);

    // What a copy does with the file it replaces, before its own file takes the name.
    struct stat oldInfo {};
    const FileIdentity old = IdentityOf(target, oldInfo);
    ASSERT_EQ(std::rename(target.c_str(), slot.filePath.c_str()), 0);
    keeper.Kept(slot);
    m_root.AddFile("dest/caf\xe9 #1.png", "the copy");
    EXPECT_EQ(ReadFile(slot.filePath), "old");
    EXPECT_EQ(ReadFile(slot.infoPath), TrashInfoText(TrashInfoPath(target), 0));
    EXPECT_NE(ReadFile(slot.infoPath).find("caf%E9%20%231.png\n"), std::string::npos);

    RunHeader header;
    header.destFolder = Dest();
    header.sourceFolder = m_root.Path();
    auto started = RunJournal::Start(m_root / "runs", header);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<RunJournal>>(started));
    const auto& journal = std::get<std::unique_ptr<RunJournal>>(started);
    struct stat copyInfo {};
    CopyRecord record;
    record.target = "caf\xe9 #1.png";
    record.copy = IdentityOf(target, copyInfo);
    record.size = static_cast<std::uint64_t>(copyInfo.st_size);
    record.modified = copyInfo.st_mtim;
    record.replaced = TargetReplaced::OldFile;
    record.old = old;
    record.keptAt = slot.filePath;
    record.keptInfo = slot.infoPath;
    ASSERT_EQ(journal->Write(RunJournal::Lines(std::vector{record})), 0);

    const UndoReport undo = UndoRun(journal->Path());

    EXPECT_TRUE(undo.Complete()) << (undo.problem ? *undo.problem : undo.leftAsIs.front());
    EXPECT_EQ(undo.restored, 1U);
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_EQ(NamesIn(Dest()), std::vector<std::string>{"caf\xe9 #1.png"});
    EXPECT_TRUE(NamesIn(Trash("files")).empty());
    EXPECT_TRUE(NamesIn(Trash("info")).empty());
}

TEST(TrashInfoPathTest, EscapesEveryByteButTheUnreservedOnesAndTheSlash) {
    EXPECT_EQ(TrashInfoPath("/a-b_c.d~e/F9.png"), "/a-b_c.d~e/F9.png");
    EXPECT_EQ(TrashInfoPath("a b%#\n\xe9\xc3\xa9"), "a%20b%25%23%0A%E9%C3%A9");
}

} // namespace
} // namespace tallowick
