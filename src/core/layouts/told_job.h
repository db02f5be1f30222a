// SPDX-License-Identifier: MIT
// A job's system and media type told from its folders' names, as collections and art packs name
// them: "roms/Master System" with "thumbnails/Sega - Master System - Mark III/Named_Snaps".
#pragma once

#include "layouts/media_type.h"

#include <optional>
#include <string_view>

namespace tallowick {

struct System;
class SystemTable;

/// Which of a job's folders told what it is.
enum class JobFolder { Rom, Source, SourceParent };

/// The folder whose name told a value: which one it is, and its name (a view of the path given).
struct FolderClue {
    JobFolder folder = JobFolder::Rom;
    std::string_view name;
};

/// What the folders' names tell of a job; either may be unknown.
struct ToldJob {
    const System* system = nullptr;
    std::optional<MediaType> media = std::nullopt;
    /// Where each was told from, for a front end to say; none when it is unknown.
    std::optional<FolderClue> systemClue = std::nullopt;
    std::optional<FolderClue> mediaClue = std::nullopt;
};

/// The system is told by the ROM folder's name, else by the name of the source folder's parent
/// or the source folder's own (an art pack's "<system>/<media>" or "<media>/<system>"); the
/// media type by the source folder's name, else its parent's. Paths may end in '/'.
ToldJob TellJob(const SystemTable& systems, std::string_view romFolder,
                std::string_view sourceFolder);

} // namespace tallowick
