// SPDX-License-Identifier: MIT
// The kinds of artwork and the folder names that tell them; see media_type.h.
#include "layouts/media_type.h"

#include "layouts/folder_name_key.h"
#include "layouts/front_ends.h"

#include <array>

namespace tallowick {

namespace {

constexpr std::array kAllMediaTypes = {
    MediaType::Screenshot,    MediaType::TitleScreen, MediaType::BoxFront, MediaType::BoxBack,
    MediaType::Box3D,         MediaType::Logo,        MediaType::Marquee,  MediaType::FanArt,
    MediaType::PhysicalMedia, MediaType::Video,       MediaType::Manual,
};

/// Folder names as art packs and collections give them, each with the media type it holds:
/// LaunchBox's image folders, the Skraper media folders and the usual plain names. The front
/// ends' own names are in their records (front_ends.h).
constexpr MediaFolderName kPackFolderNames[] = {
    {"snaps", MediaType::Screenshot},
    {"Screenshot - Gameplay", MediaType::Screenshot},
    {"ingame", MediaType::Screenshot},
    {"titles", MediaType::TitleScreen},
    {"titlescreen", MediaType::TitleScreen},
    {"Screenshot - Game Title", MediaType::TitleScreen},
    {"boxarts", MediaType::BoxFront},
    {"boxart", MediaType::BoxFront},
    {"cover", MediaType::BoxFront},
    {"Box - Front", MediaType::BoxFront},
    {"boxfront", MediaType::BoxFront},
    {"flyers", MediaType::BoxFront},
    {"Box - Back", MediaType::BoxBack},
    {"boxback", MediaType::BoxBack},
    {"Box - 3D", MediaType::Box3D},
    {"logos", MediaType::Logo},
    {"logo", MediaType::Logo},
    {"wheels", MediaType::Logo},
    {"Clear Logo", MediaType::Logo},
    {"Arcade - Marquee", MediaType::Marquee},
    {"Fanart - Background", MediaType::FanArt},
    {"support", MediaType::PhysicalMedia},
    {"Cart - Front", MediaType::PhysicalMedia},
    {"Disc", MediaType::PhysicalMedia},
    {"video", MediaType::Video},
    {"manual", MediaType::Manual},
};

/// The media type of the first of `names` whose key is `key`.
std::optional<MediaType> MediaTypeNamedIn(std::span<const MediaFolderName> names,
                                          std::string_view key) {
    for (const MediaFolderName& name : names) {
        if (FolderNameKey(name.name) == key) {
            return name.media;
        }
    }
    return std::nullopt;
}

} // namespace

std::span<const MediaType> AllMediaTypes() {
    return kAllMediaTypes;
}

std::string_view MediaTypeName(MediaType type) {
    switch (type) {
    case MediaType::Screenshot:
        return "screenshot";
    case MediaType::TitleScreen:
        return "title";
    case MediaType::BoxFront:
        return "boxfront";
    case MediaType::BoxBack:
        return "boxback";
    case MediaType::Box3D:
        return "box3d";
    case MediaType::Logo:
        return "logo";
    case MediaType::Marquee:
        return "marquee";
    case MediaType::FanArt:
        return "fanart";
    case MediaType::PhysicalMedia:
        return "physicalmedia";
    case MediaType::Video:
        return "video";
    case MediaType::Manual:
        return "manual";
    }
    return {};
}

std::optional<MediaType> MediaTypeNamed(std::string_view name) {
    return ValueNamed(AllMediaTypes(), MediaTypeName, name);
}

std::optional<MediaType> MediaTypeOfFolder(std::string_view folderName) {
    const std::string key = FolderNameKey(folderName);
    for (const FrontEnd& frontEnd : FrontEnds()) {
        if (const auto media = MediaTypeNamedIn(frontEnd.folderNames, key)) {
            return media;
        }
    }
    return MediaTypeNamedIn(kPackFolderNames, key);
}

} // namespace tallowick
