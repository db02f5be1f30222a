// SPDX-License-Identifier: MIT
#include "jobs/copy_job.h"
#include "layouts/systems.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tallowick {
namespace {

ResultRow Matched(std::string_view rom, std::string_view source, std::string_view newName) {
    ResultRow row = MakeResultRow(rom, source, 1.9F);
    row.newName = std::string(newName);
    return row;
}

ResultRow OfPair(ResultRow row, std::string_view system, std::string_view media) {
    row.system = std::string(system);
    row.media = std::string(media);
    return row;
}

const System* MasterSystem() {
    return BuiltInSystems().WithId("mastersystem");
}

struct Copy {
    std::string folder;
    std::string newName;
    bool convertToPng;
    std::string sourceFolder;

    bool operator==(const Copy&) const = default;
};

std::vector<Copy> CopiesOf(const CopyRunRequest& request) {
    std::vector<Copy> copies;
    for (const CopyRow& row : request.rows) {
        copies.push_back({std::string(row.folder), std::string(row.newName), row.convertToPng,
                          std::string(row.sourceFolder)});
    }
    return copies;
}

// Whatever the front end, a job of one folder is laid out by its choice alone: the plain layout
// with a width converts pictures as any layout does, and only a layout with a gamelist asks for
// one, naming each row's game.
TEST(JobCopiesTest, LaysAFoldersRowsOutByItsChoiceWithItsGamelistAndWidth) {
    const std::vector<ResultRow> rows = {Matched("Alpha (USA).sms", "alpha.jpg", "Alpha (USA).jpg"),
                                         MakeResultRow("Beta (USA).sms", "", 0.0F)};
    struct Case {
        const char* what;
        LayoutChoice choice;
        std::vector<Copy> copies;
        std::size_t gamelists;
    };
    const Case cases[] = {
        {"plain", {}, {{"", "Alpha (USA).jpg", false, ""}, {"", "", false, ""}}, 0},
        {"plain, scaled",
         {.layout = Layout::Plain, .system = nullptr, .media = std::nullopt, .maxWidth = 320},
         {{"", "Alpha (USA).png", true, ""}, {"", "", false, ""}},
         0},
        {"batocera",
         {Layout::Batocera, MasterSystem(), MediaType::Screenshot, 0},
         {{"mastersystem/images", "Alpha (USA)-image.jpg", false, ""}, {"", "", false, ""}},
         1},
        {"retroarch",
         {Layout::RetroArch, MasterSystem(), MediaType::Screenshot, 0},
         {{"Sega - Master System - Mark III/Named_Snaps", "Alpha (USA).png", true, ""},
          {"", "", false, ""}},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const JobCopies copies(
            FolderCopies{.layout = c.choice, .sourceFolder = "/shots", .romFolders = {"/roms"}},
            rows);
        const CopyRunRequest request = copies.Request("/dest", {.keepExisting = true});
        EXPECT_EQ(CopiesOf(request), c.copies);
        EXPECT_EQ(request.sourceFolder, "/shots");
        EXPECT_EQ(request.destFolder, "/dest");
        EXPECT_EQ(request.romFolders, std::vector<std::string>{"/roms"});
        EXPECT_TRUE(request.options.keepExisting);
        EXPECT_EQ(request.options.maxPictureWidth, c.choice.maxWidth);
        EXPECT_EQ(copies.LaidOutBy(), c.choice.layout);
        ASSERT_EQ(request.gamelists.size(), c.gamelists);
        if (c.gamelists > 0) {
            EXPECT_EQ(request.gamelists[0].folder, "mastersystem");
            EXPECT_EQ(request.gamelists[0].media, MediaType::Screenshot);
            ASSERT_EQ(request.gamelists[0].romNames.size(), 2U);
            EXPECT_EQ(request.gamelists[0].romNames[1], "Beta (USA).sms");
        }
        EXPECT_EQ(copies.Target(1), "");
    }
}

// A collection's rows each go by their own pair: its art folder, its system and media type;
// the journal names every pair's ROM folder once and the art folder the front end gave.
TEST(JobCopiesTest, LaysACollectionsRowsOutPairByPair) {
    const std::vector<CollectionPair> pairs = {
        {MasterSystem(), MediaType::Screenshot, "/roms/ms", "/art/ms/snaps", 1, 1},
        {MasterSystem(), MediaType::BoxFront, "/roms/ms", "/art/ms/covers", 1, 1}};
    const std::vector<ResultRow> rows = {
        OfPair(Matched("Alpha.sms", "a.png", "Alpha.png"), "mastersystem", "screenshot"),
        OfPair(Matched("Alpha.sms", "a.jpg", "Alpha.jpg"), "mastersystem", "boxfront")};
    const JobCopies copies(
        CollectionCopies{
            .layout = Layout::Batocera, .maxWidth = 0, .pairs = pairs, .journalArtFolder = "/art"},
        rows);
    const CopyRunRequest request = copies.Request("/dest", {});
    EXPECT_EQ(
        CopiesOf(request),
        (std::vector<Copy>{{"mastersystem/images", "Alpha-image.png", false, "/art/ms/snaps"},
                           {"mastersystem/images", "Alpha-thumb.jpg", false, "/art/ms/covers"}}));
    EXPECT_EQ(copies.Target(1), "mastersystem/images/Alpha-thumb.jpg");
    EXPECT_EQ(request.sourceFolder, "/art");
    EXPECT_EQ(request.romFolders, std::vector<std::string>{"/roms/ms"});
    ASSERT_EQ(request.gamelists.size(), 1U);
    EXPECT_EQ(request.gamelists[0].rowMedia[1], MediaType::BoxFront);
}

} // namespace
} // namespace tallowick
