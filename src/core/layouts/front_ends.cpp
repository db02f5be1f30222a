// SPDX-License-Identifier: MIT
// The table of front ends, a record each; see front_ends.h. A new front end is a record here (and
// its value of Layout), and where it names systems' folders its own way, a column of
// data/systems.tsv that its record names.
#include "layouts/front_ends.h"

#include "layouts/systems.h"
#include "pictures/file_kinds.h"

#include <algorithm>
#include <array>
#include <set>

namespace tallowick {

namespace {

using enum MediaType;

constexpr std::string_view kPng[] = {"png"};
constexpr std::string_view kPngJpg[] = {"png", "jpg"};

constexpr FrontEnd kPlain = {
    .layout = Layout::Plain,
    .cliName = "plain",
    .shownName = "Plain folder",
    .messageName = "the plain layout",
    .description = "DEST/Sonic The Hedgehog (USA, Europe).png: every copy in DEST, named after its "
                   "ROM with its source's extension",
    .systemColumn = {},
    .mediaFolders = {},
    .writtenAsUnderscore = {},
    .picturesRead = {},
    .videosPlayed = {},
    .metadata = MetadataFile::None,
    .folderNames = {},
};

constexpr MediaFolder kRetroArchFolders[] = {
    {.media = Screenshot, .folder = "Named_Snaps", .suffix = {}},
    {.media = TitleScreen, .folder = "Named_Titles", .suffix = {}},
    {.media = BoxFront, .folder = "Named_Boxarts", .suffix = {}},
    {.media = Logo, .folder = "Named_Logos", .suffix = {}},
};
constexpr MediaFolderName kRetroArchNames[] = {
    {"Named_Snaps", Screenshot},
    {"Named_Titles", TitleScreen},
    {"Named_Boxarts", BoxFront},
    {"Named_Logos", Logo},
};

constexpr FrontEnd kRetroArch = {
    .layout = Layout::RetroArch,
    .cliName = "retroarch",
    .shownName = "RetroArch",
    .messageName = "RetroArch",
    .description = "DEST/Sega - Master System - Mark III/Named_Snaps/Rockman _ Forte (Japan).png "
                   "(DEST: RetroArch's thumbnails folder): & * / : ` \" < > ? \\ | written as _, "
                   "pictures as PNG, no videos or manuals",
    .systemColumn = "retroarch",
    .mediaFolders = kRetroArchFolders,
    .writtenAsUnderscore = "&*/:`\"<>?\\|",
    .picturesRead = kPng,
    .videosPlayed = {},
    .metadata = MetadataFile::None,
    .folderNames = kRetroArchNames,
};

constexpr MediaFolder kEsDeFolders[] = {
    {.media = Screenshot, .folder = "screenshots", .suffix = {}},
    {.media = TitleScreen, .folder = "titlescreens", .suffix = {}},
    {.media = BoxFront, .folder = "covers", .suffix = {}},
    {.media = BoxBack, .folder = "backcovers", .suffix = {}},
    {.media = Box3D, .folder = "3dboxes", .suffix = {}},
    // ES-DE shows logos from its marquee folder.
    {.media = Logo, .folder = "marquees", .suffix = {}},
    {.media = Marquee, .folder = "marquees", .suffix = {}},
    {.media = FanArt, .folder = "fanart", .suffix = {}},
    {.media = PhysicalMedia, .folder = "physicalmedia", .suffix = {}},
    {.media = Video, .folder = "videos", .suffix = {}},
    {.media = Manual, .folder = "manuals", .suffix = {}},
};
constexpr MediaFolderName kEsDeNames[] = {
    {"screenshots", Screenshot}, {"titlescreens", TitleScreen},
    {"covers", BoxFront},        {"backcovers", BoxBack},
    {"3dboxes", Box3D},          {"marquees", Marquee},
    {"fanart", FanArt},          {"physicalmedia", PhysicalMedia},
    {"videos", Video},           {"manuals", Manual},
};
constexpr std::string_view kEsDeVideos[] = {"mp4", "mkv", "avi", "wmv", "mov"};

constexpr FrontEnd kEsDe = {
    .layout = Layout::EsDe,
    .cliName = "es-de",
    .shownName = "ES-DE",
    .messageName = "ES-DE",
    .description = "DEST/mastersystem/screenshots/Sonic The Hedgehog (USA, Europe).png (DEST: "
                   "ES-DE's downloaded_media folder): PNG or JPG kept, other pictures as PNG, "
                   "videos and PDF manuals in their own folders",
    .systemColumn = "es_de",
    .mediaFolders = kEsDeFolders,
    .writtenAsUnderscore = {},
    .picturesRead = kPngJpg,
    .videosPlayed = kEsDeVideos,
    .metadata = MetadataFile::None,
    .folderNames = kEsDeNames,
};

constexpr MediaFolder kPegasusFolders[] = {
    {.media = Screenshot, .folder = "media/screenshot", .suffix = {}},
    {.media = TitleScreen, .folder = "media/screenshottitle", .suffix = {}},
    {.media = BoxFront, .folder = "media/box2dfront", .suffix = {}},
    {.media = BoxBack, .folder = "media/box2dback", .suffix = {}},
    {.media = Box3D, .folder = "media/box3d", .suffix = {}},
    {.media = Logo, .folder = "media/wheel", .suffix = {}},
    {.media = Marquee, .folder = "media/screenmarquee", .suffix = {}},
    {.media = FanArt, .folder = "media/fanart", .suffix = {}},
    {.media = Video, .folder = "media/videos", .suffix = {}},
};
constexpr MediaFolderName kPegasusNames[] = {
    {"screenshot", Screenshot}, {"screenshottitle", TitleScreen},
    {"box2dfront", BoxFront},   {"box2dback", BoxBack},
    {"box3d", Box3D},           {"wheel", Logo},
    {"screenmarquee", Marquee}, {"fanart", FanArt},
    {"videos", Video},
};
constexpr std::string_view kPegasusPictures[] = {"png", "jpg", "webp"};
constexpr std::string_view kPegasusVideos[] = {"webm", "mp4", "avi"};

constexpr FrontEnd kPegasus = {
    .layout = Layout::Pegasus,
    .cliName = "pegasus",
    .shownName = "Pegasus",
    .messageName = "Pegasus",
    .description = "DEST/mastersystem/media/screenshot/Sonic The Hedgehog (USA, Europe).png (DEST: "
                   "the ROMs root, a folder per system): PNG, JPG or WebP kept, other pictures as "
                   "PNG",
    .systemColumn = "id",
    .mediaFolders = kPegasusFolders,
    .writtenAsUnderscore = {},
    .picturesRead = kPegasusPictures,
    .videosPlayed = kPegasusVideos,
    .metadata = MetadataFile::None,
    .folderNames = kPegasusNames,
};

constexpr MediaFolder kBatoceraFolders[] = {
    {.media = Screenshot, .folder = "images", .suffix = "-image"},
    {.media = TitleScreen, .folder = "images", .suffix = "-titleshot"},
    {.media = BoxFront, .folder = "images", .suffix = "-thumb"},
    {.media = BoxBack, .folder = "images", .suffix = "-boxback"},
    {.media = Logo, .folder = "images", .suffix = "-wheel"},
    {.media = Marquee, .folder = "images", .suffix = "-marquee"},
    {.media = FanArt, .folder = "images", .suffix = "-fanart"},
    {.media = Video, .folder = "videos", .suffix = "-video"},
    {.media = Manual, .folder = "manuals", .suffix = "-manual"},
};
// Its "images" holds every kind of picture, so that name tells none.
constexpr MediaFolderName kBatoceraNames[] = {{"videos", Video}, {"manuals", Manual}};
constexpr std::string_view kMp4[] = {"mp4"};

constexpr FrontEnd kBatocera = {
    .layout = Layout::Batocera,
    .cliName = "batocera",
    .shownName = "Batocera",
    .messageName = "Batocera",
    .description = "DEST/mastersystem/images/Sonic The Hedgehog (USA, Europe)-image.png (DEST: the "
                   "ROMs root, a folder per system): PNG or JPG kept, other pictures as PNG, MP4 "
                   "videos and PDF manuals beside",
    .systemColumn = "batocera",
    .mediaFolders = kBatoceraFolders,
    .writtenAsUnderscore = {},
    .picturesRead = kPngJpg,
    .videosPlayed = kMp4,
    .metadata = MetadataFile::Gamelist,
    .folderNames = kBatoceraNames,
};

constexpr MediaFolder kAttractModeFolders[] = {
    {.media = Screenshot, .folder = "snap", .suffix = {}},
    {.media = TitleScreen, .folder = "title", .suffix = {}},
    {.media = BoxFront, .folder = "flyer", .suffix = {}},
    {.media = Logo, .folder = "wheel", .suffix = {}},
    {.media = Marquee, .folder = "marquee", .suffix = {}},
    {.media = FanArt, .folder = "fanart", .suffix = {}},
    // Attract-Mode plays a game's video from its snap folder.
    {.media = Video, .folder = "snap", .suffix = {}},
};
// Its "snap" holds videos too, yet a folder of that name is taken to hold screenshots.
constexpr MediaFolderName kAttractModeNames[] = {
    {"snap", Screenshot}, {"title", TitleScreen}, {"flyer", BoxFront},
    {"wheel", Logo},      {"marquee", Marquee},   {"fanart", FanArt},
};
constexpr std::string_view kAttractModePictures[] = {"png", "jpg", "gif", "bmp"};

constexpr FrontEnd kAttractMode = {
    .layout = Layout::AttractMode,
    .cliName = "attract-mode",
    .shownName = "Attract-Mode",
    .messageName = "Attract-Mode",
    .description = "DEST/mastersystem/snap/Sonic The Hedgehog (USA, Europe).png (DEST: an artwork "
                   "root): a folder per artwork label, videos in snap",
    .systemColumn = "id",
    .mediaFolders = kAttractModeFolders,
    .writtenAsUnderscore = {},
    .picturesRead = kAttractModePictures,
    .videosPlayed = kVideoExtensions, // it plays what its video library plays
    .metadata = MetadataFile::None,
    .folderNames = kAttractModeNames,
};

constexpr std::array kFrontEnds = {kPlain, kRetroArch, kEsDe, kPegasus, kBatocera, kAttractMode};

// Layout's values index the table.
constexpr bool InLayoutOrder() {
    for (std::size_t i = 0; i < kFrontEnds.size(); ++i) {
        if (kFrontEnds[i].layout != static_cast<Layout>(i)) {
            return false;
        }
    }
    return true;
}
static_assert(InLayoutOrder(), "the front ends' records are in the order of Layout's values");

constexpr auto kAllLayouts = [] {
    std::array<Layout, kFrontEnds.size()> layouts{};
    std::ranges::transform(kFrontEnds, layouts.begin(), &FrontEnd::layout);
    return layouts;
}();

} // namespace

std::span<const FrontEnd> FrontEnds() {
    return kFrontEnds;
}

std::span<const Layout> AllLayouts() {
    return kAllLayouts;
}

const FrontEnd& FrontEndOf(Layout layout) {
    return kFrontEnds[static_cast<std::size_t>(layout)];
}

const FrontEnd* FrontEndOfColumn(std::string_view column) {
    const auto found = std::ranges::find(kFrontEnds, column, &FrontEnd::systemColumn);
    return column.empty() || found == kFrontEnds.end() ? nullptr : &*found;
}

std::string_view SystemFolderOf(const FrontEnd& frontEnd, const System& system) {
    return frontEnd.systemColumn.empty() ? std::string_view{}
                                         : system.FolderIn(frontEnd.systemColumn);
}

const MediaFolder* MediaFolderOf(const FrontEnd& frontEnd, MediaType media) {
    const auto found = std::ranges::find(frontEnd.mediaFolders, media, &MediaFolder::media);
    return found == frontEnd.mediaFolders.end() ? nullptr : &*found;
}

std::string NameForFrontEnd(const FrontEnd& frontEnd, std::string_view name) {
    std::string written(name);
    for (char& c : written) {
        if (frontEnd.writtenAsUnderscore.find(c) != std::string_view::npos) {
            c = '_';
        }
    }
    return written;
}

std::string_view MetadataFileName(MetadataFile file) {
    return file == MetadataFile::Gamelist ? "gamelist.xml" : std::string_view{};
}

bool IsLayoutEntryName(std::string_view name) {
    static const std::set<std::string_view, std::less<>> kNames = [] {
        std::set<std::string_view, std::less<>> names;
        for (const FrontEnd& frontEnd : kFrontEnds) {
            if (!MetadataFileName(frontEnd.metadata).empty()) {
                names.insert(MetadataFileName(frontEnd.metadata));
            }
            for (const MediaFolder& folder : frontEnd.mediaFolders) {
                names.insert(folder.folder.substr(0, folder.folder.find('/')));
            }
        }
        return names;
    }();
    return kNames.contains(name);
}

} // namespace tallowick
