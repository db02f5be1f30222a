// SPDX-License-Identifier: MIT
// Listing folders and subfolders into entries; see file_listing.h. The sorts are in
// listing_sort.cpp.
#include "listing/file_listing.h"

#include "listing/directory_reader.h"

#include <algorithm>
#include <fcntl.h>
#include <new>
#include <system_error>
#include <unistd.h>

namespace tallowick {

void StripTrailingSeparator(std::string& path) {
    // Trailing white space is not trimmed: unlike on some other systems, names may end in it,
    // and "/x/ " names a folder of its own.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
}

std::string ListingProblem::Reason() const {
    const std::string cause = std::generic_category().message(error);
    switch (kind) {
    case Kind::FolderNotListed:
        return "cannot list the folder: " + cause;
    case Kind::FolderCutShort:
        return "cannot read the folder to its end: " + cause;
    case Kind::EntryNotExamined:
        break;
    }
    return "cannot examine the file: " + cause;
}

bool CFileListing::SetFolder(std::string_view folderPath, bool includeSubfolders) {
    m_strFolder.assign(folderPath);
    StripTrailingSeparator(m_strFolder);
    if (includeSubfolders) {
        CollectSubfolders(m_folders, m_strFolder);
    }
    m_folders.push_back(m_strFolder);
    return true;
}

bool CFileListing::Find(std::string_view pattern, bool includeFiles, bool includeFolders,
                        EntryDetail detail) {
    for (const std::string& folder : m_folders) {
        if (folder.empty()) {
            continue;
        }
        if (!ListFolder(folder, pattern, includeFiles, includeFolders, detail)) {
            return false;
        }
    }
    return true;
}

bool CFileListing::ListFolder(const std::string& folder, std::string_view pattern,
                              bool includeFiles, bool includeFolders, EntryDetail detail) {
    const std::string basePath = FolderPrefix(folder);
    // Opened without the '/' that the entries' paths get: a folder path one byte short of the
    // system's limit still opens.
    const std::string folderPath =
        basePath.size() > 1 ? basePath.substr(0, basePath.size() - 1) : basePath;
    DirectoryReader reader(folderPath, detail);
    using Kind = ListingProblem::Kind;
    if (!reader.IsOpen()) {
        m_problems.push_back({Kind::FolderNotListed, folderPath, reader.Error()});
        return true;
    }
    try {
        while (const auto found = reader.Next()) {
            if (!MatchesPattern(found->name, pattern)) {
                continue;
            }
            if (found->error != 0) {
                m_problems.push_back(
                    {Kind::EntryNotExamined, basePath + found->name, found->error});
                continue;
            }
            if (found->isFolder ? !includeFolders : !includeFiles) {
                continue;
            }
            FileEntry entry;
            entry.path = basePath + found->name;
            entry.isFolder = found->isFolder;
            entry.attributes = found->attributes;
            entry.creationTime = found->creationTime;
            entry.lastWriteTime = found->lastWriteTime;
            entry.size = found->size;
            entry.detailsKnown = found->detailsKnown;
            entry.isRegularFile = found->isRegularFile;
            m_entries.push_back(std::move(entry));
        }
        if (reader.Error() != 0) {
            m_problems.push_back({Kind::FolderCutShort, folderPath, reader.Error()});
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool CFileListing::ClearFolders() {
    std::vector<std::string>().swap(m_folders);
    return true;
}

bool CFileListing::ClearEntries() {
    std::vector<FileEntry>().swap(m_entries);
    m_problems.clear();
    return true;
}

bool CollectSubfolders(std::vector<std::string>& folders, const std::string& parent) {
    // The empty folder is no folder: with a '/' joined to it, the walk would start at the root
    // and gather the whole file system.
    if (parent.empty()) {
        return true;
    }
    const std::string basePath = FolderPrefix(parent);
    DirectoryReader reader(basePath);
    if (!reader.IsOpen()) {
        return true;
    }
    try {
        while (const auto found = reader.Next()) {
            // A link to a folder is listed like the folder, but the walk does not follow it:
            // a link that points back up the tree would make it endless.
            if (!found->isFolder || found->isLink) {
                continue;
            }
            std::string subfolder = basePath + found->name;
            CollectSubfolders(folders, subfolder);
            folders.push_back(std::move(subfolder));
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool CFileListing::FillDetails() {
    bool all = true;
    std::string_view openFolder;
    int folderFd = -1;
    for (FileEntry& entry : m_entries) {
        if (entry.detailsKnown) {
            continue;
        }
        // The entries of one folder stand together; each folder is opened once.
        const std::string_view path = entry.path;
        const std::size_t slash = path.rfind('/');
        const std::string_view folder = path.substr(0, slash == 0 ? 1 : slash);
        if (folder != openFolder || folderFd < 0) {
            if (folderFd >= 0) {
                close(folderFd);
            }
            folderFd = open(std::string(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            openFolder = folder;
        }
        DirectoryItem item;
        item.name = path.substr(slash + 1);
        if (folderFd < 0 || ExamineEntry(folderFd, item) != 0) {
            all = false;
            continue;
        }
        entry.attributes = item.attributes;
        entry.creationTime = item.creationTime;
        entry.lastWriteTime = item.lastWriteTime;
        entry.size = item.size;
        entry.isRegularFile = item.isRegularFile;
        entry.detailsKnown = true;
    }
    if (folderFd >= 0) {
        close(folderFd);
    }
    return all;
}

void RelistFolder(CFileListing& listing, std::string_view folder, EntryDetail detail) {
    listing.ClearFolders();
    listing.ClearEntries();
    listing.SetFolder(folder, false);
    listing.Find("*.*", true, false, detail);
    listing.Sort(kSortByPath, false);
}

std::vector<std::string> PathsOf(const CFileListing& listing) {
    std::vector<std::string> paths;
    paths.reserve(listing.m_entries.size());
    for (const FileEntry& entry : listing.m_entries) {
        paths.push_back(entry.path);
    }
    return paths;
}

std::optional<std::string> FolderAccessError(const std::string& folder) {
    return DirectoryReader::OpenError(folder);
}

bool AnyFolderNotListed(const std::vector<ListingProblem>& problems) {
    return std::any_of(problems.begin(), problems.end(), [](const ListingProblem& problem) {
        return problem.kind == ListingProblem::Kind::FolderNotListed;
    });
}

} // namespace tallowick
