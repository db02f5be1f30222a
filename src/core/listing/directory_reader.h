// SPDX-License-Identifier: MIT
// One folder's names read with what the listing records of each entry (type, attributes, times,
// size), asking the disk only as much as needed. The system calls of listing are here, so that
// file_listing.h is only about which folders, which entries and in what order.
#pragma once

#include <cstdint>
#include <dirent.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tallowick {

/// How much a DirectoryReader finds out about each entry.
enum class EntryDetail {
    All,           ///< attributes, times and size: a statx call per entry
    NamesAndTypes, ///< what the folder itself tells: a statx call only for a link or an
                   ///< entry whose type the folder does not record
};

/// One name read from a folder, with what the listing records of it.
struct DirectoryItem {
    std::string name;
    bool isFolder = false;
    bool isLink = false;        ///< a symbolic link; the other fields describe what it points to
    bool isRegularFile = false; ///< a regular file, or a link to one
    std::uint32_t attributes = 0;
    std::uint64_t creationTime = 0;  ///< 100-ns intervals since 1601-01-01 UTC
    std::uint64_t lastWriteTime = 0; ///< 100-ns intervals since 1601-01-01 UTC
    std::uint64_t size = 0;
    /// errno when the entry could not be examined (its folder may be read but not searched);
    /// only `name` is set then.
    int error = 0;
    /// The attributes, times and size are set; with EntryDetail::NamesAndTypes only the folder
    /// bit of the attributes may be.
    bool detailsKnown = true;
};

/// Reads the names of one folder, "." and ".." left out. A link is described as what it points
/// to; a link that points nowhere is described as a file. An entry that is gone by the time it
/// is examined is left out.
class DirectoryReader {
public:
    explicit DirectoryReader(const std::string& folder, EntryDetail detail = EntryDetail::All);

    bool IsOpen() const { return m_dir != nullptr; }

    /// The next name, or nothing when none is left or reading failed.
    std::optional<DirectoryItem> Next();

    /// errno of opening the folder, or of reading it when Next() gave nothing before its end;
    /// else 0.
    int Error() const { return m_error; }

    /// Why `folder` cannot be opened for reading, or nothing when it can.
    static std::optional<std::string> OpenError(const std::string& folder);

private:
    struct CloseDir {
        void operator()(DIR* dir) const { closedir(dir); }
    };
    std::unique_ptr<DIR, CloseDir> m_dir;
    int m_error = 0;
    EntryDetail m_detail;
};

/// Looks up the attributes, times and size of `item`, named in the folder `folderFd`; gives 0
/// or the errno of the failed lookup.
int ExamineEntry(int folderFd, DirectoryItem& item);

/// The folder as a prefix for its names: trailing separators stripped, one '/' appended.
std::string FolderPrefix(std::string folder);

/// True when `name` matches the wildcard `pattern`; "*.*" and "*" match every name, names
/// without a dot included.
bool MatchesPattern(const std::string& name, std::string_view pattern);

/// Seconds and nanoseconds since 1970 as 100-ns intervals since 1601-01-01 UTC.
std::uint64_t ToFileTime(std::int64_t seconds, std::uint32_t nanoseconds);

} // namespace tallowick
