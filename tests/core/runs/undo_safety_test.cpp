// SPDX-License-Identifier: MIT
// An undo touches only what its run made: a journal is read as untrusted input, a file is moved
// or removed only while it is the very file the run recorded, and the keeping place is used only
// where it is a real folder of this user's.
#include "folder_contents.h"
#include "journaled_copy.h"
#include "runs/run_journal.h"
#include "runs/undo_run.h"
#include "tmpfs.h"

#include <fcntl.h>
#include <filesystem>
#include <functional>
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
using testing_support::ReadFile;

struct stat StatOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info;
}

// The fields of a journal record that say which file a copy is.
std::string IdentityFields(const struct stat& info) {
    return "\"device\":" + std::to_string(info.st_dev) +
           ",\"inode\":" + std::to_string(info.st_ino) +
           ",\"size\":" + std::to_string(info.st_size) + ",\"mtime\":[" +
           std::to_string(info.st_mtim.tv_sec) + "," + std::to_string(info.st_mtim.tv_nsec) + "]";
}

class UndoSafetyTest : public JournaledCopyTest {
protected:
    // A journal of a run into the destination, with `records` after its header, written as a
    // hostile hand would; gives its path.
    std::string WriteJournal(const std::vector<std::string>& records) const {
        const struct stat dest = StatOf(Dest());
        std::string text = "{\"dest\":\"" + Dest() +
                           "\",\"dest_device\":" + std::to_string(dest.st_dev) +
                           ",\"dest_inode\":" + std::to_string(dest.st_ino) +
                           ",\"roms\":[],\"run\":\"20990101-000000-000001\",\"source\":\"/s\","
                           "\"time\":1,\"version\":\"0\"}\n";
        for (const std::string& record : records) {
            text += record + "\n";
        }
        std::filesystem::create_directories(RunsFolder());
        const std::string path = RunsFolder() + "/20990101-000000-000001.jsonl";
        m_root.AddFile(std::filesystem::relative(path, m_root.Path()).string(), text);
        return path;
    }
};

// A record per way of leading the undo out of its places; each names a file outside the
// destination and the trash, which must stay where and as it is.
TEST_F(UndoSafetyTest, PathsInAJournalThatLeadElsewhereAreRefusedAndTouchNothing) {
    struct Case {
        const char* label;
        std::function<std::string(const std::string& victim)> record;
    };
    std::filesystem::create_directories(Trash("files"));
    std::filesystem::create_directories(Trash("info"));
    const std::string trashFiles = Trash("files");
    const std::vector<Case> cases = {
        {"copy_above_the_destination",
         [](const std::string& victim) {
             return "{\"copy\":\"../victim\",\"source\":\"x\"," + IdentityFields(StatOf(victim)) +
                    ",\"replaced\":\"nothing\"}";
         }},
        {"copy_by_an_absolute_path",
         [](const std::string& victim) {
             return "{\"copy\":\"" + victim + "\",\"source\":\"x\"," +
                    IdentityFields(StatOf(victim)) + ",\"replaced\":\"nothing\"}";
         }},
        {"kept_info_anywhere",
         [](const std::string& victim) {
             return "{\"copy\":\"x\",\"source\":\"x\",\"device\":1,\"inode\":1,\"size\":1,"
                    "\"mtime\":[1,1],\"replaced\":\"old file\",\"old_device\":1,\"old_inode\":1,"
                    "\"kept_at\":\"/none/x\",\"kept_info\":\"" +
                    victim + "\"}";
         }},
        {"kept_at_anywhere",
         [](const std::string& victim) {
             const struct stat info = StatOf(victim);
             return "{\"copy\":\"g.png\",\"source\":\"x\",\"device\":1,\"inode\":1,\"size\":1,"
                    "\"mtime\":[1,1],\"replaced\":\"old file\",\"old_device\":" +
                    std::to_string(info.st_dev) + ",\"old_inode\":" + std::to_string(info.st_ino) +
                    ",\"kept_at\":\"" + victim + "\",\"kept_info\":\"\"}";
         }},
        {"kept_at_out_of_the_trash_by_dot_dot",
         [trashFiles](const std::string& victim) {
             const struct stat info = StatOf(victim);
             return "{\"copy\":\"g.png\",\"source\":\"x\",\"device\":1,\"inode\":1,\"size\":1,"
                    "\"mtime\":[1,1],\"replaced\":\"old file\",\"old_device\":" +
                    std::to_string(info.st_dev) + ",\"old_inode\":" + std::to_string(info.st_ino) +
                    ",\"kept_at\":\"" + trashFiles + "/../../../../victim\",\"kept_info\":\"\"}";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string victim = m_root.AddFile("victim", "precious");
        const auto destBefore = EntriesIn(Dest());
        const std::string journal = WriteJournal({c.record(victim)});

        const UndoReport undo = UndoRun(journal);

        EXPECT_FALSE(undo.Complete());
        EXPECT_EQ(ReadFile(victim), "precious");
        EXPECT_EQ(EntriesIn(Dest()), destBefore);
        std::filesystem::remove(journal);
    }
}

// A trash file whose .trashinfo lies outside the trash's info folder: the record is refused
// whole, so neither the file nor the stranger's file named as its .trashinfo is touched.
TEST_F(UndoSafetyTest, AKeptFileWhoseInfoLiesElsewhereStaysInTheTrash) {
    AddSource("a.png", "new");
    AddTarget("g.png", "old");
    const std::string journal = Run({{"a.png", "g.png"}});
    const auto run = ReadRunJournal(journal);
    ASSERT_TRUE(run && run->copies.size() == 1);
    const std::string victim = m_root.AddFile("victim", "precious");
    std::string text = ReadFile(journal);
    const std::string info = "\"kept_info\":\"" + run->copies[0].keptInfo + "\"";
    ASSERT_NE(text.find(info), std::string::npos);
    text.replace(text.find(info), info.size(),
                 "\"kept_info\":\"" + Trash("info") + "/../../../../victim\"");
    m_root.AddFile(std::filesystem::relative(journal, m_root.Path()).string(), text);

    const UndoReport undo = UndoRun(journal);

    EXPECT_FALSE(undo.Complete());
    EXPECT_EQ(ReadFile(victim), "precious");
    EXPECT_EQ(ReadFile(Target("g.png")), "new");
    EXPECT_EQ(ReadFile(Trash("files/g.png")), "old");
}

// Emptied, the trash takes a stranger's file of the same name: the undo keeps the copy and leaves
// the stranger's file and its .trashinfo where they are.
TEST_F(UndoSafetyTest, AfterTheTrashIsEmptiedAStrangersFileOfTheSameNameStaysInTheTrash) {
    AddSource("a.png", "the copy");
    AddTarget("G.png", "replaced by the copy");
    const std::string journal = Run({{"a.png", "G.png"}});
    std::filesystem::remove_all(Trash("files"));
    std::filesystem::remove_all(Trash("info"));
    m_root.AddFolder("home/data/Trash/files");
    m_root.AddFolder("home/data/Trash/info");
    m_root.AddFile("home/data/Trash/files/G.png", "a stranger's");
    m_root.AddFile("home/data/Trash/info/G.png.trashinfo",
                   "[Trash Info]\nPath=/elsewhere/G.png\nDeletionDate=2024-01-01T00:00:00\n");

    const UndoReport undo = UndoRun(journal);

    EXPECT_FALSE(undo.Complete());
    EXPECT_EQ(undo.restored, 0U);
    EXPECT_EQ(ReadFile(Target("G.png")), "the copy");
    EXPECT_EQ(ReadFile(Trash("files/G.png")), "a stranger's");
    EXPECT_TRUE(std::filesystem::exists(Trash("info/G.png.trashinfo")));
}

// Written in place with its size and modification time put back, as rsync --inplace -t does: only
// the change time tells, and the undo keeps the edit.
TEST_F(UndoSafetyTest, ACopyEditedInPlaceWithItsSizeAndTimeKeptIsLeftAsItIs) {
    AddSource("a.png", "the copy");
    AddSource("b.png", "other copy");
    AddTarget("kept.png", "old file");
    const std::string journal = Run({{"a.png", "game.png"}, {"b.png", "kept.png"}});
    for (const std::string name : {"game.png", "kept.png"}) {
        const struct stat before = StatOf(Target(name));
        usleep(10'000); // the change time moves on by more than its granularity
        const int fd = open(Target(name).c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(pwrite(fd, "EDIT", 4, 0), 4);
        const struct timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
        ASSERT_EQ(futimens(fd, times), 0);
        close(fd);
        const struct stat after = StatOf(Target(name));
        ASSERT_EQ(after.st_size, before.st_size);
        ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    }

    const UndoReport undo = UndoRun(journal);

    EXPECT_FALSE(undo.Complete());
    EXPECT_EQ(undo.removed, 0U);
    EXPECT_EQ(ReadFile(Target("game.png")), "EDITcopy");
    EXPECT_EQ(ReadFile(Target("kept.png")), "EDITr copy");
    EXPECT_EQ(ReadFile(Trash("files/kept.png")), "old file");
}

// Lines that are no record (not JSON, a name in bad hex, a number that is no number) are named,
// the records around them are undone, and the run is not marked undone.
TEST_F(UndoSafetyTest, ARunWithDamagedLinesIsUndoneAroundThemAndNotMarkedUndone) {
    AddSource("a.png", "new a");
    AddSource("b.png", "new b");
    AddTarget("b.png", "old b");
    const auto before = EntriesIn(Dest());
    const std::string journal = Run({{"a.png", "a.png"}, {"b.png", "b.png"}});
    const std::string text = ReadFile(journal);
    const std::size_t second = text.find('\n', text.find('\n') + 1) + 1;
    m_root.AddFile(std::filesystem::relative(journal, m_root.Path()).string(),
                   text.substr(0, second) + "not json\n" +
                       "{\"copy\":{\"hex\":\"zz\"},\"source\":\"x\",\"device\":1,\"inode\":1,"
                       "\"size\":1,\"mtime\":[1,1],\"replaced\":\"nothing\"}\n" +
                       "{\"copy\":\"c.png\",\"source\":\"x\",\"device\":\"1\",\"inode\":1,"
                       "\"size\":1,\"mtime\":[1,1],\"replaced\":\"nothing\"}\n" +
                       text.substr(second));

    const UndoReport undo = UndoRun(journal);

    EXPECT_FALSE(undo.Complete());
    EXPECT_EQ(EntriesIn(Dest()), before);
    const auto run = ReadRunJournal(journal);
    ASSERT_TRUE(run);
    EXPECT_FALSE(run->undone);
}

// On a file system of its own, whose top takes no trash: the run's hidden folder, and nothing
// of it once the run is undone.
class HiddenFolderTest : public UndoSafetyTest {
protected:
    void SetUp() override {
        UndoSafetyTest::SetUp();
        m_other = std::make_unique<testing_support::Tmpfs>(m_root / "other", "8m");
        if (!m_other->IsMounted()) {
            GTEST_SKIP() << "cannot mount a tmpfs here";
        }
        m_dest = m_root.AddFolder("other/dest");
        m_root.AddFolder("other/elsewhere");
        m_root.AddFile("other/dest/game.png", "old");
        AddSource("a.png", "new");
    }
    std::string OtherTrash() const { return "other/.Trash-" + std::to_string(getuid()); }

    std::unique_ptr<testing_support::Tmpfs> m_other;
    std::string m_dest;
};

TEST_F(HiddenFolderTest, TheUndoTakesTheRunsHiddenFolderAway) {
    m_root.AddFile(OtherTrash(), "not a folder");
    const auto before = EntriesIn(m_dest);

    CopySummary summary;
    const std::string journal = Run({{"a.png", "game.png"}}, &summary, m_dest);
    ASSERT_EQ(summary.copied, 1U);
    ASSERT_TRUE(std::filesystem::is_directory(m_dest + "/.tallowick-replaced"));

    EXPECT_TRUE(UndoRun(journal).Complete());
    EXPECT_EQ(EntriesIn(m_dest), before);
}

// A link where the keeping place is looked for is never followed: the replaced file goes to a
// real folder of this user's or is not replaced at all, and nothing reaches the link's target.
TEST_F(HiddenFolderTest, LinksInTheKeepingPlaceAreNeverFollowed) {
    struct Case {
        const char* label;
        std::function<void()> arrange;
        bool copied; ///< the copy is made, its replaced file kept in the hidden folder
    };
    const std::string trash = OtherTrash();
    const std::vector<Case> cases = {
        {"hidden_folder_a_link",
         [&] {
             m_root.AddFile(trash, "not a folder");
             m_root.AddLink("other/dest/.tallowick-replaced", m_root / "other/elsewhere");
         },
         false},
        {"trash_files_a_link",
         [&] {
             mkdir((m_root / trash).c_str(), 0700);
             m_root.AddLink(trash + "/files", m_root / "other/elsewhere");
             mkdir((m_root / (trash + "/info")).c_str(), 0700);
         },
         true},
        {"trash_info_a_link",
         [&] {
             mkdir((m_root / trash).c_str(), 0700);
             mkdir((m_root / (trash + "/files")).c_str(), 0700);
             m_root.AddLink(trash + "/info", m_root / "other/elsewhere");
         },
         true},
        {"trash_open_to_others",
         [&] {
             mkdir((m_root / trash).c_str(), 0700);
             chmod((m_root / trash).c_str(), 0777);
         },
         true},
        {"shared_trash_a_link",
         [&] {
             mkdir((m_root / "other/elsewhere/shared").c_str(), 01777);
             m_root.AddLink("other/.Trash", m_root / "other/elsewhere/shared");
             m_root.AddFile(trash, "not a folder");
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const std::string part : {"other/.Trash", "other/elsewhere", "other/dest"}) {
            std::filesystem::remove_all(m_root / part);
        }
        std::filesystem::remove_all(m_root / trash);
        m_root.AddFolder("other/elsewhere");
        m_root.AddFolder("other/dest");
        m_root.AddFile("other/dest/game.png", "old");
        c.arrange();
        const auto elsewhere = EntriesIn(m_root / "other/elsewhere");

        CopySummary summary;
        const std::string journal = Run({{"a.png", "game.png"}}, &summary, m_dest);

        EXPECT_EQ(EntriesIn(m_root / "other/elsewhere"), elsewhere);
        EXPECT_EQ(summary.copied, c.copied ? 1U : 0U);
        EXPECT_EQ(ReadFile(m_dest + "/game.png"), c.copied ? "new" : "old");
        if (c.copied) {
            const auto run = ReadRunJournal(journal);
            ASSERT_TRUE(run && run->copies.size() == 1);
            EXPECT_EQ(run->copies[0].keptAt,
                      m_dest + "/.tallowick-replaced/" + run->header.id + "/game.png");
            EXPECT_TRUE(UndoRun(journal).Complete());
            EXPECT_EQ(ReadFile(m_dest + "/game.png"), "old");
        }
        for (const std::string& path : RunJournalPaths(RunsFolder())) {
            std::filesystem::remove(path);
        }
    }
}

} // namespace
} // namespace tallowick
