// SPDX-License-Identifier: MIT
// Each layout's folders, names and formats; see layout.h.
#include "layouts/layout.h"

#include "layouts/folder_name_key.h"
#include "layouts/systems.h"
#include "pictures/file_kinds.h"
#include "rows/name_parts.h"

#include <algorithm>
#include <array>

namespace tallowick {

namespace {

constexpr std::array kAllLayouts = {Layout::Plain,   Layout::RetroArch, Layout::EsDe,
                                    Layout::Pegasus, Layout::Batocera,  Layout::AttractMode};

/// What a source file is, told from its extension.
enum class FileKind { Picture, Video, Manual, Other };

/// Extensions without their dot, in lower case.
using Extensions = std::span<const std::string_view>;

bool Holds(Extensions extensions, std::string_view extension) {
    return std::ranges::find(extensions, extension) != extensions.end();
}

FileKind KindOf(std::string_view extension) {
    if (Holds(kPictureExtensions, extension)) {
        return FileKind::Picture;
    }
    if (Holds(kVideoExtensions, extension)) {
        return FileKind::Video;
    }
    return extension == "pdf" ? FileKind::Manual : FileKind::Other;
}

FileKind KindFor(MediaType media) {
    switch (media) {
    case MediaType::Video:
        return FileKind::Video;
    case MediaType::Manual:
        return FileKind::Manual;
    default:
        return FileKind::Picture;
    }
}

std::string_view FrontEndName(Layout layout) {
    switch (layout) {
    case Layout::Plain:
        return "the plain layout";
    case Layout::RetroArch:
        return "RetroArch";
    case Layout::EsDe:
        return "ES-DE";
    case Layout::Pegasus:
        return "Pegasus";
    case Layout::Batocera:
        return "Batocera";
    case Layout::AttractMode:
        return "Attract-Mode";
    }
    return {};
}

/// The media type as a sentence names files of it.
std::string_view MediaPlural(MediaType media) {
    switch (media) {
    case MediaType::Screenshot:
        return "screenshots";
    case MediaType::TitleScreen:
        return "title screens";
    case MediaType::BoxFront:
        return "box fronts";
    case MediaType::BoxBack:
        return "box backs";
    case MediaType::Box3D:
        return "3D boxes";
    case MediaType::Logo:
        return "logos";
    case MediaType::Marquee:
        return "marquees";
    case MediaType::FanArt:
        return "fan art";
    case MediaType::PhysicalMedia:
        return "pictures of physical media";
    case MediaType::Video:
        return "videos";
    case MediaType::Manual:
        return "manuals";
    }
    return {};
}

/// Where a layout puts files of one media type: a folder below the system's, and for Batocera
/// the end of the name ("-image").
struct MediaPlace {
    std::string_view folder;
    std::string_view suffix = {};
};

std::optional<MediaPlace> RetroArchPlace(MediaType media) {
    switch (media) {
    case MediaType::Screenshot:
        return MediaPlace{"Named_Snaps"};
    case MediaType::TitleScreen:
        return MediaPlace{"Named_Titles"};
    case MediaType::BoxFront:
        return MediaPlace{"Named_Boxarts"};
    case MediaType::Logo:
        return MediaPlace{"Named_Logos"};
    default:
        return std::nullopt;
    }
}

std::optional<MediaPlace> EsDePlace(MediaType media) {
    switch (media) {
    case MediaType::Screenshot:
        return MediaPlace{"screenshots"};
    case MediaType::TitleScreen:
        return MediaPlace{"titlescreens"};
    case MediaType::BoxFront:
        return MediaPlace{"covers"};
    case MediaType::BoxBack:
        return MediaPlace{"backcovers"};
    case MediaType::Box3D:
        return MediaPlace{"3dboxes"};
    case MediaType::Logo:
    case MediaType::Marquee:
        return MediaPlace{"marquees"}; // ES-DE shows logos from its marquee folder
    case MediaType::FanArt:
        return MediaPlace{"fanart"};
    case MediaType::PhysicalMedia:
        return MediaPlace{"physicalmedia"};
    case MediaType::Video:
        return MediaPlace{"videos"};
    case MediaType::Manual:
        return MediaPlace{"manuals"};
    }
    return std::nullopt;
}

std::optional<MediaPlace> PegasusPlace(MediaType media) {
    switch (media) {
    case MediaType::Screenshot:
        return MediaPlace{"media/screenshot"};
    case MediaType::TitleScreen:
        return MediaPlace{"media/screenshottitle"};
    case MediaType::BoxFront:
        return MediaPlace{"media/box2dfront"};
    case MediaType::BoxBack:
        return MediaPlace{"media/box2dback"};
    case MediaType::Box3D:
        return MediaPlace{"media/box3d"};
    case MediaType::Logo:
        return MediaPlace{"media/wheel"};
    case MediaType::Marquee:
        return MediaPlace{"media/screenmarquee"};
    case MediaType::FanArt:
        return MediaPlace{"media/fanart"};
    case MediaType::Video:
        return MediaPlace{"media/videos"};
    default:
        return std::nullopt;
    }
}

std::optional<MediaPlace> BatoceraPlace(MediaType media) {
    switch (media) {
    case MediaType::Screenshot:
        return MediaPlace{"images", "-image"};
    case MediaType::TitleScreen:
        return MediaPlace{"images", "-titleshot"};
    case MediaType::BoxFront:
        return MediaPlace{"images", "-thumb"};
    case MediaType::BoxBack:
        return MediaPlace{"images", "-boxback"};
    case MediaType::Logo:
        return MediaPlace{"images", "-wheel"};
    case MediaType::Marquee:
        return MediaPlace{"images", "-marquee"};
    case MediaType::FanArt:
        return MediaPlace{"images", "-fanart"};
    case MediaType::Video:
        return MediaPlace{"videos", "-video"};
    case MediaType::Manual:
        return MediaPlace{"manuals", "-manual"};
    default:
        return std::nullopt;
    }
}

std::optional<MediaPlace> AttractModePlace(MediaType media) {
    switch (media) {
    case MediaType::Screenshot:
    case MediaType::Video: // Attract-Mode plays a game's video from its snap folder
        return MediaPlace{"snap"};
    case MediaType::TitleScreen:
        return MediaPlace{"title"};
    case MediaType::BoxFront:
        return MediaPlace{"flyer"};
    case MediaType::Logo:
        return MediaPlace{"wheel"};
    case MediaType::Marquee:
        return MediaPlace{"marquee"};
    case MediaType::FanArt:
        return MediaPlace{"fanart"};
    default:
        return std::nullopt;
    }
}

std::optional<MediaPlace> PlaceOfMedia(Layout layout, MediaType media) {
    switch (layout) {
    case Layout::Plain:
        return MediaPlace{};
    case Layout::RetroArch:
        return RetroArchPlace(media);
    case Layout::EsDe:
        return EsDePlace(media);
    case Layout::Pegasus:
        return PegasusPlace(media);
    case Layout::Batocera:
        return BatoceraPlace(media);
    case Layout::AttractMode:
        return AttractModePlace(media);
    }
    return std::nullopt;
}

/// The system's folder in the layout; empty when the table gives the front end none.
std::string_view SystemFolder(Layout layout, const System& system) {
    switch (layout) {
    case Layout::RetroArch:
        return system.FolderIn("retroarch");
    case Layout::EsDe:
        return system.FolderIn("es_de");
    case Layout::Batocera:
        return system.FolderIn("batocera");
    case Layout::Pegasus:
    case Layout::AttractMode:
    case Layout::Plain:
        return system.id;
    }
    return {};
}

/// The formats the layout's front end reads as they are, by kind of file.
Extensions PicturesRead(Layout layout) {
    static constexpr std::string_view kPng[] = {"png"};
    static constexpr std::string_view kPngJpg[] = {"png", "jpg"};
    static constexpr std::string_view kPngJpgWebp[] = {"png", "jpg", "webp"};
    static constexpr std::string_view kPngJpgGifBmp[] = {"png", "jpg", "gif", "bmp"};
    switch (layout) {
    case Layout::RetroArch:
        return kPng;
    case Layout::EsDe:
    case Layout::Batocera:
        return kPngJpg;
    case Layout::Pegasus:
        return kPngJpgWebp;
    case Layout::AttractMode:
        return kPngJpgGifBmp;
    case Layout::Plain:
        break;
    }
    return {};
}

Extensions VideosPlayed(Layout layout) {
    static constexpr std::string_view kEsDe[] = {"mp4", "mkv", "avi", "wmv", "mov"};
    static constexpr std::string_view kPegasus[] = {"webm", "mp4", "avi"};
    static constexpr std::string_view kBatocera[] = {"mp4"};
    switch (layout) {
    case Layout::EsDe:
        return kEsDe;
    case Layout::Pegasus:
        return kPegasus;
    case Layout::Batocera:
        return kBatocera;
    case Layout::AttractMode:
        return kVideoExtensions; // it plays what its video library plays
    case Layout::RetroArch:
    case Layout::Plain:
        break;
    }
    return {};
}

Placement Skipped(std::string reason) {
    return {.target = {}, .convertToPng = false, .skipped = std::move(reason)};
}

/// The extension the copy is written under, and whether it is converted; or why it has none.
struct Written {
    std::string extension;
    bool convert = false;
    std::string skipped;
};

Written Kept(std::string extension) {
    return {.extension = std::move(extension), .convert = false, .skipped = {}};
}

Written AsPng() {
    return {.extension = "png", .convert = true, .skipped = {}};
}

Written NotWritten(std::string why) {
    return {.extension = {}, .convert = false, .skipped = std::move(why)};
}

/// What a file of the media type must be.
std::string_view KindWanted(MediaType media) {
    switch (KindFor(media)) {
    case FileKind::Video:
        return "a video";
    case FileKind::Manual:
        return "a PDF manual";
    case FileKind::Picture:
    case FileKind::Other:
        break;
    }
    return "a picture";
}

Written WrittenAs(Layout layout, MediaType media, std::string_view sourceName) {
    std::string extension = LowerExtensionOf(sourceName);
    const FileKind kind = KindOf(extension);
    if (kind != KindFor(media)) {
        return NotWritten("not " + std::string(KindWanted(media)) + " (" +
                          std::string(MediaPlural(media)) + " were asked for)");
    }
    if (extension == "jpeg") {
        extension = "jpg"; // the front ends that read JPEG look for .jpg
    }
    if (kind == FileKind::Picture) {
        return Holds(PicturesRead(layout), extension) ? Kept(std::move(extension)) : AsPng();
    }
    if (kind == FileKind::Video && !Holds(VideosPlayed(layout), extension)) {
        return NotWritten(std::string(FrontEndName(layout)) + " plays no ." + extension +
                          " videos");
    }
    return Kept(std::move(extension));
}

} // namespace

std::span<const Layout> AllLayouts() {
    return kAllLayouts;
}

std::string_view LayoutName(Layout layout) {
    switch (layout) {
    case Layout::Plain:
        return "plain";
    case Layout::RetroArch:
        return "retroarch";
    case Layout::EsDe:
        return "es-de";
    case Layout::Pegasus:
        return "pegasus";
    case Layout::Batocera:
        return "batocera";
    case Layout::AttractMode:
        return "attract-mode";
    }
    return {};
}

std::optional<Layout> LayoutNamed(std::string_view name) {
    return ValueNamed(AllLayouts(), LayoutName, name);
}

std::string LayoutDescription(Layout layout) {
    switch (layout) {
    case Layout::Plain:
        return "DEST/Sonic The Hedgehog (USA, Europe).png: every copy in DEST, named after its "
               "ROM with its source's extension";
    case Layout::RetroArch:
        return "DEST/Sega - Master System - Mark III/Named_Snaps/Rockman _ Forte (Japan).png "
               "(DEST: RetroArch's thumbnails folder): & * / : ` \" < > ? \\ | written as _, "
               "pictures as PNG, no videos or manuals";
    case Layout::EsDe:
        return "DEST/mastersystem/screenshots/Sonic The Hedgehog (USA, Europe).png (DEST: "
               "ES-DE's downloaded_media folder): PNG or JPG kept, other pictures as PNG, "
               "videos and PDF manuals in their own folders";
    case Layout::Pegasus:
        return "DEST/mastersystem/media/screenshot/Sonic The Hedgehog (USA, Europe).png (DEST: "
               "the ROMs root, a folder per system): PNG, JPG or WebP kept, other pictures as PNG";
    case Layout::Batocera:
        return "DEST/mastersystem/images/Sonic The Hedgehog (USA, Europe)-image.png (DEST: the "
               "ROMs root, a folder per system): PNG or JPG kept, other pictures as PNG, MP4 "
               "videos and PDF manuals beside";
    case Layout::AttractMode:
        return "DEST/mastersystem/snap/Sonic The Hedgehog (USA, Europe).png (DEST: an artwork "
               "root): a folder per artwork label, videos in snap";
    }
    return {};
}

bool LayoutNeedsSystem(Layout layout) {
    return layout != Layout::Plain;
}

bool LayoutNeedsMediaType(Layout layout) {
    return layout != Layout::Plain;
}

Placement PlaceCopy(Layout layout, const System* system, std::optional<MediaType> media,
                    std::string_view newName, std::string_view sourceName) {
    if (layout == Layout::Plain) {
        return {.target = std::string(newName), .convertToPng = false, .skipped = {}};
    }
    if (system == nullptr || !media) {
        return Skipped("the system and the media type are needed for " +
                       std::string(FrontEndName(layout)));
    }
    const std::string_view systemFolder = SystemFolder(layout, *system);
    if (systemFolder.empty()) {
        return Skipped(std::string(FrontEndName(layout)) + " has no folder for the system " +
                       system->id);
    }
    const std::optional<MediaPlace> place = PlaceOfMedia(layout, *media);
    if (!place) {
        return Skipped(std::string(FrontEndName(layout)) + " shows no " +
                       std::string(MediaPlural(*media)));
    }
    const Written written = WrittenAs(layout, *media, sourceName);
    if (!written.skipped.empty()) {
        return Skipped(written.skipped);
    }
    std::string base(BaseNameOf(newName));
    if (layout == Layout::RetroArch) {
        base = RetroArchThumbnailName(base);
    }
    std::string target = std::string(systemFolder) + '/' + std::string(place->folder) + '/' + base +
                         std::string(place->suffix) + '.' + written.extension;
    return {.target = std::move(target), .convertToPng = written.convert, .skipped = {}};
}

std::string RetroArchThumbnailName(std::string_view name) {
    std::string thumbnail(name);
    for (char& c : thumbnail) {
        if (std::string_view("&*/:`\"<>?\\|").find(c) != std::string_view::npos) {
            c = '_';
        }
    }
    return thumbnail;
}

} // namespace tallowick
