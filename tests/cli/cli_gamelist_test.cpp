// SPDX-License-Identifier: MIT
// tallowick-cli --layout batocera and the system's gamelist.xml: updated in the ROMs folder it
// lives in, edited without touching what the user had, bounded on any file, written as
// well-formed XML whatever the names, and taken back exactly by --undo in any order.
#include "cli/cli_app.h"
#include "cli_run.h"
#include "folder_contents.h"
#include "temp_dir.h"
#include "tiny_pictures.h"

#include <cstdlib>
#include <expat.h>
#include <memory>

#include <gtest/gtest.h>

namespace tallowick::cli {
namespace {

using testing_support::NamesIn;
using testing_support::ReadFile;
using testing_support::TempDir;

// Whether `text` is well-formed XML, as Expat reads it without the program's bounds and checks
// (the program's scan reads with Expat too: a quirk of Expat's own would pass both).
bool IsWellFormedXml(const std::string& text) {
    const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
        XML_ParserCreate(nullptr), &XML_ParserFree);
    return XML_Parse(parser.get(), text.data(), static_cast<int>(text.size()), XML_TRUE) ==
           XML_STATUS_OK;
}

// The id --undo takes, from a copy's summary.
std::string RunId(const CliRun& run) {
    const std::string_view marker = "To undo this run: tallowick-cli --undo ";
    const std::size_t at = run.out.find(marker);
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t start = at + marker.size();
    return run.out.substr(start, run.out.find('\n', start) - start);
}

// A ROMs root holding a Master System folder, as Batocera keeps it, with folders of screenshots
// beside, and a destination laid out as that root is; the journals and the trash are the test's
// own.
class CliGamelistTest : public testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_STATE_HOME", (m_root / "state").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
        for (const char* folder : {"roms", "roms/mastersystem", "dest", "dest/mastersystem",
                                   "snaps", "jpegs", "art", "art/Sega - Master System - Mark III",
                                   "art/Sega - Master System - Mark III/Named_Snaps"}) {
            m_root.AddFolder(folder);
        }
    }

    void AddGame(const std::string& rom, const std::string& snap,
                 std::string_view folder = "snaps") {
        m_root.AddFile("roms/mastersystem/" + rom, "rom");
        m_root.AddFile(std::string(folder) + "/" + snap, PictureOf(snap, "of " + rom));
    }

    // A real picture of the name's format, told apart from others by the bytes after its end,
    // which readers leave alone: the layout reads every picture it copies as it is.
    static std::string PictureOf(std::string_view name, std::string_view tag) {
        using namespace testing_support;
        return (name.ends_with(".jpg") ? TinyJpeg() : TinyPng()) + std::string(tag);
    }

    std::string Roms() const { return m_root / "roms"; }
    std::string Gamelist(std::string_view root = "dest") const {
        return m_root / (std::string(root) + "/mastersystem/gamelist.xml");
    }
    void WriteGamelist(std::string_view text) const {
        m_root.AddFile("dest/mastersystem/gamelist.xml", text);
    }

    // A Batocera run of a folder of screenshots into `dest`: a destination laid out as the ROMs
    // root is, or the ROMs root itself, the folder the system's ROMs and its gamelist are in.
    CliRun Batocera(std::string_view snaps = "snaps", std::vector<std::string> more = {},
                    std::string_view dest = "dest") const {
        std::vector<std::string> arguments = {
            "--layout", "batocera",   "--system",     "mastersystem",
            "--media",  "screenshot", m_root / snaps, m_root / "roms/mastersystem",
            "--copy",   m_root / dest};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return RunWith(arguments);
    }

    TempDir m_root;
};

// Batocera keeps its gamelist beside the ROMs: a run into the ROMs root updates it, run after
// run, and neither it nor a picture named like it is taken for a game.
TEST_F(CliGamelistTest, RunsIntoTheRomsFolderUpdateItsGamelistAndNeverTakeItForAGame) {
    AddGame("Alex Kidd (USA).sms", "Alex Kidd (USA).png");
    m_root.AddFile("snaps/gamelist.png", "a picture named like the gamelist");
    m_root.AddFile("art/Sega - Master System - Mark III/Named_Snaps/gamelist.png", "another");

    const CliRun first = Batocera("snaps", {}, "roms");
    ASSERT_EQ(first.status, kExitSuccess) << first.err;
    EXPECT_NE(first.out.find("gamelist written: "), std::string::npos) << first.out;

    AddGame("Wonder Boy (Europe).sms", "Wonder Boy (Europe).png");
    const CliRun second = Batocera("snaps", {}, "roms");
    EXPECT_EQ(second.status, kExitSuccess) << second.err;
    EXPECT_NE(second.out.find("gamelist updated: "), std::string::npos) << second.out;
    EXPECT_EQ(second.err.find("left as it was"), std::string::npos) << second.err;

    AddGame("Zillion (USA).sms", "Zillion (USA).png",
            "art/Sega - Master System - Mark III/Named_Snaps");
    const CliRun collection =
        RunWith({"--collection", "--layout", "batocera", Roms(), m_root / "art", "--copy", Roms()});
    EXPECT_EQ(collection.status, kExitSuccess) << collection.err;
    const CliRun listed = RunWith({"--collection", "--format", "tsv", Roms(), m_root / "art"});
    EXPECT_EQ(listed.out.find("gamelist.xml"), std::string::npos) << listed.out;

    const std::string gamelist = ReadFile(Gamelist("roms"));
    for (const char* game : {"Alex Kidd (USA)", "Wonder Boy (Europe)", "Zillion (USA)"}) {
        EXPECT_NE(gamelist.find("<image>./images/" + std::string(game) + "-image.png</image>"),
                  std::string::npos)
            << game << " in\n"
            << gamelist;
    }
    EXPECT_EQ(gamelist.find("gamelist"), std::string::npos) << gamelist;
    EXPECT_EQ(
        NamesIn(m_root / "roms/mastersystem/images"),
        (std::vector<std::string>{"Alex Kidd (USA)-image.png", "Wonder Boy (Europe)-image.png",
                                  "Zillion (USA)-image.png"}));
}

// A gamelist nested deeper than any is, or larger, is refused with why (how fast is the
// benchmarks' to tell); within the limits, nesting is the user's and stays byte for byte.
TEST_F(CliGamelistTest, DeepGamelistsAreEditedInBoundedTimeOrRefusedWithWhy) {
    AddGame("Alex Kidd (USA).sms", "Alex Kidd (USA).png");
    const auto nested = [](std::size_t depth) {
        std::string text =
            "<gameList>\n  <game>\n    <path>./Alex Kidd (USA).sms</path>\n    <desc>";
        for (std::size_t i = 0; i < depth; ++i) {
            text += "<p>";
        }
        for (std::size_t i = 0; i < depth; ++i) {
            text += "</p>";
        }
        return text + "</desc>\n  </game>\n</gameList>\n";
    };
    const std::string deep = nested(10'000);
    WriteGamelist(deep);
    const CliRun refused = Batocera();
    EXPECT_EQ(refused.status, kExitFailure);
    EXPECT_NE(refused.err.find("nested more than"), std::string::npos) << refused.err;
    EXPECT_EQ(ReadFile(Gamelist()), deep);

    const std::string within = nested(100);
    WriteGamelist(within);
    const CliRun edited = Batocera();
    EXPECT_EQ(edited.status, kExitSuccess) << edited.err;
    std::string expected = within;
    expected.insert(expected.find("\n  </game>"),
                    "\n    <image>./images/Alex Kidd (USA)-image.png</image>");
    EXPECT_EQ(ReadFile(Gamelist()), expected);
}

// The user's gamelist after a run: every byte the run did not set is as it was; the media a
// user set is kept and said, unless asked otherwise; a game recorded by its absolute path is
// found; a dry run says what it would change and writes nothing.
TEST_F(CliGamelistTest, TheUsersGamelistChangesOnlyWhereTheRunSetsItsMedia) {
    AddGame("Alex Kidd (USA).sms", "Alex Kidd (USA).png");
    AddGame("Wonder Boy (Europe).sms", "Wonder Boy (Europe).png");
    AddGame("Zillion (USA).sms", "Zillion (USA).png");
    const std::string users = "<?xml version=\"1.0\"?>\n"
                              "<!DOCTYPE gameList [ <!ENTITY pub \"Sega\"> ]>\n"
                              "<gameList>\n"
                              "  <!-- mine -->\n"
                              "  <game>\n"
                              "    <path>./Alex Kidd (USA).sms</path>\n"
                              "    <publisher>&pub;</publisher>\n"
                              "    <desc>  </desc>\n"
                              "  </game>\n"
                              "  <game>\n"
                              "    <path>./Wonder Boy (Europe).sms</path>\n"
                              "    <image>./images/my-own.png</image>\n"
                              "  </game>\n"
                              "  <game>\n"
                              "    <path>" +
                              (m_root / "dest/mastersystem/Zillion (USA).sms") +
                              "</path>\n"
                              "    <name>Zillion</name>\n"
                              "  </game>\n"
                              "</gameList>\n";
    WriteGamelist(users);

    const CliRun dry = Batocera("snaps", {"--dry-run"});
    EXPECT_EQ(dry.status, kExitSuccess) << dry.err;
    EXPECT_NE(dry.out.find("gamelist would be updated: " + Gamelist() +
                           " (0 games added, 2 media elements set)"),
              std::string::npos)
        << dry.out;
    EXPECT_EQ(ReadFile(Gamelist()), users);

    const CliRun run = Batocera();
    EXPECT_EQ(run.status, kExitSuccess) << run.err;
    EXPECT_NE(run.err.find("'Wonder Boy (Europe).sms' keeps its <image> './images/my-own.png'"),
              std::string::npos)
        << run.err;
    std::string expected = users;
    expected.insert(expected.find("\n  </game>"),
                    "\n    <image>./images/Alex Kidd (USA)-image.png</image>");
    expected.insert(expected.find("<name>Zillion</name>") + 20,
                    "\n    <image>./images/Zillion (USA)-image.png</image>");
    EXPECT_EQ(ReadFile(Gamelist()), expected);

    const CliRun replacing = Batocera("snaps", {"--replace-gamelist-media"});
    EXPECT_EQ(replacing.status, kExitSuccess) << replacing.err;
    expected.replace(expected.find("./images/my-own.png"), 19,
                     "./images/Wonder Boy (Europe)-image.png");
    EXPECT_EQ(ReadFile(Gamelist()), expected);
}

// Whatever bytes the ROMs' names hold, the gamelist stays well-formed XML: a name XML cannot
// carry gets no entry, said, and the run's status says so; the others are written.
TEST_F(CliGamelistTest, NamesXmlCannotCarryGetNoEntryAndTheGamelistStaysWellFormed) {
    AddGame("Bad\x01Name (USA).sms", "Bad\x01Name (USA).png");
    AddGame("Caf\xE9 (France).sms", "Caf\xE9 (France).png");
    AddGame("Rock'n <Roll> & \"Co\" (USA).sms", "Rock'n <Roll> & \"Co\" (USA).png");

    const CliRun run = Batocera();

    EXPECT_EQ(run.status, kExitFailure);
    EXPECT_NE(run.err.find("gets no entry for 'Bad\\x01Name (USA).sms'"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("gets no entry for 'Caf\\xE9 (France).sms'"), std::string::npos)
        << run.err;
    const std::string gamelist = ReadFile(Gamelist());
    EXPECT_TRUE(IsWellFormedXml(gamelist)) << gamelist;
    EXPECT_NE(gamelist.find("<path>./Rock'n &lt;Roll&gt; &amp; \"Co\" (USA).sms</path>"),
              std::string::npos)
        << gamelist;
    EXPECT_EQ(gamelist.find("Bad"), std::string::npos) << gamelist;
    EXPECT_EQ(gamelist.find("Caf"), std::string::npos) << gamelist;
}

// A user's gamelist with two games, one with a picture of their own.
constexpr std::string_view kUsers = "<?xml version=\"1.0\"?>\n<gameList>\n  <!-- mine -->\n"
                                    "  <game>\n    <path>./Alex Kidd (USA).sms</path>\n"
                                    "    <name>Alex</name>\n  </game>\n</gameList>\n";

// A later run that finds the values an earlier one set (its source changed since) holds them
// too: it says the gamelist was up to date, and undoing the earlier run leaves them to it;
// undone in turn, it gives the user's gamelist back, the game the earlier run added gone.
TEST_F(CliGamelistTest, UndoingAnEarlierRunLeavesWhatALaterRunHoldsToo) {
    WriteGamelist(kUsers);
    AddGame("Alex Kidd (USA).sms", "Alex Kidd (USA).png");
    AddGame("Ünïcødé 日本.sms", "Ünïcødé 日本.png");
    const CliRun first = Batocera();
    ASSERT_EQ(first.status, kExitSuccess) << first.err;
    const std::string pointing = ReadFile(Gamelist());
    m_root.AddFile("snaps/Alex Kidd (USA).png", PictureOf(".png", "a better picture"));
    m_root.AddFile("snaps/Ünïcødé 日本.png", PictureOf(".png", "a better picture"));

    const CliRun second = Batocera();
    ASSERT_EQ(second.status, kExitSuccess) << second.err;
    EXPECT_NE(second.out.find("gamelist already up to date: " + Gamelist()), std::string::npos)
        << second.out;
    EXPECT_EQ(ReadFile(Gamelist()), pointing);

    RunWith({"--undo", RunId(first)});
    EXPECT_EQ(ReadFile(Gamelist()), pointing);
    const CliRun undo = RunWith({"--undo", RunId(second)});
    EXPECT_EQ(undo.status, kExitSuccess) << undo.out << undo.err;
    EXPECT_EQ(ReadFile(Gamelist()), kUsers);
}

// A copy changed since its run stays on undo, and so does the element that shows it, said.
TEST_F(CliGamelistTest, AnUndoKeepsTheElementOfACopyItKeeps) {
    WriteGamelist(kUsers);
    AddGame("Alex Kidd (USA).sms", "Alex Kidd (USA).png");
    const CliRun run = Batocera();
    ASSERT_EQ(run.status, kExitSuccess) << run.err;
    const std::string pointing = ReadFile(Gamelist());
    m_root.AddFile("dest/mastersystem/images/Alex Kidd (USA)-image.png", "the user's edit");

    const CliRun undo = RunWith({"--undo", RunId(run)});

    EXPECT_EQ(undo.status, kExitFailure);
    EXPECT_EQ(ReadFile(Gamelist()), pointing);
    EXPECT_NE(
        undo.err.find("left as it is: mastersystem/gamelist.xml: the game Alex Kidd (USA).sms: "
                      "its <image> names mastersystem/images/Alex Kidd (USA)-image.png, a "
                      "copy the undo keeps\n"),
        std::string::npos)
        << undo.err;
}

// An element of the user's longer than the run's journal keeps is never replaced, even when
// asked: the undo could not put it back. It is said, and the undo gives the gamelist back.
TEST_F(CliGamelistTest, AnElementTheJournalCannotKeepIsNeverReplaced) {
    std::string users(kUsers);
    const std::string own = "./images/" + std::string(70'000, 'a') + ".png";
    users.insert(users.find("  </game>"), "    <image>" + own + "</image>\n");
    WriteGamelist(users);
    AddGame("Alex Kidd (USA).sms", "Alex Kidd (USA).png");
    AddGame("Wonder Boy (Europe).sms", "Wonder Boy (Europe).png");

    const CliRun run = Batocera("snaps", {"--replace-gamelist-media"});

    EXPECT_EQ(run.status, kExitFailure);
    EXPECT_NE(run.err.find("keeps the <image> of 'Alex Kidd (USA).sms' as it is: the run's "
                           "journal cannot record it"),
              std::string::npos)
        << run.err;
    EXPECT_NE(ReadFile(Gamelist()).find("<image>" + own + "</image>"), std::string::npos);
    const CliRun undo = RunWith({"--undo", RunId(run)});
    EXPECT_EQ(undo.status, kExitSuccess) << undo.out << undo.err;
    EXPECT_EQ(ReadFile(Gamelist()), users);
}

// Two runs set a game's picture one over the other; undone in either order, with or without the
// user's edit of the gamelist in between, the gamelist is the user's again, their edit kept.
TEST_F(CliGamelistTest, UndoingRunsInAnyOrderGivesTheUsersGamelistBack) {
    const std::string users = "<?xml version=\"1.0\"?>\n<gameList>\n  <!-- mine -->\n  <game>\n"
                              "    <path>./Alex Kidd (USA).sms</path>\n    <name>Alex</name>\n"
                              "  </game>\n</gameList>\n";
    const struct {
        bool oldestFirst;
        bool userEdits;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& [oldestFirst, userEdits] : cases) {
        SCOPED_TRACE(std::string(oldestFirst ? "oldest" : "newest") + " first" +
                     (userEdits ? ", edited by the user" : ""));
        WriteGamelist(users);
        AddGame("Alex Kidd (USA).sms", "Alex Kidd (USA).png");
        AddGame("Alex Kidd (USA).sms", "Alex Kidd (USA).jpg", "jpegs");
        AddGame("Wonder Boy (Europe).sms", "Wonder Boy (Europe).jpg", "jpegs");
        const CliRun first = Batocera("snaps");
        const CliRun second = Batocera("jpegs");
        ASSERT_EQ(first.status, kExitSuccess) << first.err;
        ASSERT_EQ(second.status, kExitSuccess) << second.err;
        ASSERT_NE(ReadFile(Gamelist()).find("<image>./images/Alex Kidd (USA)-image.jpg</image>"),
                  std::string::npos)
            << ReadFile(Gamelist());
        std::string expected = users;
        if (userEdits) {
            std::string edited = ReadFile(Gamelist());
            edited.replace(edited.find("<name>Alex</name>"), 17, "<name>Alex the Kid</name>");
            WriteGamelist(edited);
            expected.replace(expected.find("<name>Alex</name>"), 17, "<name>Alex the Kid</name>");
        }

        for (const CliRun* run :
             oldestFirst ? std::vector{&first, &second} : std::vector{&second, &first}) {
            const CliRun undo = RunWith({"--undo", RunId(*run)});
            EXPECT_EQ(undo.status, kExitSuccess) << undo.out << undo.err;
        }

        EXPECT_EQ(ReadFile(Gamelist()), expected);
    }
}

} // namespace
} // namespace tallowick::cli
