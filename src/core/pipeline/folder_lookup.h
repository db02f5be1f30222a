// SPDX-License-Identifier: MIT
// Two folders listed and matched in one call, as both front ends start a lookup. Apart from the
// pass, which takes paths and knows nothing of folders.
#pragma once

#include "layouts/front_ends.h"
#include "listing/file_listing.h"
#include "matching/lookup_pass.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace tallowick {

/// What a lookup over two folders gives: the rows, the files they were made from, and what of
/// the folders could not be read.
struct FolderLookup {
    std::vector<ResultRow> rows;
    std::vector<std::string> sourcePaths; ///< the listed files to rename, in listing order
    std::vector<std::string> romPaths;    ///< the listed ROM files, in listing order
    std::vector<ListingProblem> sourceProblems;
    std::vector<ListingProblem> romProblems;
};

/// The files directly inside a folder, listed as a picked folder is, and what of it could not be
/// read.
struct FolderFiles {
    std::vector<std::string> paths;
    std::vector<ListingProblem> problems;
};

/// Lists the entries directly inside `folder`, files and subfolders, by their names and types,
/// in the order read: what a folder's files are taken from (see FilesOfListing).
CFileListing ReadFolder(const std::string& folder);

/// The files of a folder's listing (as ReadFolder gives it) as a picked folder's files are
/// listed (see RelistFolder): its subfolders left out, the files sorted, the listing taken.
FolderFiles FilesOfListing(CFileListing listing);

/// Lists the files directly inside `folder` the way a picked folder is listed (see RelistFolder).
FolderFiles ListFolderFiles(const std::string& folder);

/// Folders read already (as ReadFolder gives them) by their paths: a collection's pairing reads
/// every folder it looks into, and its lookups take the listings from there rather than reading
/// the folders again.
using ListedFolders = std::unordered_map<std::string, CFileListing>;

/// LookUpFolders with both folders listed already (a collection's pairs share their ROM
/// folder's listing): runs the lookup pass over `sources` and `roms`.
FolderLookup LookUpListedFolders(FolderFiles sources, const FolderFiles& roms,
                                 const LookupOptions& options = {},
                                 const LookupControl& control = {});

/// Which files of a ROM folder are ROMs.
enum class RomListing {
    EveryFile,      ///< every file directly in it, as the plain layout takes them
    LayoutsLeftOut, ///< all but a front end's own files there (see IsLayoutEntryName)
};

/// Which files of a ROM folder are ROMs where the copies are laid out for `layout`: every file
/// for the plain layout; where a front end's layout is at work, none of the files it keeps.
RomListing RomListingFor(Layout layout);

/// Leaves the files of a front end's layout (its gamelist.xml...) out of a ROM folder's files.
void LeaveOutLayoutFiles(FolderFiles& roms);

/// The pipeline of both front ends: lists the files directly inside `sourceFolder` and
/// `romFolder` the way a picked folder is listed (see RelistFolder; either folder may end in
/// '/' or not), the ROMs as `romListing` says, then runs the lookup pass over them as `options`
/// and `control` ask.
FolderLookup LookUpFolders(const std::string& sourceFolder, const std::string& romFolder,
                           const LookupOptions& options = {}, const LookupControl& control = {},
                           RomListing romListing = RomListing::EveryFile);

} // namespace tallowick
