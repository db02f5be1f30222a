// SPDX-License-Identifier: MIT
// A job's system and media type from its folders' names; see told_job.h.
#include "layouts/told_job.h"

#include "layouts/systems.h"
#include "rows/name_parts.h"

namespace tallowick {

namespace {

/// The name of the folder's parent; empty at the top.
std::string_view ParentName(std::string_view path) {
    // Trailing slashes go first, or rfind would find the last '/' and give the folder's own name:
    // "a/b/" would yield "b" instead of "a".
    path = WithoutTrailingSlashes(path);
    const std::size_t slash = path.rfind('/');
    // A path with no '/' gives no parent. The empty name is then skipped by TellJob rather than
    // looked up.
    return slash == std::string_view::npos ? std::string_view()
                                           : FolderNameOf(path.substr(0, slash));
}

} // namespace

ToldJob TellJob(const SystemTable& systems, std::string_view romFolder,
                std::string_view sourceFolder) {
    ToldJob told;
    // The list's order is the order of trust. The first clue whose name the table knows sets the
    // system, and the clues after it are not looked up.
    for (const FolderClue clue : {FolderClue{JobFolder::Rom, FolderNameOf(romFolder)},
                                  FolderClue{JobFolder::SourceParent, ParentName(sourceFolder)},
                                  FolderClue{JobFolder::Source, FolderNameOf(sourceFolder)}}) {
        if (told.system == nullptr && !clue.name.empty()) {
            told.system = systems.Named(clue.name);
            // A name the table does not know leaves both the system and its clue empty, so the
            // next clue is tried.
            told.systemClue = told.system != nullptr ? std::optional(clue) : std::nullopt;
        }
    }
    // The media type is tried in the opposite order to the system: the source's own name first,
    // for an art pack's "<system>/<media>".
    for (const FolderClue clue : {FolderClue{JobFolder::Source, FolderNameOf(sourceFolder)},
                                  FolderClue{JobFolder::SourceParent, ParentName(sourceFolder)}}) {
        if (!told.media) {
            told.media = MediaTypeOfFolder(clue.name);
            told.mediaClue = told.media ? std::optional(clue) : std::nullopt;
        }
    }
    return told;
}

} // namespace tallowick
