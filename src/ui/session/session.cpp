// SPDX-License-Identifier: MIT
// The state the main window's parts share; see session.h.
#include "ui/session/session.h"

#include "collection/collection_rows.h"

#include <sys/stat.h>

// Relists the source folder into the same member listing, keeping names and types only, and
// returns that member, so what the reference shows changes with the next relist.
const tallowick::CFileListing& Session::RelistSourceFolder() {
    tallowick::RelistFolder(m_sourceListing, m_strSourceFolder.Bytes(),
                            tallowick::EntryDetail::NamesAndTypes);
    return m_sourceListing;
}

// The folder recorded is the one picked last, so the returned number is its index in m_romFolders:
// with two folders already held, the new one is 2. The files to rename are replaced by this
// pass's, while ROM files build up over every pass.
int Session::AddLookupOfRomFolder(const tallowick::FolderLookup& lookup) {
    m_romFolders.push_back(m_strRomFolder);
    m_listedSourcePaths = lookup.sourcePaths;
    m_listedRomPaths.insert(m_listedRomPaths.end(), lookup.romPaths.begin(), lookup.romPaths.end());
    return static_cast<int>(m_romFolders.size()) - 1;
}

// ROM files are rebuilt from every lookup, in order. Without a collection only the last lookup's
// files to rename are kept, as in AddLookupOfRomFolder; with no lookups at all they stay as they
// were.
void Session::RenewLookups(const std::vector<tallowick::FolderLookup>& lookups) {
    m_listedRomPaths.clear();
    for (const tallowick::FolderLookup& lookup : lookups) {
        m_listedRomPaths.insert(m_listedRomPaths.end(), lookup.romPaths.begin(),
                                lookup.romPaths.end());
    }
    if (!m_pairs.empty()) {
        // A collection's lookups are each of its own art folder: every one is an input.
        m_listedSourcePaths.clear();
        for (const tallowick::FolderLookup& lookup : lookups) {
            m_listedSourcePaths.insert(m_listedSourcePaths.end(), lookup.sourcePaths.begin(),
                                       lookup.sourcePaths.end());
        }
    } else if (!lookups.empty()) {
        m_listedSourcePaths = lookups.back().sourcePaths;
    }
}

// The picked folders and the last pass's row count are left as they are.
void Session::ForgetRows() {
    m_pairs.clear();
    m_artFolders.clear();
    m_listedSourcePaths.clear();
    m_listedRomPaths.clear();
    m_romFolders.clear();
}

std::vector<std::string> Session::RomFolderBytes() const {
    std::vector<std::string> folders;
    folders.reserve(m_romFolders.size());
    for (const FolderPath& folder : m_romFolders) {
        folders.push_back(folder.Bytes());
    }
    return folders;
}

// Emptying the pairs and art folders makes the list a job of one source folder, so SourceFolderOf
// and CopyJobOfList fall back to the source folder.
void Session::UseOpenedList(FolderPath sourceFolder, std::vector<FolderPath> romFolders,
                            std::vector<std::string> sourcePaths,
                            std::vector<std::string> romPaths) {
    SetSourceFolder(std::move(sourceFolder));
    m_romFolders = std::move(romFolders);
    m_listedSourcePaths = std::move(sourcePaths);
    m_listedRomPaths = std::move(romPaths);
    m_nRowCount = 0;
    m_pairs.clear();
    m_artFolders.clear();
}

// ROM folders and art folders are filled in pair order, so a row's romFolder index addresses the
// pair, its ROM folder and its art folder alike. The source folder is emptied, since each pair's
// art folder takes its place.
void Session::UseCollection(std::vector<tallowick::CollectionPair> pairs,
                            std::vector<std::string> sourcePaths,
                            std::vector<std::string> romPaths) {
    m_romFolders.clear();
    m_artFolders.clear();
    for (const tallowick::CollectionPair& pair : pairs) {
        m_romFolders.emplace_back(pair.romFolder);
        m_artFolders.push_back(FolderPath(pair.artFolder).Bytes());
    }
    m_pairs = std::move(pairs);
    m_strSourceFolder = {};
    m_listedSourcePaths = std::move(sourcePaths);
    m_listedRomPaths = std::move(romPaths);
    m_nRowCount = 0;
}

// A row with neither system nor media belongs to no collection and is always held.
bool Session::HoldsPairOf(const tallowick::ResultRow& row) const {
    return (row.system.empty() && row.media.empty()) || tallowick::PairOfRow(m_pairs, row);
}

// Any index outside the art folders, such as -1 or any index when no collection is loaded, gives
// the source folder.
const std::string& Session::SourceFolderOf(int romFolder) const {
    if (romFolder >= 0 && static_cast<std::size_t>(romFolder) < m_artFolders.size()) {
        return m_artFolders[static_cast<std::size_t>(romFolder)];
    }
    return m_strSourceFolder.Bytes();
}

tallowick::CopyOptions Session::InputsToKeep() const {
    return {.sourceFiles = m_listedSourcePaths, .romFiles = m_listedRomPaths};
}

// Compares device and inode numbers, so two spellings of one folder, such as a path through a
// symbolic link, count as the same; false when either path cannot be stat'ed.
bool Session::IsSourceFolderOf(int romFolder, const std::string& folder) const {
    struct stat oneStat {};
    struct stat otherStat {};
    return ::stat(folder.c_str(), &oneStat) == 0 &&
           ::stat(SourceFolderOf(romFolder).c_str(), &otherStat) == 0 &&
           oneStat.st_dev == otherStat.st_dev && oneStat.st_ino == otherStat.st_ino;
}

const FolderPath& Session::RomFolderOfJob() const {
    return m_romFolders.empty() ? m_strRomFolder : m_romFolders.back();
}

// A collection's job takes only the layout and maximum width of the copy layout; its journal goes
// to the source folder, which UseCollection left empty unless it was set again since.
tallowick::CopyJob Session::CopyJobOfList() const {
    if (!m_pairs.empty()) {
        return tallowick::CollectionCopies{.layout = m_copyLayout.layout,
                                           .maxWidth = m_copyLayout.maxWidth,
                                           .pairs = m_pairs,
                                           .journalArtFolder = m_strSourceFolder.Bytes()};
    }
    return tallowick::FolderCopies{.layout = m_copyLayout,
                                   .sourceFolder = m_strSourceFolder.Bytes(),
                                   .romFolders = RomFolderBytes()};
}
