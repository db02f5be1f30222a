// SPDX-License-Identifier: MIT
#include "matching/folder_lookup.h"

namespace tallowick {

namespace {

// The folder's files, and what of it could not be read.
void ListFiles(const std::string& folder, std::vector<std::string>& paths,
               std::vector<ListingProblem>& problems) {
    CFileListing listing;
    RelistFolder(listing, folder);
    paths = PathsOf(listing);
    // The problems are moved out only after PathsOf has read the listing, and the listing is not
    // touched again.
    problems = std::move(listing.m_problems);
}

} // namespace

FolderLookup LookUpFolders(const std::string& sourceFolder, const std::string& romFolder,
                           bool ignoreBrackets, const LookupControl& control,
                           const LookupOptions& options) {
    FolderLookup lookup;
    // The problems of each folder stay with that folder's paths in the lookup.
    ListFiles(sourceFolder, lookup.sourcePaths, lookup.sourceProblems);
    ListFiles(romFolder, lookup.romPaths, lookup.romProblems);
    // This needs both lists filled first. The ROM paths come before the source paths in this call.
    lookup.rows =
        LookUpNames(lookup.romPaths, lookup.sourcePaths, ignoreBrackets, control, options);
    return lookup;
}

} // namespace tallowick
