// SPDX-License-Identifier: MIT
// The table of front ends holds together: what a record names exists (its systems table column,
// its formats), it gives each media type one place, the folder names it gives media tell the
// type its record says, and the gamelist goes where its record puts it.
#include "layouts/front_ends.h"
#include "layouts/laid_out_rows.h"
#include "layouts/layout.h"
#include "layouts/systems.h"
#include "pictures/file_kinds.h"

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

namespace tallowick {
namespace {

bool Holds(std::span<const std::string_view> values, std::string_view value) {
    return std::ranges::find(values, value) != values.end();
}

// A misspelt column would leave the front end without a folder for every system, and a column
// no record names is folder names no layout reads.
TEST(FrontEndsTest, EachColumnOfTheSystemsTableIsAFrontEndsAndEachNamedColumnIsThere) {
    const System& anySystem = BuiltInSystems().Systems().front();
    for (const FrontEnd& frontEnd : FrontEnds()) {
        SCOPED_TRACE(frontEnd.cliName);
        if (frontEnd.layout == Layout::Plain) {
            EXPECT_EQ(frontEnd.systemColumn, "");
            continue;
        }
        EXPECT_TRUE(frontEnd.systemColumn == "id" ||
                    std::ranges::find(anySystem.folders, frontEnd.systemColumn,
                                      &FrontEndFolder::column) != anySystem.folders.end());
    }
    for (const FrontEndFolder& folder : anySystem.folders) {
        const FrontEnd* frontEnd = FrontEndOfColumn(folder.column);
        ASSERT_NE(frontEnd, nullptr) << folder.column;
        EXPECT_EQ(frontEnd->systemColumn, folder.column);
    }
    EXPECT_EQ(FrontEndOfColumn("es_de"), &FrontEndOf(Layout::EsDe));
    EXPECT_EQ(FrontEndOfColumn(""), nullptr);
}

// A format no extension list holds would never match a file, and .jpeg is written .jpg before
// the formats are looked at.
TEST(FrontEndsTest, ReadsAndPlaysOnlyFormatsTheProgramTells) {
    for (const FrontEnd& frontEnd : FrontEnds()) {
        SCOPED_TRACE(frontEnd.cliName);
        for (const std::string_view picture : frontEnd.picturesRead) {
            EXPECT_TRUE(Holds(kPictureExtensions, picture) && picture != "jpeg") << picture;
        }
        for (const std::string_view video : frontEnd.videosPlayed) {
            EXPECT_TRUE(Holds(kVideoExtensions, video)) << video;
        }
    }
}

TEST(FrontEndsTest, GivesEachMediaTypeOnePlaceAtMost) {
    for (const FrontEnd& frontEnd : FrontEnds()) {
        std::set<MediaType> placed;
        for (const MediaFolder& folder : frontEnd.mediaFolders) {
            EXPECT_TRUE(placed.insert(folder.media).second)
                << frontEnd.cliName << " places " << MediaTypeName(folder.media) << " twice";
        }
    }
}

// Two front ends (or an art pack) naming a folder alike for different media types would leave
// one of them read wrong.
TEST(FrontEndsTest, EachFolderNameAFrontEndGivesTellsTheTypeItsRecordSays) {
    for (const FrontEnd& frontEnd : FrontEnds()) {
        for (const MediaFolderName& name : frontEnd.folderNames) {
            EXPECT_EQ(MediaTypeOfFolder(name.name), name.media)
                << frontEnd.cliName << "'s \"" << name.name << '"';
        }
    }
}

TEST(FrontEndsTest, OnlyBatoceraGetsAGamelistInTheSystemsFolder) {
    const System* sms = BuiltInSystems().WithId("mastersystem");
    ASSERT_NE(sms, nullptr);
    const struct {
        Layout layout;
        const System* system;
        std::string_view folder;
    } cases[] = {
        {Layout::Plain, sms, ""},
        {Layout::RetroArch, sms, ""},
        {Layout::EsDe, sms, ""},
        {Layout::Pegasus, sms, ""},
        {Layout::Batocera, sms, "mastersystem"},
        {Layout::AttractMode, sms, ""},
        {Layout::Batocera, nullptr, ""},
    };
    for (const auto& c : cases) {
        const LayoutChoice choice{
            .layout = c.layout, .system = c.system, .media = MediaType::Screenshot, .maxWidth = 0};
        EXPECT_EQ(GamelistFolder(choice), c.folder) << LayoutName(c.layout);
    }
}

} // namespace
} // namespace tallowick
