// SPDX-License-Identifier: MIT
// See input_files.h.
#include "copy/input_files.h"

#include "rows/name_parts.h"

#include <fcntl.h>

namespace tallowick {

namespace {

// A folder opened only to reach its entries by name: needs no read permission on it.
FileDescriptor OpenFolderPath(const std::string& folder) {
    return FileDescriptor(open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

} // namespace

InputFiles::InputFiles(std::span<const std::string> sourceFiles,
                       std::span<const std::string> romFiles) {
    std::unordered_map<std::string, std::size_t> folderIndex;
    AddRuns(romFiles, "one of the ROM files", folderIndex);
    AddRuns(sourceFiles, "one of the files to rename", folderIndex);
}

void InputFiles::AddRuns(std::span<const std::string> paths, std::string_view refusal,
                         std::unordered_map<std::string, std::size_t>& folderIndex) {
    // Paths come folder by folder: a run of them shares one folder, opened once.
    const auto folderPart = [](std::string_view path) {
        return path.substr(0, path.size() - FileNameOf(path).size());
    };
    for (std::size_t first = 0; first < paths.size();) {
        const std::string_view folder = folderPart(paths[first]);
        std::size_t end = first + 1;
        while (end < paths.size() && folderPart(paths[end]) == folder) {
            ++end;
        }
        const auto [found, isNew] =
            folderIndex.try_emplace(FolderOfPath(paths[first]), m_folders.size());
        if (isNew) {
            m_folders.push_back(OpenFolderPath(found->first));
        }
        m_runs.push_back({found->second, paths.subspan(first, end - first), refusal});
        first = end;
    }
}

std::optional<std::string_view> InputFiles::RefusalFor(const struct stat& entryInfo) {
    if (!m_lookedUp) {
        for (const FolderRun& run : m_runs) {
            LookUp(run);
        }
        m_lookedUp = true;
    }
    const auto found = m_refusals.find(FileIdentity{entryInfo.st_dev, entryInfo.st_ino});
    if (found == m_refusals.end()) {
        return std::nullopt;
    }
    return found->second;
}

void InputFiles::LookUp(const FolderRun& run) {
    // A folder that could not be opened when the job began holds no file the job can reach.
    const FileDescriptor& folder = m_folders[run.folder];
    if (!folder.IsOpen()) {
        return;
    }
    for (const std::string& path : run.paths) {
        struct stat info {};
        const std::string name(FileNameOf(path));
        if (fstatat(folder.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        m_refusals.emplace(FileIdentity{info.st_dev, info.st_ino}, run.refusal);
        // What a link among the inputs shows is read too: the file it points to stays as well.
        if (S_ISLNK(info.st_mode) && fstatat(folder.Get(), name.c_str(), &info, 0) == 0) {
            m_refusals.emplace(FileIdentity{info.st_dev, info.st_ino}, run.refusal);
        }
    }
}

} // namespace tallowick
