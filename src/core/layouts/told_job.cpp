// SPDX-License-Identifier: MIT
// A job's system and media type from its folders' names; see told_job.h.
#include "layouts/told_job.h"

#include "layouts/systems.h"
#include "rows/name_parts.h"

namespace tallowick {

namespace {

std::string_view WithoutTrailingSlashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    return path;
}

/// The folder's own name.
std::string_view LastName(std::string_view path) {
    return FileNameOf(WithoutTrailingSlashes(path));
}

/// The name of the folder's parent; empty at the top.
std::string_view ParentName(std::string_view path) {
    path = WithoutTrailingSlashes(path);
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : LastName(path.substr(0, slash));
}

} // namespace

ToldJob TellJob(const SystemTable& systems, std::string_view romFolder,
                std::string_view sourceFolder) {
    ToldJob told;
    for (const FolderClue clue : {FolderClue{JobFolder::Rom, LastName(romFolder)},
                                  FolderClue{JobFolder::SourceParent, ParentName(sourceFolder)},
                                  FolderClue{JobFolder::Source, LastName(sourceFolder)}}) {
        if (told.system == nullptr && !clue.name.empty()) {
            told.system = systems.Named(clue.name);
            told.systemClue = told.system != nullptr ? std::optional(clue) : std::nullopt;
        }
    }
    for (const FolderClue clue : {FolderClue{JobFolder::Source, LastName(sourceFolder)},
                                  FolderClue{JobFolder::SourceParent, ParentName(sourceFolder)}}) {
        if (!told.media) {
            told.media = MediaTypeOfFolder(clue.name);
            told.mediaClue = told.media ? std::optional(clue) : std::nullopt;
        }
    }
    return told;
}

} // namespace tallowick
