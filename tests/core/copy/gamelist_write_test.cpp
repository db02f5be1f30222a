// SPDX-License-Identifier: MIT
// A gamelist the front end saves while a run edits it: the run never writes over that version.
// It reads it again and edits it again; saved at every try, it is left as the front end saved it
// and the run says why. What the run's journal could not note of the gamelist is said too.
#include "child_process.h"
#include "copy/copy_run.h"
#include "copy/copy_test_hooks.h"
#include "copy_folders.h"
#include "folder_contents.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>

#include <gtest/gtest.h>

namespace tallowick {
namespace {

using testing_support::ReadFile;

// What the front end does when the run is about to name the gamelist: saves its own version of
// it, with the user's rating, in place or by a rename over it, once or every time.
struct FrontEndSave {
    std::string gamelist; ///< its path
    bool byRename = false;
    int times = 0; ///< how many saves are left
    int saves = 0; ///< how many were made
};
FrontEndSave g_save;

void SaveTheUsersVersion(std::string_view name) {
    if (name != "gamelist.xml" || g_save.times == 0) {
        return;
    }
    --g_save.times;
    ++g_save.saves;
    // Touched this way, the file differs from what the run read in its size and time.
    const std::string text =
        "<gameList>\n\t<game>\n\t\t<path>./Alex Kidd.sms</path>\n\t\t<rating>" +
        std::to_string(g_save.saves) + "0</rating>\n\t</game>\n</gameList>\n";
    const std::string path = g_save.byRename ? g_save.gamelist + ".new" : g_save.gamelist;
    if (std::FILE* file = std::fopen(path.c_str(), "w")) {
        std::fputs(text.c_str(), file);
        std::fclose(file);
    }
    if (g_save.byRename) {
        std::rename(path.c_str(), g_save.gamelist.c_str());
    }
}

class GamelistWriteTest : public testing_support::CopyFolders {
protected:
    void SetUp() override {
        CopyFolders::SetUp();
        setenv("XDG_STATE_HOME", (m_root / "state").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
        AddSource("alex.png", "alex");
        m_root.AddFolder("dest/mastersystem");
        AddTarget(
            "mastersystem/gamelist.xml",
            "<gameList>\n\t<game>\n\t\t<path>./Alex Kidd.sms</path>\n\t</game>\n</gameList>\n");
        detail::TestHooks().beforeName = SaveTheUsersVersion;
    }
    void TearDown() override { detail::TestHooks().beforeName = nullptr; }

    CopyRunResult Run() const {
        const std::vector<CopyRow> rows = {
            {"alex.png", "Alex Kidd-image.png", "mastersystem/images"}};
        return RunCopy({.rows = rows,
                        .sourceFolder = m_root / "src",
                        .destFolder = Dest(),
                        .romFolders = {},
                        .options = {},
                        .gamelists = {{.folder = "mastersystem",
                                       .media = MediaType::Screenshot,
                                       .romNames = m_romNames}}});
    }

    std::vector<std::string_view> m_romNames = {"Alex Kidd.sms"};
};

TEST_F(GamelistWriteTest, AVersionSavedMeanwhileIsEditedAgainNeverWrittenOver) {
    for (const bool byRename : {false, true}) {
        SCOPED_TRACE(byRename ? "saved by a rename" : "saved in place");
        AddTarget(
            "mastersystem/gamelist.xml",
            "<gameList>\n\t<game>\n\t\t<path>./Alex Kidd.sms</path>\n\t</game>\n</gameList>\n");
        g_save = {Target("mastersystem/gamelist.xml"), byRename, 1, 0};

        const CopyRunResult run = Run();

        ASSERT_EQ(run.gamelists.size(), 1U);
        EXPECT_TRUE(run.gamelists[0].written) << run.gamelists[0].problem;
        EXPECT_EQ(ReadFile(Target("mastersystem/gamelist.xml")),
                  "<gameList>\n\t<game>\n\t\t<path>./Alex Kidd.sms</path>\n\t\t<rating>10</rating>"
                  "\n\t\t<image>./images/Alex Kidd-image.png</image>\n\t</game>\n</gameList>\n");
    }
}

TEST_F(GamelistWriteTest, AGamelistSavedAtEveryTryIsLeftAsTheFrontEndSavedIt) {
    g_save = {Target("mastersystem/gamelist.xml"), false, 100, 0};

    const CopyRunResult run = Run();

    ASSERT_EQ(run.gamelists.size(), 1U);
    EXPECT_FALSE(run.gamelists[0].written);
    EXPECT_NE(run.gamelists[0].problem.find("changed by another program"), std::string::npos)
        << run.gamelists[0].problem;
    const std::string last = std::to_string(g_save.saves) + "0</rating>";
    EXPECT_NE(ReadFile(Target("mastersystem/gamelist.xml")).find(last), std::string::npos)
        << ReadFile(Target("mastersystem/gamelist.xml"));
}

// A gamelist that is a link is the user's arrangement: the file it leads to is not edited through
// it, and the reason says so.
TEST_F(GamelistWriteTest, AGamelistThatIsALinkIsLeftAndSaidSo) {
    const std::string gamelist = Target("mastersystem/gamelist.xml");
    std::filesystem::rename(gamelist, m_root / "elsewhere.xml");
    std::filesystem::create_symlink(m_root / "elsewhere.xml", gamelist);
    const std::string before = ReadFile(m_root / "elsewhere.xml");

    const CopyRunResult run = Run();

    ASSERT_EQ(run.gamelists.size(), 1U);
    EXPECT_FALSE(run.gamelists[0].written);
    EXPECT_NE(run.gamelists[0].problem.find("is a symbolic link, which is not followed"),
              std::string::npos)
        << run.gamelists[0].problem;
    EXPECT_TRUE(std::filesystem::is_symlink(gamelist));
    EXPECT_EQ(ReadFile(m_root / "elsewhere.xml"), before);
}

// Once the gamelist's changes are journaled, the journal can grow no more: the run's note that
// the gamelist was written is lost, which the outcome says (its undo would say less of it).
void StopTheJournalGrowing(std::string_view name) {
    if (name != "gamelist.xml") {
        return;
    }
    std::uintmax_t journal = 0;
    const std::string runs = std::string(std::getenv("XDG_STATE_HOME")) + "/tallowick/runs";
    for (const auto& entry : std::filesystem::directory_iterator(runs)) {
        journal = std::max(journal, entry.file_size());
    }
    const rlimit limit{journal, journal};
    setrlimit(RLIMIT_FSIZE, &limit);
}

TEST_F(GamelistWriteTest, ANoteTheJournalCannotTakeIsSaid) {
    detail::TestHooks().beforeName = StopTheJournalGrowing;

    const testing_support::ChildRun child =
        testing_support::RunInChild([] { return std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR; },
                                    [&] {
                                        const CopyRunResult run = Run();
                                        return run.gamelists.size() != 1
                                                   ? std::string("no gamelist")
                                                   : std::to_string(run.gamelists[0].written) +
                                                         ' ' + run.gamelists[0].journalProblem;
                                    });

    ASSERT_TRUE(child.finished);
    EXPECT_EQ(child.text.substr(0, 2), "1 ") << child.text;
    EXPECT_NE(child.text.find("cannot note in the run's journal whether it was written"),
              std::string::npos)
        << child.text;
    EXPECT_NE(ReadFile(Target("mastersystem/gamelist.xml")).find("<image>"), std::string::npos);
}

} // namespace
} // namespace tallowick
