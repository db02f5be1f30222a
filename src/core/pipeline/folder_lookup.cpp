// SPDX-License-Identifier: MIT
// Both folders listed side by side, then the pass; see folder_lookup.h.
#include "pipeline/folder_lookup.h"

#include "layouts/front_ends.h"
#include "rows/name_parts.h"

#include <future>

namespace tallowick {

namespace {

// The listing goes with the files: its paths are taken, not copied.
FolderFiles FilesTaken(CFileListing& listing) {
    FolderFiles files;
    files.paths.reserve(listing.m_entries.size());
    for (FileEntry& entry : listing.m_entries) {
        files.paths.push_back(std::move(entry.path));
    }
    files.problems = std::move(listing.m_problems);
    return files;
}

// The pass over the two folders' files, which the lookup takes with it.
FolderLookup LookUpFiles(FolderFiles sources, FolderFiles roms, const LookupOptions& options,
                         const LookupControl& control) {
    FolderLookup lookup;
    lookup.sourcePaths = std::move(sources.paths);
    lookup.sourceProblems = std::move(sources.problems);
    lookup.romPaths = std::move(roms.paths);
    lookup.romProblems = std::move(roms.problems);
    lookup.rows = LookUpNames(lookup.romPaths, lookup.sourcePaths, options, control);
    return lookup;
}

} // namespace

CFileListing ReadFolder(const std::string& folder) {
    CFileListing listing;
    listing.SetFolder(folder, false);
    // Names and types are all that pairing and lookup need: the disk is asked nothing more.
    listing.Find("*.*", true, true, EntryDetail::NamesAndTypes);
    return listing;
}

FolderFiles FilesOfListing(CFileListing listing) {
    // What RelistFolder does after reading, its subfolders being left out there as they are here.
    std::erase_if(listing.m_entries, [](const FileEntry& entry) { return entry.isFolder; });
    listing.Sort(kSortByPath, false);
    return FilesTaken(listing);
}

FolderFiles ListFolderFiles(const std::string& folder) {
    CFileListing listing;
    // The lookup needs names: the disk is asked nothing more.
    RelistFolder(listing, folder, EntryDetail::NamesAndTypes);
    return FilesTaken(listing);
}

FolderLookup LookUpListedFolders(FolderFiles sources, const FolderFiles& roms,
                                 const LookupOptions& options, const LookupControl& control) {
    return LookUpFiles(std::move(sources), roms, options, control);
}

RomListing RomListingFor(Layout layout) {
    return layout == Layout::Plain ? RomListing::EveryFile : RomListing::LayoutsLeftOut;
}

void LeaveOutLayoutFiles(FolderFiles& roms) {
    std::erase_if(roms.paths,
                  [](const std::string& path) { return IsLayoutEntryName(FileNameOf(path)); });
}

FolderLookup LookUpFolders(const std::string& sourceFolder, const std::string& romFolder,
                           const LookupOptions& options, const LookupControl& control,
                           RomListing romListing) {
    // The two folders are listed side by side: most of the time goes to reading and sorting.
    auto roms = std::async(std::launch::async, [&] {
        FolderFiles files = ListFolderFiles(romFolder);
        if (romListing == RomListing::LayoutsLeftOut) {
            LeaveOutLayoutFiles(files);
        }
        return files;
    });
    FolderFiles sources = ListFolderFiles(sourceFolder);
    return LookUpFiles(std::move(sources), roms.get(), options, control);
}

} // namespace tallowick
