// SPDX-License-Identifier: MIT
// The listing of a folder's files as both front ends take it: its entries, their order, and what
// could not be read. Built on directory_reader.h, which reads a single folder.
#pragma once

#include "listing/directory_reader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallowick {

/// The attribute bit of a folder.
inline constexpr std::uint32_t kAttributeFolder = 0x10;

/// One listed file or folder.
struct FileEntry {
    std::string path;                ///< listed folder, '/', then the name exactly as read
    bool isFolder = false;           ///< the folder bit of `attributes` is set
    std::uint32_t attributes = 0;    ///< attribute word: 0x10 folder, 0x01 read-only, 0x02 hidden
    std::uint64_t creationTime = 0;  ///< 100-ns intervals since 1601-01-01 UTC
    std::uint64_t reserved = 0;      ///< never set, never read; always 0
    std::uint64_t lastWriteTime = 0; ///< 100-ns intervals since 1601-01-01 UTC
    std::uint64_t size = 0;          ///< bytes
    /// The attributes (but the folder bit), times and size are set; false for an entry listed
    /// with EntryDetail::NamesAndTypes until CFileListing::FillDetails looks them up.
    bool detailsKnown = true;
    /// A regular file, or a link to one: not a named pipe, a device, a socket or a link that
    /// points nowhere, which are listed as files too.
    bool isRegularFile = false;
};

/// Something Find could not read.
struct ListingProblem {
    enum class Kind {
        FolderNotListed, ///< the folder could not be opened: nothing of it is listed
        FolderCutShort,  ///< reading the folder failed before its end: the rest is missing
        EntryNotExamined ///< one name of the folder could not be looked at: it is left out
    };
    Kind kind = Kind::EntryNotExamined;
    std::string path; ///< the folder, or the entry inside it, as the listing would name it
    int error = 0;    ///< errno of the failed step

    /// What went wrong, for a person to read: "cannot list the folder: Permission denied".
    std::string Reason() const;
};

/// The sort keys of CFileListing::Sort.
enum SortKey : int { kSortByPath = 1, kSortByLastWriteTime = 2, kSortBySize = 3 };

/// A folder's files (and, on request, subfolders and their whole tree) as FileEntry records.
class CFileListing {
public:
    CFileListing() = default;
    // Declared, since the destructor is: a listing of thousands of names handed on is moved,
    // not copied.
    CFileListing(const CFileListing&) = default;
    CFileListing(CFileListing&&) noexcept = default;
    CFileListing& operator=(const CFileListing&) = default;
    CFileListing& operator=(CFileListing&&) noexcept = default;
    virtual ~CFileListing() = default;

    /// Stores the folder (trailing separators removed) and appends it to the folders that Find
    /// searches, after all of its subfolders when `includeSubfolders` is set. Always true.
    bool SetFolder(std::string_view folderPath, bool includeSubfolders);

    /// Appends to m_entries the names in every non-empty folder of m_folders that match
    /// `pattern` ("*.*" and "*" match every name), files and folders as the flags ask. "." and
    /// ".." are never listed. A folder that cannot be read contributes nothing, an entry that
    /// cannot be examined is left out, and each is recorded in m_problems. With
    /// EntryDetail::NamesAndTypes the entries get their paths and folder bits only (their other
    /// details on request, see FillDetails), and the disk is asked far less. False only when
    /// memory ran out while a folder was read.
    bool Find(std::string_view pattern, bool includeFiles, bool includeFolders,
              EntryDetail detail = EntryDetail::All);

    /// Looks up the attributes, times and size of every entry listed without them. False when
    /// some could not be examined; those keep zeros.
    bool FillDetails();

    /// Reorders m_entries by `key` (see SortKey); any other key leaves them as they are.
    /// Always true.
    bool Sort(int key, bool descending);

    bool ClearFolders();
    /// Empties m_entries and m_problems.
    bool ClearEntries();

    std::string m_strFolder;                ///< the folder last given to SetFolder, stripped
    std::vector<std::string> m_folders;     ///< the folders Find searches, in search order
    std::vector<FileEntry> m_entries;       ///< what Find appended, until Sort reorders it
    std::vector<ListingProblem> m_problems; ///< what Find could not read, in the order met

private:
    bool ListFolder(const std::string& folder, std::string_view pattern, bool includeFiles,
                    bool includeFolders, EntryDetail detail);
};

/// Removes trailing separators ('/'); the root folder "/" keeps its one. White space is part of
/// a name, so "/x/ " (the folder " " inside "/x") stays as it is.
void StripTrailingSeparator(std::string& path);

/// Appends every folder below `parent` to `folders`, depth first, each after its own subfolders.
/// Always true, also when `parent` cannot be read. An empty `parent` has no subfolders.
bool CollectSubfolders(std::vector<std::string>& folders, const std::string& parent);

/// Orders two paths by bytes with ASCII upper-case letters folded to lower case; negative,
/// zero or positive like strcmp.
int ComparePathsFolded(std::string_view a, std::string_view b);

/// Lists the files directly inside `folder` afresh, the way the program always lists a picked
/// folder: both lists cleared, the folder set without subfolders, every file found, then sorted
/// by path, ascending. What could not be read is in listing.m_problems.
void RelistFolder(CFileListing& listing, std::string_view folder,
                  EntryDetail detail = EntryDetail::All);

/// The paths of the listing's entries, in listing order.
std::vector<std::string> PathsOf(const CFileListing& listing);

/// Why `folder` cannot be listed (missing, not a folder, not readable), or nothing when it can.
std::optional<std::string> FolderAccessError(const std::string& folder);

/// True when a problem of `problems` kept a whole folder from being listed.
bool AnyFolderNotListed(const std::vector<ListingProblem>& problems);

} // namespace tallowick
