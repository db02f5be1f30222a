// SPDX-License-Identifier: MIT
// Both folders listed side by side, then the pass; see folder_lookup.h.
#include "pipeline/folder_lookup.h"

#include <future>

namespace tallowick {

namespace {

// The folder's files, and what of it could not be read.
void ListFiles(const std::string& folder, std::vector<std::string>& paths,
               std::vector<ListingProblem>& problems) {
    CFileListing listing;
    // The lookup needs names: the disk is asked nothing more.
    RelistFolder(listing, folder, EntryDetail::NamesAndTypes);
    // The listing goes with this call: its paths are taken, not copied.
    paths.reserve(listing.m_entries.size());
    for (FileEntry& entry : listing.m_entries) {
        paths.push_back(std::move(entry.path));
    }
    problems = std::move(listing.m_problems);
}

} // namespace

FolderLookup LookUpFolders(const std::string& sourceFolder, const std::string& romFolder,
                           bool ignoreBrackets, const LookupControl& control,
                           const LookupOptions& options) {
    FolderLookup lookup;
    // The two folders are listed side by side: most of the time goes to reading and sorting.
    auto roms = std::async(std::launch::async,
                           [&] { ListFiles(romFolder, lookup.romPaths, lookup.romProblems); });
    ListFiles(sourceFolder, lookup.sourcePaths, lookup.sourceProblems);
    roms.get();
    lookup.rows =
        LookUpNames(lookup.romPaths, lookup.sourcePaths, ignoreBrackets, control, options);
    return lookup;
}

} // namespace tallowick
