// SPDX-License-Identifier: MIT
// Where each layout puts a copy: its folders and names exactly as the front end reads them, the
// formats it keeps and those it converts, and why it has no place for some files.
#include "layouts/laid_out_rows.h"
#include "layouts/layout.h"
#include "layouts/systems.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace tallowick {
namespace {

/// The Master System as the table kept with the program names it.
const System& MasterSystem() {
    // The id is looked up as the table spells it. The EsDe, Pegasus, Batocera and AttractMode
    // cases below expect "mastersystem" at the head of their target folders.
    const System* system = BuiltInSystems().WithId("mastersystem");
    EXPECT_NE(system, nullptr);
    return *system;
}

// One expected placement. The layout, the media type, the New Name the user gave and the source
// file's name go in; the relative target path and whether the copy must be converted to PNG come
// out. Where newName and source differ, as with "x.JPG" against "Game of LIFE (USA).JPG", the
// target's stem follows newName.
struct PlaceCase {
    const char* what;
    Layout layout;
    MediaType media;
    const char* newName;
    const char* source;
    const char* target; ///< empty when skipped
    bool converted;
};

// gtest finds this overload by argument-dependent lookup in this namespace when it names a
// parameter. Printing only `what` makes a failing case read as its label rather than as a dump of
// the struct's bytes.
void PrintTo(const PlaceCase& c, std::ostream* os) {
    *os << c.what;
}

class PlaceCopyTest : public testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceCopyTest, PutsTheCopyWhereTheFrontEndReadsIt) {
    const PlaceCase& c = GetParam();
    // The system goes by pointer because PlaceCopy also accepts none, as
    // SaysWhyWithoutTheSystemOrItsFolder checks. Every case here uses the same table entry.
    const Placement placement = PlaceCopy(c.layout, &MasterSystem(), c.media, c.newName, c.source);
    EXPECT_EQ(placement.target, c.target);
    EXPECT_EQ(placement.convertToPng, c.converted);
    // A skip reason and a target exclude each other. An empty expected target must come with a
    // non-empty reason, and a placed copy must come with none. Streaming `skipped` shows the
    // reason whenever the pairing fails.
    EXPECT_EQ(placement.skipped.empty(), !std::string_view(c.target).empty()) << placement.skipped;
}

constexpr MediaType kShot = MediaType::Screenshot;

// RetroArch writes '&' as '_' and converts JPEG and WebP to PNG but keeps PNG; it has no folder
// for videos or box backs. EsDe lower-cases the extension, writes .jpeg as .jpg, converts GIF,
// puts logos in marquees and refuses a picture given as a video. Pegasus keeps WebP, converts BMP
// and has no manuals. Batocera adds -image, -thumb or -video to the stem, converts TGA and takes
// MP4 but not MKV. AttractMode keeps GIF and puts videos in snap. A .txt file goes nowhere.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PlaceCopyTest,
    testing::Values(
        PlaceCase{"plain keeps the New Name", Layout::Plain, kShot, "Game (USA).JPG",
                  "Game (Japan).JPG", "Game (USA).JPG", false},
        PlaceCase{"retroarch: a PNG snap", Layout::RetroArch, kShot, "Game (USA).png", "Game.png",
                  "Sega - Master System - Mark III/Named_Snaps/Game (USA).png", false},
        PlaceCase{"retroarch: a JPEG box becomes PNG", Layout::RetroArch, MediaType::BoxFront,
                  "Rockman & Forte (Japan).jpg", "Rockman & Forte.jpg",
                  "Sega - Master System - Mark III/Named_Boxarts/Rockman _ Forte (Japan).png",
                  true},
        PlaceCase{"retroarch: titles and logos", Layout::RetroArch, MediaType::Logo, "Game.webp",
                  "Game.webp", "Sega - Master System - Mark III/Named_Logos/Game.png", true},
        PlaceCase{"retroarch: no videos", Layout::RetroArch, MediaType::Video, "Game.mp4",
                  "Game.mp4", "", false},
        PlaceCase{"retroarch: no box backs", Layout::RetroArch, MediaType::BoxBack, "Game.png",
                  "Game.png", "", false},
        PlaceCase{"es-de: exact case, lower-case extension", Layout::EsDe, kShot,
                  "Game of LIFE (USA).JPG", "x.JPG",
                  "mastersystem/screenshots/Game of LIFE (USA).jpg", false},
        PlaceCase{"es-de: .jpeg is written .jpg", Layout::EsDe, MediaType::BoxFront, "Game.jpeg",
                  "Game.jpeg", "mastersystem/covers/Game.jpg", false},
        PlaceCase{"es-de: a GIF becomes PNG", Layout::EsDe, MediaType::TitleScreen, "Game.gif",
                  "Game.gif", "mastersystem/titlescreens/Game.png", true},
        PlaceCase{"es-de: logos in marquees", Layout::EsDe, MediaType::Logo, "Game.png", "Game.png",
                  "mastersystem/marquees/Game.png", false},
        PlaceCase{"es-de: videos", Layout::EsDe, MediaType::Video, "Game.MKV", "Game.MKV",
                  "mastersystem/videos/Game.mkv", false},
        PlaceCase{"es-de: manuals", Layout::EsDe, MediaType::Manual, "Game.pdf", "Game.pdf",
                  "mastersystem/manuals/Game.pdf", false},
        PlaceCase{"es-de: a picture among videos", Layout::EsDe, MediaType::Video, "Game.png",
                  "Game.png", "", false},
        PlaceCase{"pegasus: WebP kept", Layout::Pegasus, MediaType::BoxFront, "Game.webp",
                  "Game.webp", "mastersystem/media/box2dfront/Game.webp", false},
        PlaceCase{"pegasus: title screens", Layout::Pegasus, MediaType::TitleScreen, "Game.bmp",
                  "Game.bmp", "mastersystem/media/screenshottitle/Game.png", true},
        PlaceCase{"pegasus: no manuals", Layout::Pegasus, MediaType::Manual, "Game.pdf", "Game.pdf",
                  "", false},
        PlaceCase{"batocera: the image of a game", Layout::Batocera, kShot, "Game (USA).png",
                  "Game.png", "mastersystem/images/Game (USA)-image.png", false},
        PlaceCase{"batocera: box art as the thumbnail", Layout::Batocera, MediaType::BoxFront,
                  "Game.tga", "Game.tga", "mastersystem/images/Game-thumb.png", true},
        PlaceCase{"batocera: MP4 videos", Layout::Batocera, MediaType::Video, "Game.mp4",
                  "Game.mp4", "mastersystem/videos/Game-video.mp4", false},
        PlaceCase{"batocera: no MKV videos", Layout::Batocera, MediaType::Video, "Game.mkv",
                  "Game.mkv", "", false},
        PlaceCase{"attract-mode: GIF kept", Layout::AttractMode, MediaType::BoxFront, "Game.gif",
                  "Game.gif", "mastersystem/flyer/Game.gif", false},
        PlaceCase{"attract-mode: videos in snap", Layout::AttractMode, MediaType::Video, "Game.avi",
                  "Game.avi", "mastersystem/snap/Game.avi", false},
        PlaceCase{"not a picture", Layout::EsDe, kShot, "Game.txt", "Game.txt", "", false}));

TEST(NameForFrontEnd, WritesEachCharacterRetroArchCannotReadAsUnderscore) {
    const FrontEnd& retroArch = FrontEndOf(Layout::RetroArch);
    EXPECT_EQ(NameForFrontEnd(retroArch, "a&b*c/d:e`f\"g<h>i?j\\k|l"), "a_b_c_d_e_f_g_h_i_j_k_l");
    // Parentheses, brackets, '!', '#', quotes, commas, ';', '=', '+' and the UTF-8 'é' are all
    // outside the replaced set and pass through unchanged.
    EXPECT_EQ(NameForFrontEnd(retroArch, "Game (USA) [!] #1 'x' , ; = + é"),
              "Game (USA) [!] #1 'x' , ; = + é");
    // The replaced set belongs to the front end passed in, not to the function: EsDe's front end
    // keeps '&' and ':' as they are.
    EXPECT_EQ(NameForFrontEnd(FrontEndOf(Layout::EsDe), "a&b:c"), "a&b:c");
}

TEST(PlaceCopy, SaysWhyWithoutTheSystemOrItsFolder) {
    // With no system at all, nothing is placed, and a reason is returned in place of a target.
    EXPECT_NE(PlaceCopy(Layout::EsDe, nullptr, kShot, "Game.png", "Game.png").skipped, "");
    System noRetroArch = MasterSystem();
    // Blanks the copy's folder name in the "retroarch" column, found by projecting each
    // FrontEndFolder onto its column. The built-in table stays untouched, because `noRetroArch` is
    // a System held by value.
    std::ranges::find(noRetroArch.folders, "retroarch", &FrontEndFolder::column)->name.clear();
    const Placement placement =
        PlaceCopy(Layout::RetroArch, &noRetroArch, kShot, "Game.png", "Game.png");
    EXPECT_EQ(placement.target, "");
    // The reason names the front end and the system's id, so a user can tell which table cell is
    // empty.
    EXPECT_EQ(placement.skipped, "RetroArch has no folder for the system mastersystem");
}

TEST(LayoutNames, RoundTripAndTellWhereCopiesGo) {
    for (const Layout layout : AllLayouts()) {
        // Every layout's name reads back to the same layout, and each layout has a description to
        // show.
        EXPECT_EQ(LayoutNamed(LayoutName(layout)), layout);
        EXPECT_NE(LayoutDescription(layout), "");
    }
    // Other spellings besides the names LayoutName gives are read too; "attractmode", without a
    // hyphen, reads as AttractMode.
    EXPECT_EQ(LayoutNamed("ES-DE"), Layout::EsDe);
    EXPECT_EQ(LayoutNamed("attractmode"), Layout::AttractMode);
    // A name that belongs to no layout reads as none rather than falling back to a default.
    EXPECT_EQ(LayoutNamed("kodi"), std::nullopt);
}

// One folder name and the media type it should tell, with nullopt where the name tells none.
struct FolderCase {
    const char* folder;
    std::optional<MediaType> media;
};

TEST(MediaTypeOfFolder, TellsTheMediaTypeFromThePacksFolderNames) {
    // Names from several packs' conventions map to one type. Matching ignores case and takes a
    // space for an underscore, as "named snaps" against "Named_Snaps" shows. A system's name
    // ("Master System") or an empty name tells no type.
    const FolderCase cases[] = {
        {"Named_Snaps", MediaType::Screenshot},
        {"named snaps", MediaType::Screenshot},
        {"screenshots", MediaType::Screenshot},
        {"Screenshot - Gameplay", MediaType::Screenshot},
        {"Named_Titles", MediaType::TitleScreen},
        {"screenshottitle", MediaType::TitleScreen},
        {"Named_Boxarts", MediaType::BoxFront},
        {"box2dfront", MediaType::BoxFront},
        {"covers", MediaType::BoxFront},
        {"backcovers", MediaType::BoxBack},
        {"3dboxes", MediaType::Box3D},
        {"Named_Logos", MediaType::Logo},
        {"wheel", MediaType::Logo},
        {"marquees", MediaType::Marquee},
        {"fanart", MediaType::FanArt},
        {"physicalmedia", MediaType::PhysicalMedia},
        {"videos", MediaType::Video},
        {"manuals", MediaType::Manual},
        {"Master System", std::nullopt},
        {"", std::nullopt},
    };
    for (const FolderCase& c : cases) {
        // Streaming the folder names the failing case, since every case shares this one line.
        EXPECT_EQ(MediaTypeOfFolder(c.folder), c.media) << c.folder;
    }
}

// Every folder name told before the front ends' names moved into their records, with its type:
// a name two front ends put different media in ("marquees", where ES-DE keeps logos; "snap",
// where Attract-Mode keeps videos) still tells the type it always told.
TEST(MediaTypeOfFolder, TellsEveryNameItEverToldAsItDid) {
    // This list is a superset of the one above, with singular and plural forms. A name dropped
    // from a type, or moved between types in the front ends' records, fails here by name.
    const FolderCase cases[] = {
        {"Named_Snaps", MediaType::Screenshot},
        {"snaps", MediaType::Screenshot},
        {"snap", MediaType::Screenshot},
        {"screenshots", MediaType::Screenshot},
        {"screenshot", MediaType::Screenshot},
        {"Screenshot - Gameplay", MediaType::Screenshot},
        {"ingame", MediaType::Screenshot},
        {"Named_Titles", MediaType::TitleScreen},
        {"titles", MediaType::TitleScreen},
        {"title", MediaType::TitleScreen},
        {"titlescreens", MediaType::TitleScreen},
        {"titlescreen", MediaType::TitleScreen},
        {"screenshottitle", MediaType::TitleScreen},
        {"Screenshot - Game Title", MediaType::TitleScreen},
        {"Named_Boxarts", MediaType::BoxFront},
        {"boxarts", MediaType::BoxFront},
        {"boxart", MediaType::BoxFront},
        {"covers", MediaType::BoxFront},
        {"cover", MediaType::BoxFront},
        {"box2dfront", MediaType::BoxFront},
        {"Box - Front", MediaType::BoxFront},
        {"boxfront", MediaType::BoxFront},
        {"flyer", MediaType::BoxFront},
        {"flyers", MediaType::BoxFront},
        {"backcovers", MediaType::BoxBack},
        {"box2dback", MediaType::BoxBack},
        {"Box - Back", MediaType::BoxBack},
        {"boxback", MediaType::BoxBack},
        {"3dboxes", MediaType::Box3D},
        {"box3d", MediaType::Box3D},
        {"Box - 3D", MediaType::Box3D},
        {"Named_Logos", MediaType::Logo},
        {"logos", MediaType::Logo},
        {"logo", MediaType::Logo},
        {"wheel", MediaType::Logo},
        {"wheels", MediaType::Logo},
        {"Clear Logo", MediaType::Logo},
        {"marquees", MediaType::Marquee},
        {"marquee", MediaType::Marquee},
        {"screenmarquee", MediaType::Marquee},
        {"Arcade - Marquee", MediaType::Marquee},
        {"fanart", MediaType::FanArt},
        {"Fanart - Background", MediaType::FanArt},
        {"physicalmedia", MediaType::PhysicalMedia},
        {"support", MediaType::PhysicalMedia},
        {"Cart - Front", MediaType::PhysicalMedia},
        {"Disc", MediaType::PhysicalMedia},
        {"videos", MediaType::Video},
        {"video", MediaType::Video},
        {"manuals", MediaType::Manual},
        {"manual", MediaType::Manual},
        // Batocera's folders of every kind of picture, and Pegasus's of every kind of media.
        {"images", std::nullopt},
        {"media", std::nullopt},
    };
    for (const FolderCase& c : cases) {
        EXPECT_EQ(MediaTypeOfFolder(c.folder), c.media) << c.folder;
    }
}

TEST(MediaTypeNamed, ReadsEveryCommandLineName) {
    for (const MediaType media : AllMediaTypes()) {
        // Each type's command-line name reads back to that same type.
        EXPECT_EQ(MediaTypeNamed(MediaTypeName(media)), media);
    }
    // Reading accepts "Title" for TitleScreen, while "snapshot" reads as no type at all.
    EXPECT_EQ(MediaTypeNamed("Title"), MediaType::TitleScreen);
    EXPECT_EQ(MediaTypeNamed("snapshot"), std::nullopt);
}

// Rows laid out: a layout's folders become the row's folder; a New Name holding a '/' (edited so)
// is never read as folders, in any layout, and is left for the copy to refuse.
TEST(LaidOutRowsTest, OnlyTheLayoutsOwnFoldersBecomeFolders) {
    // Three {source, New Name} rows: a plain name, a name holding '/', and an empty row.
    const std::vector<CopyRow> rows = {{"a.jpg", "Game.jpg"}, {"b.png", "sub/Game.png"}, {"", ""}};

    // Default options mean the Plain layout with no system, so no row gets a folder.
    const LaidOutRows plain({}, rows);
    // A maxWidth of 0 leaves pictures as they are (compare the 512 below), so only the layout acts
    // on these rows.
    const LaidOutRows esDe({.layout = Layout::EsDe,
                            .system = &MasterSystem(),
                            .media = MediaType::Screenshot,
                            .maxWidth = 0},
                           rows);

    for (const LaidOutRows* laidOut : {&plain, &esDe}) {
        // Row 1's '/' makes no folder and is not replaced. The empty row 2 passes through as it
        // came.
        EXPECT_EQ(laidOut->Rows()[1].folder, "");
        EXPECT_EQ(laidOut->Rows()[1].newName, "sub/Game.png");
        EXPECT_EQ(laidOut->Rows()[2].source, "");
    }
    EXPECT_EQ(plain.Rows()[0].folder, "");
    EXPECT_EQ(plain.Rows()[0].newName, "Game.jpg");
    // Under EsDe the folder is the system id and the layout's screenshot folder joined by '/'.
    // Target adds the New Name after one more '/'.
    EXPECT_EQ(esDe.Rows()[0].folder, "mastersystem/screenshots");
    EXPECT_EQ(esDe.Rows()[0].newName, "Game.jpg");
    EXPECT_EQ(esDe.Target(0), "mastersystem/screenshots/Game.jpg");
}

TEST(LaidOutRowsTest, AMaximumWidthConvertsEveryPictureToPng) {
    const std::vector<CopyRow> rows = {{"a.jpg", "Game.jpg"}, {"clip.mp4", "Game.mp4"}};

    const LaidOutRows plain(
        {.layout = Layout::Plain, .system = nullptr, .media = {}, .maxWidth = 512}, rows);

    // With a maximum width the picture is rewritten as PNG, even under Plain, which on its own
    // kept "Game (USA).JPG" as it was: "Game.jpg" becomes "Game.png" with convertToPng set.
    EXPECT_EQ(plain.Rows()[0].newName, "Game.png");
    EXPECT_TRUE(plain.Rows()[0].convertToPng);
    // The video row is not a picture, so its name and flag stay as given.
    EXPECT_EQ(plain.Rows()[1].newName, "Game.mp4");
    EXPECT_FALSE(plain.Rows()[1].convertToPng);
}

} // namespace
} // namespace tallowick
