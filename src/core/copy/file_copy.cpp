// SPDX-License-Identifier: MIT
#include "copy/file_copy.h"

#include "copy/content_copy.h"
#include "copy/copy_test_hooks.h"
#include "copy/plain_name.h"
#include "matching/name_parts.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <random>
#include <system_error>
#include <unistd.h>

namespace tallowick {

namespace {

constexpr int kTempNameAttempts = 16;

CopyOutcome Copied(bool replacedExisting) {
    return {CopyStatus::Copied, 0, {}, replacedExisting};
}

CopyOutcome KeptExisting() {
    return {CopyStatus::SkippedExisting, 0, {}};
}

CopyOutcome Refused(std::string reason) {
    return {CopyStatus::Failed, 0, std::move(reason)};
}

CopyOutcome Abandoned() {
    return Refused("the copy was stopped before it was whole");
}

CopyOutcome FailedStep(int error, std::string_view step) {
    return {CopyStatus::Failed, error,
            std::string(step) + ": " + std::generic_category().message(error)};
}

bool HoldsNul(std::string_view path) {
    return path.find('\0') != std::string_view::npos;
}

// Errors after which no file at all fits into the destination folder.
bool FolderCannotTakeFiles(int error) {
    return error == ENOSPC || error == EDQUOT || error == EROFS;
}

// The folder part of a path, without its last separator; "." for a bare name.
std::string FolderOf(std::string_view path) {
    const std::string_view name = FileNameOf(path);
    std::string_view folder = path.substr(0, path.size() - name.size());
    if (folder.size() > 1 && folder.back() == '/') {
        folder.remove_suffix(1);
    }
    return folder.empty() ? std::string(".") : std::string(folder);
}

FileDescriptor OpenFolder(const std::string& folder) {
    return FileDescriptor(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// A hidden name, so that a file left by a crash does not pass for one of the user's files.
std::string RandomTempName() {
    std::random_device random;
    const auto value = (std::uint64_t{random()} << 32U) | random();
    std::array<char, 16> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value, 16).ptr;
    return ".tallowick-" + std::string(digits.data(), end) + ".tmp";
}

// Tries `attempt` with fresh hidden names until one is not taken; gives its errno or 0.
int WithFreshTempName(std::string& name, const std::function<int(const std::string&)>& attempt) {
    int error = EEXIST;
    for (int i = 0; i < kTempNameAttempts && error == EEXIST; ++i) {
        name = RandomTempName();
        error = attempt(name);
    }
    return error;
}

// An unnamed file is given a name through /proc; without /proc the copies take hidden names.
bool ProcFdAvailable() {
    static const bool available = access("/proc/self/fd", X_OK) == 0;
    return available;
}

// The errors by which a file system says it has no unnamed files.
bool UnnamedFilesUnsupported(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// The copy's file in the destination folder until it is whole. Where the file system allows,
// it has no name until then (O_TMPFILE), so that a copy cut short, even by SIGKILL or a power
// cut, leaves nothing behind; elsewhere it has a hidden name, removed again unless the file is
// given the target's name.
class PendingFile {
public:
    explicit PendingFile(int folder) : m_folder(folder) {
        if (!detail::TestHooks().namedTemporaryFiles && ProcFdAvailable()) {
            m_file = FileDescriptor(
                openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR));
            if (m_file.IsOpen() || !UnnamedFilesUnsupported(errno)) {
                m_error = m_file.IsOpen() ? 0 : errno;
                return;
            }
        }
        // O_EXCL: never a file or link that is there already, whoever made it.
        m_error = WithFreshTempName(m_name, [&](const std::string& name) {
            m_file = FileDescriptor(openat(
                folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR));
            return m_file.IsOpen() ? 0 : errno;
        });
        if (m_error != 0) {
            m_name.clear();
        }
    }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile() {
        m_file.Close();
        if (!m_name.empty()) {
            unlinkat(m_folder, m_name.c_str(), 0);
        }
    }

    int OpenError() const { return m_error; }
    int Fd() const { return m_file.Get(); }

    /// Gives the whole, flushed file the name `target`; with `noReplace` an existing target is
    /// kept and this fails with EEXIST. Gives 0 or the errno of the failed step.
    int Publish(const std::string& target, bool noReplace) {
        return m_name.empty() ? PublishUnnamed(target, noReplace) : PublishNamed(target, noReplace);
    }

private:
    int LinkAs(const std::string& name) const {
        const std::string self = "/proc/self/fd/" + std::to_string(m_file.Get());
        return linkat(AT_FDCWD, self.c_str(), m_folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0
                   ? 0
                   : errno;
    }

    int PublishUnnamed(const std::string& target, bool noReplace) {
        if (noReplace) {
            return LinkAs(target); // fails with EEXIST where the target exists
        }
        // No call links over an existing name, so the file gets a hidden name for the moment
        // of the rename: what a crash in that moment leaves is whole.
        std::string name;
        if (const int error =
                WithFreshTempName(name, [&](const std::string& n) { return LinkAs(n); })) {
            return error;
        }
        if (renameat(m_folder, name.c_str(), m_folder, target.c_str()) != 0) {
            const int error = errno;
            unlinkat(m_folder, name.c_str(), 0);
            return error;
        }
        m_file.Close();
        return 0;
    }

    int PublishNamed(const std::string& target, bool noReplace) {
        // Some file systems (NFS among them) report a failed write only when the file closes.
        if (const int error = m_file.Close()) {
            return error;
        }
        const unsigned flags = noReplace ? RENAME_NOREPLACE : 0U;
        int result = renameat2(m_folder, m_name.c_str(), m_folder, target.c_str(), flags);
        // A file system that cannot keep the target atomically: the caller has just seen that
        // no target exists, which is as close as it gets there.
        if (result != 0 && noReplace && errno == EINVAL) {
            result = renameat(m_folder, m_name.c_str(), m_folder, target.c_str());
        }
        if (result != 0) {
            return errno;
        }
        m_name.clear();
        return 0;
    }

    int m_folder;          ///< the destination folder; not owned
    std::string m_name;    ///< the hidden name inside m_folder; empty for an unnamed file
    FileDescriptor m_file; ///< open for writing
    int m_error = 0;       ///< errno of the failed creation, 0 once created
};

bool SameContentState(const struct stat& before, const struct stat& after) {
    return before.st_size == after.st_size && before.st_mtim.tv_sec == after.st_mtim.tv_sec &&
           before.st_mtim.tv_nsec == after.st_mtim.tv_nsec;
}

} // namespace

InputFiles::InputFiles(std::span<const std::string> sourceFiles,
                       std::span<const std::string> romFiles)
    : m_sourceFiles(sourceFiles), m_romFiles(romFiles) {}

std::size_t InputFiles::IdentityHash::operator()(const Identity& id) const {
    return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(id.inode) * 0x9E3779B97F4A7C15U ^
                                      static_cast<std::uint64_t>(id.device));
}

std::optional<std::string_view> InputFiles::RefusalFor(const struct stat& entryInfo) {
    if (!m_lookedUp) {
        LookUp(m_romFiles, "one of the ROM files");
        LookUp(m_sourceFiles, "one of the files to rename");
        m_lookedUp = true;
    }
    const auto found = m_refusals.find({entryInfo.st_dev, entryInfo.st_ino});
    if (found == m_refusals.end()) {
        return std::nullopt;
    }
    return found->second;
}

void InputFiles::LookUp(std::span<const std::string> paths, std::string_view refusal) {
    // Paths come folder by folder; each folder is opened once, which also reaches files whose
    // full path is longer than the system takes.
    std::string folderName;
    FileDescriptor folder;
    for (const std::string& path : paths) {
        std::string pathFolder = FolderOf(path);
        if (pathFolder != folderName || !folder.IsOpen()) {
            folderName = std::move(pathFolder);
            folder = OpenFolder(folderName);
        }
        struct stat info {};
        const std::string name(FileNameOf(path));
        const bool found =
            folder.IsOpen() ? fstatat(folder.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0
                            : lstat(path.c_str(), &info) == 0;
        if (found) {
            m_refusals.emplace(Identity{info.st_dev, info.st_ino}, refusal);
        }
        // What a link among the inputs shows is read too: the file it points to stays as well.
        if (found && S_ISLNK(info.st_mode) &&
            (folder.IsOpen() ? fstatat(folder.Get(), name.c_str(), &info, 0) == 0
                             : stat(path.c_str(), &info) == 0)) {
            m_refusals.emplace(Identity{info.st_dev, info.st_ino}, refusal);
        }
    }
}

FileCopier::FileCopier(const std::string& sourceFolder, const std::string& destFolder,
                       const CopyOptions& options, const std::atomic<bool>* abandon)
    : m_options(options), m_inputs(options.sourceFiles, options.romFiles), m_abandon(abandon) {
    const auto open = [](const std::string& folder, FileDescriptor& fd) {
        if (folder.empty() || HoldsNul(folder)) {
            return folder.empty() ? ENOENT : EINVAL;
        }
        fd = OpenFolder(folder);
        return fd.IsOpen() ? 0 : errno;
    };
    m_sourceFolderError = open(sourceFolder, m_sourceFolder);
    m_destFolderError = open(destFolder, m_destFolder);
}

CopyOutcome FileCopier::Copy(std::string_view sourceName, std::string_view newName) {
    if (const auto problem = PlainFileNameError(newName)) {
        return Refused("the new name cannot be used: " + *problem);
    }
    if (const auto problem = PlainFileNameError(sourceName)) {
        return Refused("the source name cannot be used: " + *problem);
    }
    if (m_destFolderError != 0) {
        CopyOutcome outcome = FailedStep(m_destFolderError, "cannot open the destination folder");
        outcome.destinationFailed = true;
        return outcome;
    }
    if (m_sourceFolderError != 0) {
        return FailedStep(m_sourceFolderError, "cannot open the source folder");
    }
    // Non-blocking, so that a named pipe among the source files cannot stall the copy here.
    const FileDescriptor source(openat(m_sourceFolder.Get(), std::string(sourceName).c_str(),
                                       O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!source.IsOpen()) {
        return FailedStep(errno, "cannot open the source file");
    }
    struct stat sourceInfo {};
    if (fstat(source.Get(), &sourceInfo) != 0) {
        return FailedStep(errno, "cannot read the source file");
    }
    if (S_ISDIR(sourceInfo.st_mode)) {
        return FailedStep(EISDIR, "cannot copy the source");
    }
    if (!S_ISREG(sourceInfo.st_mode)) {
        return Refused("the source is not a regular file");
    }
    const std::string target(newName);
    const CopyOutcome checked = CheckTarget(target, sourceInfo);
    if (checked.status != CopyStatus::Copied || m_options.dryRun) {
        return checked;
    }
    return WriteCopy(source.Get(), sourceInfo, target, checked.replacedExisting);
}

// A link is looked at, not followed: the copy replaces the link itself.
CopyOutcome FileCopier::CheckTarget(const std::string& target, const struct stat& sourceInfo) {
    struct stat targetInfo {};
    if (fstatat(m_destFolder.Get(), target.c_str(), &targetInfo, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) {
            return Copied(false);
        }
        return FailedStep(errno, "cannot look at the target");
    }
    // Also a hard link to the source: replacing it would gain nothing.
    if (targetInfo.st_dev == sourceInfo.st_dev && targetInfo.st_ino == sourceInfo.st_ino) {
        return Refused("the target is the source file itself");
    }
    if (const auto refusal = m_inputs.RefusalFor(targetInfo)) {
        return Refused("the target is " + std::string(*refusal) + "; it is only read");
    }
    if (S_ISDIR(targetInfo.st_mode)) {
        return FailedStep(EISDIR, "cannot replace the target");
    }
    if (m_options.keepExisting) {
        return KeptExisting();
    }
    return Copied(true);
}

CopyOutcome FileCopier::WriteCopy(int source, const struct stat& sourceInfo,
                                  const std::string& target, bool replacing) {
    PendingFile pending(m_destFolder.Get());
    if (const int error = pending.OpenError()) {
        CopyOutcome outcome = DestinationStepFailed(error, "cannot create a file in the "
                                                           "destination folder");
        // A folder the user may not write to takes no file either.
        outcome.destinationFailed |= error == EACCES || error == EPERM;
        return outcome;
    }
    const int copyError = CopyFileContent(source, pending.Fd(), sourceInfo.st_size, m_abandon);
    if (copyError == ECANCELED) {
        return Abandoned();
    }
    struct stat sourceAfter {};
    if (copyError == ENODATA || (copyError == 0 && (fstat(source, &sourceAfter) != 0 ||
                                                    !SameContentState(sourceInfo, sourceAfter)))) {
        return Refused("the source changed while it was copied");
    }
    if (copyError != 0) {
        return DestinationStepFailed(copyError, "cannot write the copy");
    }
    if (fchmod(pending.Fd(), sourceInfo.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO)) != 0) {
        return FailedStep(errno, "cannot set the copy's permissions");
    }
    const struct timespec times[2] = {{0, UTIME_OMIT}, sourceInfo.st_mtim};
    if (futimens(pending.Fd(), times) != 0) {
        return FailedStep(errno, "cannot set the copy's modification time");
    }
    if (fsync(pending.Fd()) != 0) {
        return DestinationStepFailed(errno, "cannot write the copy to disk");
    }
    // The last chance to give the copy up: once it has its name, it stays.
    if (m_abandon != nullptr && m_abandon->load()) {
        return Abandoned();
    }
    if (const int error = pending.Publish(target, m_options.keepExisting)) {
        if (m_options.keepExisting && error == EEXIST) {
            return KeptExisting(); // appeared while the copy was being written
        }
        return DestinationStepFailed(error, "cannot replace the target");
    }
    return Copied(replacing);
}

CopyOutcome FileCopier::DestinationStepFailed(int error, std::string_view step) const {
    struct stat folderInfo {};
    const bool folderGone = fstat(m_destFolder.Get(), &folderInfo) == 0 && folderInfo.st_nlink == 0;
    if (folderGone) {
        CopyOutcome outcome = Refused("the destination folder was removed");
        outcome.error = ENOENT;
        outcome.destinationFailed = true;
        return outcome;
    }
    CopyOutcome outcome = FailedStep(error, step);
    outcome.destinationFailed = FolderCannotTakeFiles(error);
    return outcome;
}

CopyOutcome CopyFileInto(const std::string& sourcePath, const std::string& destFolder,
                         std::string_view newName, const CopyOptions& options) {
    FileCopier copier(FolderOf(sourcePath), destFolder, options);
    return copier.Copy(FileNameOf(sourcePath), newName);
}

int SyncFolder(const std::string& folder) {
    const FileDescriptor handle = OpenFolder(folder);
    if (!handle.IsOpen()) {
        return errno;
    }
    return fsync(handle.Get()) == 0 ? 0 : errno;
}

std::optional<std::string> DestinationFolderError(const std::string& folder) {
    if (folder.empty()) {
        return "no folder given";
    }
    if (HoldsNul(folder)) {
        return "the path holds a NUL byte";
    }
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0) {
        return std::generic_category().message(errno);
    }
    if (!S_ISDIR(info.st_mode)) {
        return std::generic_category().message(ENOTDIR);
    }
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        return std::generic_category().message(errno);
    }
    return std::nullopt;
}

} // namespace tallowick
