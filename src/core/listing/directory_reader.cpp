// SPDX-License-Identifier: MIT
// Reading a folder with readdir and statx; see directory_reader.h.
#include "listing/directory_reader.h"

#include "listing/file_listing.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tallowick {

namespace {

// Bits of the attribute word. Normal is used only when no other bit applies.
constexpr std::uint32_t kAttributeReadOnly = 0x01;
constexpr std::uint32_t kAttributeHidden = 0x02;
constexpr std::uint32_t kAttributeNormal = 0x80;

// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kEpochDifference = 11'644'473'600;
// 100-ns intervals: ten million per second.
constexpr std::int64_t kIntervalsPerSecond = 10'000'000;

// A name starting with '.' counts as hidden. A file counts as read-only when no write bit is set
// for owner, group or others. A writable "a.txt" gets 0x80 alone, and a writable ".cfg" gets 0x02
// alone.
std::uint32_t AttributesOf(const std::string& name, const struct statx& info, bool isFolder) {
    std::uint32_t attributes = 0;
    if (isFolder) {
        attributes |= kAttributeFolder;
    }
    if (name.front() == '.') {
        attributes |= kAttributeHidden;
    }
    if ((info.stx_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        attributes |= kAttributeReadOnly;
    }
    return attributes == 0 ? kAttributeNormal : attributes;
}

} // namespace

std::uint64_t ToFileTime(std::int64_t seconds, std::uint32_t nanoseconds) {
    // The Unix epoch (0 s, 0 ns) gives 11644473600 × 10^7 = 116444736000000000. Nanoseconds are
    // truncated to whole intervals, so 150 ns adds 1.
    return static_cast<std::uint64_t>((seconds + kEpochDifference) * kIntervalsPerSecond +
                                      nanoseconds / 100);
}

DirectoryReader::DirectoryReader(const std::string& folder, EntryDetail detail)
    : m_dir(opendir(folder.c_str())), m_detail(detail) {
    // m_dir stays null here, so Next gives nothing and Error reports why opening failed.
    if (!m_dir) {
        m_error = errno;
        return;
    }
    // Where the folder may be read but not searched, no entry can be looked at: each is then
    // tried and reported as in a full listing.
    if (m_detail == EntryDetail::NamesAndTypes &&
        faccessat(dirfd(m_dir.get()), ".", X_OK, AT_EACCESS) != 0) {
        m_detail = EntryDetail::All;
    }
}

int ExamineEntry(int folderFd, DirectoryItem& item) {
    constexpr unsigned kWanted = STATX_BASIC_STATS | STATX_BTIME;
    struct statx info {};
    // The first call follows a link. If that fails, as it does for a link that points nowhere, the
    // link itself is examined, so it is described neither as a folder nor as a regular file.
    if (statx(folderFd, item.name.c_str(), AT_STATX_SYNC_AS_STAT, kWanted, &info) != 0 &&
        statx(folderFd, item.name.c_str(), AT_SYMLINK_NOFOLLOW, kWanted, &info) != 0) {
        return errno;
    }
    item.isFolder = S_ISDIR(info.stx_mode);
    item.isRegularFile = S_ISREG(info.stx_mode);
    item.attributes = AttributesOf(item.name, info, item.isFolder);
    // Not every file system records a birth time; the last status change stands in.
    const auto& born = (info.stx_mask & STATX_BTIME) != 0 ? info.stx_btime : info.stx_ctime;
    item.creationTime = ToFileTime(born.tv_sec, born.tv_nsec);
    item.lastWriteTime = ToFileTime(info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec);
    // Folders get size 0, whatever statx reports for them.
    item.size = item.isFolder ? 0 : info.stx_size;
    item.detailsKnown = true;
    return 0;
}

std::optional<DirectoryItem> DirectoryReader::Next() {
    if (!m_dir) {
        return std::nullopt;
    }
    for (;;) {
        // readdir returns null both at the end and on failure; only errno tells them apart. At a
        // clean end, m_error becomes 0.
        errno = 0;
        const dirent* found = readdir(m_dir.get());
        if (found == nullptr) {
            m_error = errno;
            return std::nullopt;
        }
        if (std::strcmp(found->d_name, ".") == 0 || std::strcmp(found->d_name, "..") == 0) {
            continue;
        }
        DirectoryItem item;
        item.name = found->d_name;
        const int folderFd = dirfd(m_dir.get());
        // When the folder records a type other than a link, the entry needs no statx call. Links
        // always need one to describe their target.
        if (m_detail == EntryDetail::NamesAndTypes && found->d_type != DT_UNKNOWN &&
            found->d_type != DT_LNK) {
            item.isFolder = found->d_type == DT_DIR;
            item.isRegularFile = found->d_type == DT_REG;
            // Only the folder bit is set. detailsKnown false lets FillDetails look up the rest
            // later.
            item.attributes = item.isFolder ? kAttributeFolder : 0;
            item.detailsKnown = false;
            return item;
        }
        // An entry removed since it was read is skipped. Any other failure returns the entry with
        // its name and error only.
        if (const int error = ExamineEntry(folderFd, item)) {
            if (error == ENOENT) {
                continue; // gone since it was read
            }
            item.error = error;
            return item;
        }
        if (found->d_type == DT_LNK) {
            item.isLink = true;
        } else if (found->d_type == DT_UNKNOWN) {
            // With DT_UNKNOWN only a lookup that does not follow links can tell whether the name
            // is a link. Any other known type leaves isLink false.
            struct stat linkInfo {};
            item.isLink = fstatat(folderFd, found->d_name, &linkInfo, AT_SYMLINK_NOFOLLOW) == 0 &&
                          S_ISLNK(linkInfo.st_mode);
        }
        return item;
    }
}

std::optional<std::string> DirectoryReader::OpenError(const std::string& folder) {
    if (folder.empty()) {
        return "no folder given";
    }
    // The folder is opened and closed at once, so the answer holds only for the moment of the
    // call.
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return std::generic_category().message(errno);
    }
    closedir(dir);
    return std::nullopt;
}

// "/a/b//" gives "/a/b/", and "/" stays "/". An empty folder becomes "/", the root.
std::string FolderPrefix(std::string folder) {
    StripTrailingSeparator(folder);
    if (folder.empty() || folder.back() != '/') {
        folder.push_back('/');
    }
    return folder;
}

bool MatchesPattern(const std::string& name, std::string_view pattern) {
    // fnmatch would reject every name without a dot for "*.*", so both patterns are answered here.
    if (pattern == "*.*" || pattern == "*") {
        return true;
    }
    // The pattern is copied because fnmatch needs a null-terminated string.
    return fnmatch(std::string(pattern).c_str(), name.c_str(), 0) == 0;
}

} // namespace tallowick
