// SPDX-License-Identifier: MIT
#pragma once

#include "copy/copy_outcome.h"
#include "copy/file_descriptor.h"

#include <atomic>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unordered_map>

namespace tallowick {

/// The files a copy job only reads. Their identities (device and inode of the entry itself, so
/// a symbolic link counts as the link) are looked up once, when the first target that exists
/// is asked about: a job whose targets are all new never looks.
class InputFiles {
public:
    InputFiles() = default;
    InputFiles(std::span<const std::string> sourceFiles, std::span<const std::string> romFiles);

    /// Why the entry that `entryInfo` describes (from lstat) must not be replaced, or nothing
    /// when it is none of the inputs.
    std::optional<std::string_view> RefusalFor(const struct stat& entryInfo);

private:
    struct Identity {
        dev_t device;
        ino_t inode;
        bool operator==(const Identity&) const = default;
    };
    struct IdentityHash {
        std::size_t operator()(const Identity& id) const;
    };

    void LookUp(std::span<const std::string> paths, std::string_view refusal);

    std::span<const std::string> m_sourceFiles;
    std::span<const std::string> m_romFiles;
    bool m_lookedUp = false;
    std::unordered_map<Identity, std::string_view, IdentityHash> m_refusals;
};

/// Copies files of one folder into another. Both folders are opened once, when the copier is
/// made, and every copy goes through them, so a long folder path costs nothing per file and a
/// destination folder removed in the middle of a job is noticed.
class FileCopier {
public:
    /// `abandon`, when set during a copy, makes it give up the file in hand at once; what it
    /// wrote is removed.
    FileCopier(const std::string& sourceFolder, const std::string& destFolder,
               const CopyOptions& options = {}, const std::atomic<bool>* abandon = nullptr);

    /// Copies the file `sourceName` of the source folder into the destination folder under
    /// `newName`, replacing a file of that name unless the options ask to keep it.
    ///
    /// The content goes to a file without a name in the destination folder (where the file
    /// system has them; else to a hidden temporary name), gets the source's permission bits and
    /// modification time, is flushed to disk and only then takes the target's name: the target
    /// holds either its old content or the whole copy, never a part, and a copy cut short, even
    /// by a crash, leaves nothing behind where the file system has unnamed files (a hidden
    /// temporary file elsewhere). A source that changed while it was copied fails the
    /// copy. Refused, with nothing written: names that are not one plain file name, a source
    /// that is not a regular file, a target that is the source itself (also through a hard
    /// link), one of the input files, or a folder. A target that is a symbolic link is replaced
    /// by the copy; nothing is written through it.
    CopyOutcome Copy(std::string_view sourceName, std::string_view newName);

private:
    CopyOutcome CheckTarget(const std::string& target, const struct stat& sourceInfo);
    CopyOutcome WriteCopy(int source, const struct stat& sourceInfo, const std::string& target,
                          bool replacing);
    /// The outcome of a failed step that wrote into the destination folder.
    CopyOutcome DestinationStepFailed(int error, std::string_view step) const;

    FileDescriptor m_sourceFolder;
    FileDescriptor m_destFolder;
    int m_sourceFolderError = 0; ///< errno of opening the source folder, 0 when open
    int m_destFolderError = 0;   ///< errno of opening the destination folder, 0 when open
    CopyOptions m_options;
    InputFiles m_inputs;
    const std::atomic<bool>* m_abandon;
};

/// Copies the file at `sourcePath` into `destFolder` under `newName`; see FileCopier::Copy.
CopyOutcome CopyFileInto(const std::string& sourcePath, const std::string& destFolder,
                         std::string_view newName, const CopyOptions& options = {});

/// Writes the entries of `folder` to disk, so that the names of copies renamed into it last
/// through a power cut. Gives 0 or the errno of the failed step. One call after many copies
/// costs far less than one per copy.
int SyncFolder(const std::string& folder);

/// Why files cannot be copied into `folder` (missing, not a folder, not writable), or nothing
/// when they can.
std::optional<std::string> DestinationFolderError(const std::string& folder);

} // namespace tallowick
