// SPDX-License-Identifier: MIT
// The files a copy job only reads (the files to rename and the ROM files), known by identity so
// that no copy replaces one of them, whatever name or link leads to it.
#pragma once

#include "files/file_descriptor.h"
#include "files/file_identity.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

namespace tallowick {

/// The files a copy job only reads. Their folders are opened when the job starts; the identities
/// of the files (device and inode of the entry itself, so a symbolic link counts as the link)
/// are looked up through those folders, never again by path, once, when the first target that
/// exists is asked about: a job whose targets are all new never looks, and a folder renamed or
/// replaced by a link while the job runs changes nothing.
class InputFiles {
public:
    InputFiles() = default;
    InputFiles(std::span<const std::string> sourceFiles, std::span<const std::string> romFiles);

    /// Why the entry that `entryInfo` describes (from lstat) must not be replaced, or nothing
    /// when it is none of the inputs.
    std::optional<std::string_view> RefusalFor(const struct stat& entryInfo);

private:
    /// Input files side by side in the list they came in that lie in one folder.
    struct FolderRun {
        std::size_t folder = 0; ///< into m_folders
        std::span<const std::string> paths;
        std::string_view refusal;
    };

    void AddRuns(std::span<const std::string> paths, std::string_view refusal,
                 std::unordered_map<std::string, std::size_t>& folderIndex);
    void LookUp(const FolderRun& run);

    std::vector<FileDescriptor> m_folders; ///< opened for looking up names only
    std::vector<FolderRun> m_runs;         ///< ROM files first: their refusal wins
    bool m_lookedUp = false;
    std::unordered_map<FileIdentity, std::string_view, FileIdentityHash> m_refusals;
};

} // namespace tallowick
