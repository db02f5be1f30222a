// SPDX-License-Identifier: MIT
// Each layout's folders, names and formats, read from the front ends' records; see layout.h.
#include "layouts/layout.h"

#include "layouts/folder_name_key.h"
#include "layouts/systems.h"
#include "pictures/file_kinds.h"
#include "rows/name_parts.h"

#include <algorithm>

namespace tallowick {

namespace {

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

Written WrittenAs(const FrontEnd& frontEnd, MediaType media, std::string_view sourceName) {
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
        return Holds(frontEnd.picturesRead, extension) ? Kept(std::move(extension)) : AsPng();
    }
    if (kind == FileKind::Video && !Holds(frontEnd.videosPlayed, extension)) {
        return NotWritten(std::string(frontEnd.messageName) + " plays no ." + extension +
                          " videos");
    }
    return Kept(std::move(extension));
}

} // namespace

std::string_view LayoutName(Layout layout) {
    return FrontEndOf(layout).cliName;
}

std::optional<Layout> LayoutNamed(std::string_view name) {
    return ValueNamed(AllLayouts(), LayoutName, name);
}

std::string LayoutDescription(Layout layout) {
    return std::string(FrontEndOf(layout).description);
}

bool LayoutNeedsSystem(Layout layout) {
    return !FrontEndOf(layout).systemColumn.empty();
}

bool LayoutNeedsMediaType(Layout layout) {
    return !FrontEndOf(layout).mediaFolders.empty();
}

Placement PlaceCopy(Layout layout, const System* system, std::optional<MediaType> media,
                    std::string_view newName, std::string_view sourceName) {
    if (layout == Layout::Plain) {
        return {.target = std::string(newName), .convertToPng = false, .skipped = {}};
    }
    const FrontEnd& frontEnd = FrontEndOf(layout);
    const std::string frontEndName(frontEnd.messageName);
    if (system == nullptr || !media) {
        return Skipped("the system and the media type are needed for " + frontEndName);
    }
    const std::string_view systemFolder = SystemFolderOf(frontEnd, *system);
    if (systemFolder.empty()) {
        return Skipped(frontEndName + " has no folder for the system " + system->id);
    }
    const MediaFolder* place = MediaFolderOf(frontEnd, *media);
    if (place == nullptr) {
        return Skipped(frontEndName + " shows no " + std::string(MediaPlural(*media)));
    }
    const Written written = WrittenAs(frontEnd, *media, sourceName);
    if (!written.skipped.empty()) {
        return Skipped(written.skipped);
    }
    std::string target = std::string(systemFolder) + '/' + std::string(place->folder) + '/' +
                         NameForFrontEnd(frontEnd, BaseNameOf(newName)) +
                         std::string(place->suffix) + '.' + written.extension;
    return {.target = std::move(target), .convertToPng = written.convert, .skipped = {}};
}

} // namespace tallowick
