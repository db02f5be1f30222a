// SPDX-License-Identifier: MIT
// The state the main window's parts share besides the rows: the folders picked, the files a copy
// must only read, and how the copies are laid out. Kept below the parts so that none of them
// includes the window.
#pragma once

#include "collection/collection_pairing.h"
#include "copy/copy_outcome.h"
#include "jobs/copy_job.h"
#include "layouts/laid_out_rows.h"
#include "listing/file_listing.h"
#include "matching/match_options.h"
#include "pipeline/folder_lookup.h"
#include "ui/session/folder_path.h"

#include <string>
#include <utility>
#include <vector>

/// What the main window's commands work on besides the rows: the three folders, the ROM folders
/// whose rows the list holds, the files that a copy must never replace, the row count of the
/// last lookup pass, how names are matched, and the layout the copies are made in. Folders are
/// empty until picked.
class Session {
public:
    /// The ranked candidates a lookup keeps per row: as many as the number keys can pick.
    static constexpr std::size_t kCandidatesKept = 9;

    const FolderPath& SourceFolder() const { return m_strSourceFolder; }
    const FolderPath& RomFolder() const { return m_strRomFolder; }
    const FolderPath& DestFolder() const { return m_strDestFolder; }
    void SetSourceFolder(FolderPath folder) { m_strSourceFolder = std::move(folder); }
    void SetRomFolder(FolderPath folder) { m_strRomFolder = std::move(folder); }
    void SetDestFolder(FolderPath folder) { m_strDestFolder = std::move(folder); }
    /// Forgets the destination folder, as when the window opens.
    void ClearDestFolder() { m_strDestFolder = {}; }

    /// Lists the source folder afresh; gives what it found.
    const tallowick::CFileListing& RelistSourceFolder();

    /// The rows of the last lookup pass: those a ROM pick added, or those a rerun proposed anew.
    int LastPassRowCount() const { return m_nRowCount; }
    void SetLastPassRowCount(int rows) { m_nRowCount = rows; }

    /// The ROM folders whose rows the list holds, in the order picked (see ListRow::romFolder).
    const std::vector<FolderPath>& RomFolders() const { return m_romFolders; }
    /// The same, as the core takes folders.
    std::vector<std::string> RomFolderBytes() const;
    /// Notes the lookup of the ROM folder picked last, whose rows go below the others; gives
    /// the folder's number.
    int AddLookupOfRomFolder(const tallowick::FolderLookup& lookup);
    /// Notes lookups made anew over every ROM folder, one each, in order.
    void RenewLookups(const std::vector<tallowick::FolderLookup>& lookups);
    /// Forgets the ROM folders and the files of the rows, once the list is emptied.
    void ForgetRows();
    /// Works on a list opened from a file from now on: its source folder, the ROM folders its
    /// rows name, and the files its rows name, which a copy only reads.
    void UseOpenedList(FolderPath sourceFolder, std::vector<FolderPath> romFolders,
                       std::vector<std::string> sourcePaths, std::vector<std::string> romPaths);

    /// The files the list's rows were made from, which a copy only reads.
    tallowick::CopyOptions InputsToKeep() const;
    /// True when `folder` is the source folder, however it is spelt.
    bool IsSourceFolder(const std::string& folder) const { return IsSourceFolderOf(-1, folder); }
    /// True when `folder` is the folder of SourceFolderOf(romFolder), however it is spelt.
    bool IsSourceFolderOf(int romFolder, const std::string& folder) const;

    /// The pairs of folders of the collection whose rows the list holds, in the order of the
    /// ROM folders (a row's romFolder is its pair's index); empty in a job of one source folder.
    const std::vector<tallowick::CollectionPair>& CollectionPairs() const { return m_pairs; }
    /// Works on a collection's rows from now on: each pair's art folder is the source folder of
    /// its rows, its ROM folder theirs; the files listed are only read by a copy.
    void UseCollection(std::vector<tallowick::CollectionPair> pairs,
                       std::vector<std::string> sourcePaths, std::vector<std::string> romPaths);
    /// True when the row's files are known to lie where the session looks: a row of no
    /// collection, or one of a system and media type the collection's pairs hold.
    bool HoldsPairOf(const tallowick::ResultRow& row) const;
    /// The folder of the files to rename that rows of ROM folder `romFolder` were matched in: its
    /// pair's art folder in a collection, else the source folder.
    const std::string& SourceFolderOf(int romFolder) const;
    /// A file chosen by hand as a match, by its full path: a copy must not replace it either.
    void ProtectFile(std::string path) { m_listedSourcePaths.push_back(std::move(path)); }

    /// The ROM folder that tells the job's system: the last one the list holds rows of, else the
    /// one picked last; empty when there is none.
    const FolderPath& RomFolderOfJob() const;
    /// How the lookups match names: what found the list's rows, and what the next lookup uses.
    const tallowick::MatchOptions& Matching() const { return m_matching; }
    void SetMatching(const tallowick::MatchOptions& options) { m_matching = options; }

    /// How "Go!" and "Rename" lay the copies out; the plain folder until a layout is chosen.
    const tallowick::LayoutChoice& CopyLayout() const { return m_copyLayout; }
    void SetCopyLayout(const tallowick::LayoutChoice& choice) { m_copyLayout = choice; }
    /// The job the list's rows are copied by: a collection's pairs, or the folders picked, laid
    /// out as CopyLayout() says. Views the session's pairs.
    tallowick::CopyJob CopyJobOfList() const;

private:
    FolderPath m_strSourceFolder;
    FolderPath m_strRomFolder; ///< picked last
    FolderPath m_strDestFolder;
    tallowick::CFileListing m_sourceListing; ///< listed at its pick; the lookup lists it afresh
    int m_nRowCount = 0;
    std::vector<FolderPath> m_romFolders;
    /// The files to rename of the last lookup pass and the ROM files of every pass since the
    /// list was last emptied.
    std::vector<std::string> m_listedSourcePaths;
    std::vector<std::string> m_listedRomPaths;
    tallowick::LayoutChoice m_copyLayout;
    tallowick::MatchOptions m_matching{.candidates = kCandidatesKept};
    std::vector<tallowick::CollectionPair> m_pairs;
    std::vector<std::string> m_artFolders; ///< of each pair, ending in '/'
};
