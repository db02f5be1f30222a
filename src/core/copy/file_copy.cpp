// SPDX-License-Identifier: MIT
// The copier's checks and steps, and which failures reach beyond their own copy; see file_copy.h.
#include "copy/file_copy.h"

#include "copy/content_copy.h"
#include "copy/copy_rows.h"
#include "copy/copy_test_hooks.h"
#include "copy/pending_file.h"
#include "files/file_state.h"
#include "files/hidden_name_guard.h"
#include "rows/name_parts.h"
#include "rows/plain_name.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <system_error>
#include <unistd.h>

namespace tallowick {

namespace {

// Copies from this size on are written out to disk while they are written: the disk starts on
// them at once; for a smaller one the requests would cost more than the head start gains.
constexpr off_t kEarlyWriteOut = off_t{8} << 20;

// Errors after which this process cannot open another file, whatever the folders.
bool ProcessOutOfFiles(int error) {
    return error == EMFILE || error == ENFILE;
}

// A step that failed with `error`, whose failure reaches as far as `reach` says. A process out
// of descriptors stops every later copy, whatever the step: it is the process that is out of
// them, even where the step opened the destination folder.
CopyOutcome FailedStep(int error, std::string_view step,
                       FailureReach reach = FailureReach::ThisCopy) {
    if (ProcessOutOfFiles(error)) {
        reach = FailureReach::Process;
    }
    return CopyOutcome::Failed(std::string(step) + ": " + std::generic_category().message(error),
                               error, reach);
}

bool HoldsNul(std::string_view path) {
    return path.find('\0') != std::string_view::npos;
}

// Errors after which no file at all fits into the destination folder. A file over the size
// limit of this process (EFBIG) counts too: the copies after it are most often as large.
bool FolderCannotTakeFiles(int error) {
    return error == ENOSPC || error == EDQUOT || error == EROFS || error == EFBIG;
}

// Errors by which a file system says it has no permission bits to set (FAT through FUSE among
// them): the copy keeps those the file system gives every file.
bool PermissionBitsUnsupported(int error) {
    return error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS;
}

FileDescriptor OpenFolder(const std::string& folder) {
    return FileDescriptor(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

} // namespace

FileCopier::FileCopier(const std::string& sourceFolder, const std::string& destFolder,
                       const CopyOptions& options, const std::atomic<bool>* abandon)
    : FileCopier(sourceFolder, FolderBelowDestination{}, options, abandon) {
    if (destFolder.empty() || HoldsNul(destFolder)) {
        m_destFolderError = destFolder.empty() ? ENOENT : EINVAL;
        return;
    }
    m_destFolder = OpenFolder(destFolder);
    m_destFolderError = m_destFolder.IsOpen() ? 0 : errno;
    if (m_destFolderError == 0) {
        m_guard = std::make_shared<detail::HiddenNameGuard>(m_destFolder.Get());
    }
}

FileCopier::FileCopier(const std::string& sourceFolder, FolderBelowDestination destFolder,
                       const CopyOptions& options, const std::atomic<bool>* abandon)
    : m_destFolder(std::move(destFolder.folder)), m_destFolderError(destFolder.error),
      m_below(std::move(destFolder.path)), m_options(options),
      m_inputs(options.sourceFiles, options.romFiles), m_abandon(abandon) {
    if (sourceFolder.empty() || HoldsNul(sourceFolder)) {
        m_sourceFolderError = sourceFolder.empty() ? ENOENT : EINVAL;
    } else {
        m_sourceFolder = OpenFolder(sourceFolder);
        m_sourceFolderError = m_sourceFolder.IsOpen() ? 0 : errno;
    }
    if (m_destFolder.IsOpen()) {
        m_guard = std::make_shared<detail::HiddenNameGuard>(m_destFolder.Get());
    } else if (m_destFolderError == 0) {
        m_destFolderError = EBADF;
    }
}

CopyOutcome FileCopier::Copy(std::string_view sourceName, std::string_view newName) {
    CopyStep<PreparedCopy> prepared = Prepare(sourceName, newName);
    if (auto* outcome = std::get_if<CopyOutcome>(&prepared)) {
        return std::move(*outcome);
    }
    std::vector<PreparedCopy> copies;
    copies.push_back(std::get<PreparedCopy>(std::move(prepared)));
    CopyStep<DurableCopy> durable = std::move(MakeDurable(std::move(copies)).front());
    if (auto* outcome = std::get_if<CopyOutcome>(&durable)) {
        return std::move(*outcome);
    }
    return Publish(std::get<DurableCopy>(std::move(durable)));
}

CopyStep<PreparedCopy> FileCopier::Prepare(std::string_view sourceName, std::string_view newName) {
    if (const auto problem = PlainFileNameError(newName)) {
        return CopyOutcome::Failed("the new name cannot be used: " + *problem);
    }
    if (const auto problem = PlainFileNameError(sourceName)) {
        return CopyOutcome::Failed("the source name cannot be used: " + *problem);
    }
    if (m_destFolderError != 0 && !FolderToBeMade()) {
        return DestinationFolderFailed();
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
        return CopyOutcome::Failed("the source is not a regular file");
    }
    struct stat existing {};
    CopyStep<TargetReplaced> checked = CheckCopy(newName, sourceInfo, source.Get(), existing);
    if (auto* outcome = std::get_if<CopyOutcome>(&checked)) {
        return std::move(*outcome);
    }
    return WriteContent(source.Get(), sourceInfo, std::string(newName),
                        std::get<TargetReplaced>(checked), existing);
}

CopyStep<PreparedCopy> FileCopier::PrepareWritten(std::string_view newName,
                                                  const WrittenFile& file) {
    if (const auto problem = PlainFileNameError(newName)) {
        return CopyOutcome::Failed("the new name cannot be used: " + *problem);
    }
    if (m_destFolderError != 0 && !FolderToBeMade()) {
        return DestinationFolderFailed();
    }
    struct stat existing {};
    const Content content = file.leftWhenHeld ? Content(file.content) : Content(std::monostate{});
    CopyStep<TargetReplaced> checked = CheckCopy(newName, file.madeFrom, content, existing);
    if (auto* outcome = std::get_if<CopyOutcome>(&checked)) {
        return std::move(*outcome);
    }
    const std::string target(newName);
    const TargetReplaced replacing = std::get<TargetReplaced>(checked);
    auto pending = NewPendingFile(target, replacing);
    if (auto* outcome = std::get_if<CopyOutcome>(&pending)) {
        return std::move(*outcome);
    }
    auto& pendingFile = std::get<std::unique_ptr<detail::PendingFile>>(pending);
    const int writeError = detail::Reported(
        "written", target, WriteContentOf(pendingFile->Fd(), file.content, m_abandon));
    if (writeError == ECANCELED) {
        return CopyOutcome::Abandoned();
    }
    if (writeError != 0) {
        return DestinationStepFailed(writeError, "cannot write the copy");
    }
    return Finish(std::move(pendingFile), file.madeFrom, target, replacing, existing,
                  file.content.size());
}

CopyStep<TargetReplaced> FileCopier::CheckCopy(std::string_view newName,
                                               const struct stat& sourceInfo,
                                               const Content& content, struct stat& existing) {
    if (FolderToBeMade()) {
        return CopyOutcome::Copied(false); // a dry run into a folder it would make
    }
    const std::string target(newName);
    const CopyOutcome checked = CheckTarget(target, sourceInfo, content, existing);
    if (checked.status != CopyStatus::Copied || m_options.dryRun) {
        return checked;
    }
    return checked.replacedExisting ? Replacing(target, existing) : TargetReplaced::Nothing;
}

bool FileCopier::FolderToBeMade() const {
    return m_options.dryRun && !m_below.empty() && m_destFolderError == ENOENT;
}

CopyOutcome FileCopier::DestinationFolderFailed() const {
    if (m_below.empty()) {
        return FailedStep(m_destFolderError, "cannot open the destination folder",
                          FailureReach::Destination);
    }
    // The folders below the destination are opened without following links, so that no copy
    // lands outside it: a link on the way reads as "not a directory" or as a loop of links,
    // which would name the wrong cause.
    if (m_destFolderError == ENOTDIR || m_destFolderError == ELOOP) {
        return CopyOutcome::Failed("cannot make the folder " + m_below +
                                       " in the destination folder: a part of its path is a file "
                                       "or a symbolic link, and links are not followed there",
                                   m_destFolderError);
    }
    return FailedStep(m_destFolderError,
                      "cannot make the folder " + m_below + " in the destination folder",
                      FolderCannotTakeFiles(m_destFolderError) ? FailureReach::Destination
                                                               : FailureReach::ThisCopy);
}

// A link is looked at, not followed: the copy replaces the link itself.
CopyOutcome FileCopier::CheckTarget(const std::string& target, const struct stat& sourceInfo,
                                    const Content& content, struct stat& existing) {
    struct stat targetInfo {};
    if (fstatat(m_destFolder.Get(), target.c_str(), &targetInfo, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) {
            return CopyOutcome::Copied(false);
        }
        return FailedStep(errno, "cannot look at the target");
    }
    existing = targetInfo;
    // The source already has its new name (copying into the source folder a file named as it
    // should be), or the target is a hard link to it: there is nothing to do, and nothing failed.
    if (targetInfo.st_dev == sourceInfo.st_dev && targetInfo.st_ino == sourceInfo.st_ino) {
        return CopyOutcome::InPlace();
    }
    std::optional<std::string> refusal = InputRefusal(target, targetInfo);
    // A target that holds the copy already, an earlier run's copy among them, is left as it is:
    // an input file is then not written over, and a file to keep is not sent to the trash.
    if ((refusal || !m_options.keepExisting) &&
        HoldsCopy(target, targetInfo, sourceInfo, content)) {
        return CopyOutcome::InPlace();
    }
    if (refusal) {
        return CopyOutcome::Failed(std::move(*refusal));
    }
    if (S_ISDIR(targetInfo.st_mode)) {
        return FailedStep(EISDIR, "cannot replace the target");
    }
    if (m_options.keepExisting) {
        return CopyOutcome::KeptExisting();
    }
    return CopyOutcome::Copied(true);
}

bool FileCopier::HoldsCopy(const std::string& target, const struct stat& targetInfo,
                           const struct stat& sourceInfo, const Content& content) const {
    // A target this run copied, or another copy of it waits for, is an earlier row's: a later
    // row replaces it, and is told so.
    if (std::holds_alternative<std::monostate>(content) || !S_ISREG(targetInfo.st_mode) ||
        m_waitingTargets.contains(target) ||
        m_named.contains(FileIdentity{targetInfo.st_dev, targetInfo.st_ino})) {
        return false;
    }
    const FileDescriptor file(openat(m_destFolder.Get(), target.c_str(),
                                     O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK));
    struct stat info {};
    if (!file.IsOpen() || fstat(file.Get(), &info) != 0 || info.st_dev != targetInfo.st_dev ||
        info.st_ino != targetInfo.st_ino) {
        return false;
    }
    if (const auto* written = std::get_if<std::span<const std::uint8_t>>(&content)) {
        return HoldsContent(file.Get(), info.st_size, *written);
    }
    return info.st_size == sourceInfo.st_size &&
           SameContent(file.Get(), std::get<int>(content), info.st_size);
}

std::optional<std::string> FileCopier::InputRefusal(const std::string& target,
                                                    const struct stat& targetInfo) {
    // A copy this job named is no input, and needs no look at them (which would list them all).
    if (m_named.contains(FileIdentity{targetInfo.st_dev, targetInfo.st_ino})) {
        return std::nullopt;
    }
    if (const auto refusal = m_inputs.RefusalFor(targetInfo)) {
        return "the target is " + std::string(*refusal) + "; it is only read";
    }
    if (!m_romNames) {
        m_romNames.emplace(m_options.romNames.begin(), m_options.romNames.end());
    }
    if (m_romNames->contains(target)) {
        return "the target has the name of one of the ROM files and may be that file; it is only "
               "read";
    }
    return std::nullopt;
}

TargetReplaced FileCopier::Replacing(const std::string& target, const struct stat& existing) const {
    return m_named.contains(FileIdentity{existing.st_dev, existing.st_ino}) ||
                   m_waitingTargets.contains(target)
               ? TargetReplaced::EarlierCopy
               : TargetReplaced::OldFile;
}

std::optional<CopyOutcome> FileCopier::ReserveKeeping(detail::PendingFile& file,
                                                      const std::string& target) {
    ReplacedFiles* keeper = m_options.journal->Keeper();
    if (keeper == nullptr) {
        return CopyOutcome::Failed("the file it would replace cannot be kept: " +
                                   m_options.journal->KeepingError());
    }
    auto slot =
        keeper->Reserve(JoinPath(keeper->Place().destFolder, RecordName(target)), time(nullptr));
    if (const int* error = std::get_if<int>(&slot)) {
        return FailedStep(*error, "cannot reserve a place for the file it would replace in " +
                                      keeper->Place().filesFolder);
    }
    file.KeepReplacedIn(*keeper, std::get<KeepingSlot>(std::move(slot)));
    return std::nullopt;
}

CopyStep<std::unique_ptr<detail::PendingFile>>
FileCopier::NewPendingFile(const std::string& target, TargetReplaced replacing) {
    auto pending = std::make_unique<detail::PendingFile>(m_destFolder.Get(), m_guard);
    if (const int error = pending->OpenError()) {
        return DestinationStepFailed(error, "cannot create a file in the destination folder");
    }
    if (replacing == TargetReplaced::OldFile && m_options.journal != nullptr) {
        if (auto refused = ReserveKeeping(*pending, target)) {
            return std::move(*refused);
        }
    }
    return pending;
}

CopyStep<PreparedCopy> FileCopier::WriteContent(int source, const struct stat& sourceInfo,
                                                const std::string& target, TargetReplaced replacing,
                                                const struct stat& existing) {
    auto created = NewPendingFile(target, replacing);
    if (auto* outcome = std::get_if<CopyOutcome>(&created)) {
        return std::move(*outcome);
    }
    auto& pending = std::get<std::unique_ptr<detail::PendingFile>>(created);
    const int copyFd = pending->Fd();
    const ContentCopyResult copied = CopyFileContent(
        source, copyFd, sourceInfo.st_size, m_ways, m_abandon,
        sourceInfo.st_size >= kEarlyWriteOut
            ? [this, copyFd](off_t offset,
                             off_t length) { m_writeOut.Start(copyFd, offset, length); }
            : WrittenStretch());
    const int copyError = detail::Reported("written", target, copied.error);
    if (copyError == ECANCELED) {
        return CopyOutcome::Abandoned();
    }
    struct stat sourceAfter {};
    if (copyError == ENODATA || (copyError == 0 && (fstat(source, &sourceAfter) != 0 ||
                                                    !SameContentState(sourceInfo, sourceAfter)))) {
        return CopyOutcome::Failed("the source changed while it was copied");
    }
    if (copyError != 0 && copied.sourceFailed) {
        return FailedStep(copyError, "cannot read the source file");
    }
    if (copyError != 0) {
        return DestinationStepFailed(copyError, "cannot write the copy");
    }
    return Finish(std::move(pending), sourceInfo, target, replacing, existing,
                  static_cast<std::uint64_t>(sourceAfter.st_size));
}

CopyStep<PreparedCopy> FileCopier::Finish(std::unique_ptr<detail::PendingFile> pending,
                                          const struct stat& sourceInfo, const std::string& target,
                                          TargetReplaced replacing, const struct stat& existing,
                                          std::uint64_t bytes) {
    if (fchmod(pending->Fd(), sourceInfo.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO)) != 0 &&
        !PermissionBitsUnsupported(errno)) {
        return FailedStep(errno, "cannot set the copy's permissions");
    }
    const struct timespec times[2] = {{0, UTIME_OMIT}, sourceInfo.st_mtim};
    if (futimens(pending->Fd(), times) != 0) {
        return FailedStep(errno, "cannot set the copy's modification time");
    }
    struct stat copyInfo {};
    if (fstat(pending->Fd(), &copyInfo) != 0) {
        return FailedStep(errno, "cannot look at the copy");
    }
    ++m_waitingTargets[target];
    return PreparedCopy(std::move(pending), target, RecordName(target), replacing, bytes, copyInfo,
                        existing);
}

std::string FileCopier::RecordName(const std::string& target) const {
    return m_below.empty() ? target : m_below + '/' + target;
}

std::vector<CopyStep<DurableCopy>>
FileCopier::MakeDurable(std::vector<PreparedCopy> copies,
                        const std::function<void()>& unsynced) const {
    std::vector<CopyStep<DurableCopy>> durable;
    durable.reserve(copies.size());
    // One sync of the whole file system writes many copies at once; where it fails (or for a
    // single copy), each copy is written on its own and fails on its own.
    if (copies.size() > 1 &&
        detail::Reported("syncfs", {}, detail::CallError(syncfs(m_destFolder.Get()))) == 0) {
        for (PreparedCopy& copy : copies) {
            durable.emplace_back(DurableCopy(std::move(copy)));
        }
        return durable;
    }
    if (unsynced) {
        unsynced();
    }
    for (PreparedCopy& copy : copies) {
        if (const int error = detail::Reported("fsync", copy.m_target,
                                               detail::CallError(fsync(copy.m_file->Fd())))) {
            durable.emplace_back(DestinationStepFailed(error, "cannot write the copy to disk"));
        } else {
            durable.emplace_back(DurableCopy(std::move(copy)));
        }
    }
    return durable;
}

CopyOutcome FileCopier::Publish(DurableCopy durable) {
    PreparedCopy& copy = durable.m_copy;
    // The last chance to give the copy up: once it has its name, it stays.
    if (m_abandon != nullptr && m_abandon->load()) {
        return CopyOutcome::Abandoned();
    }
    if (const auto hook = detail::TestHooks().beforeName) {
        hook(copy.m_target);
    }
    if (const auto waiting = m_waitingTargets.find(copy.m_target);
        waiting != m_waitingTargets.end() && --waiting->second == 0) {
        m_waitingTargets.erase(waiting);
    }
    const bool replacing = copy.m_replacing != TargetReplaced::Nothing;
    if (copy.m_replacing == TargetReplaced::EarlierCopy && m_options.journal != nullptr &&
        !NamesEarlierCopy(copy.m_target)) {
        // The earlier copy to this name was never named: the file there is not this run's.
        return CopyOutcome::Failed("the target changed while the copy was written");
    }
    const std::optional<std::string> slot =
        copy.m_file->Slot() ? std::optional(copy.m_file->Slot()->name) : std::nullopt;
    const int error = slot ? copy.m_file->PublishKeeping(copy.m_target)
                           : copy.m_file->Publish(copy.m_target, m_options.keepExisting, replacing);
    if (error != 0) {
        if (m_options.keepExisting && error == EEXIST) {
            return CopyOutcome::KeptExisting(); // appeared while the copy was being written
        }
        return DestinationStepFailed(error, replacing ? "cannot replace the target"
                                                      : "cannot create the target");
    }
    copy.m_file.reset();
    m_named.insert(copy.m_identity);
    if (m_options.journal != nullptr) {
        NoteNamed(copy, slot);
    }
    return CopyOutcome::Copied(copy.m_replacing == TargetReplaced::OldFile);
}

void FileCopier::NoteNamed(const PreparedCopy& copy, const std::optional<std::string>& slot) {
    struct stat info {};
    if (fstatat(m_destFolder.Get(), copy.m_target.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        FileIdentity{info.st_dev, info.st_ino} != copy.m_identity) {
        return;
    }
    NamedCopy named{copy.m_recordName, copy.m_identity, info.st_ctim, std::nullopt};
    const ReplacedFiles* keeper = m_options.journal->Keeper();
    struct stat kept {};
    if (slot && keeper != nullptr &&
        fstatat(keeper->FilesFolder(), slot->c_str(), &kept, AT_SYMLINK_NOFOLLOW) == 0 &&
        kept.st_dev == copy.m_old.st_dev && kept.st_ino == copy.m_old.st_ino) {
        named.keptChanged = kept.st_ctim;
    }
    m_namedCopies.push_back(std::move(named));
}

bool FileCopier::NamesEarlierCopy(const std::string& target) const {
    struct stat info {};
    return fstatat(m_destFolder.Get(), target.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           m_named.contains(FileIdentity{info.st_dev, info.st_ino});
}

void FileCopier::ReadAhead(std::string_view sourceName, std::string_view newName) const {
    // Small files only, each a read of its own that the copy would wait for; a large file's copy
    // keeps the disk busy by itself.
    constexpr off_t kLargestReadAhead = off_t{1} << 20;
    if (m_options.dryRun || m_sourceFolderError != 0 || PlainFileNameError(sourceName) ||
        PlainFileNameError(newName)) {
        return;
    }
    // A run that keeps the files there makes no copy over them: a second run over a folder
    // copied already reads no source.
    struct stat targetInfo {};
    if (m_options.keepExisting && m_destFolderError == 0 &&
        fstatat(m_destFolder.Get(), std::string(newName).c_str(), &targetInfo,
                AT_SYMLINK_NOFOLLOW) == 0) {
        return;
    }
    // Opened as the copy opens it, so that a named pipe cannot stall here either.
    const FileDescriptor source(openat(m_sourceFolder.Get(), std::string(sourceName).c_str(),
                                       O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat info {};
    if (source.IsOpen() && fstat(source.Get(), &info) == 0 && S_ISREG(info.st_mode) &&
        info.st_size <= kLargestReadAhead) {
        posix_fadvise(source.Get(), 0, info.st_size, POSIX_FADV_WILLNEED);
    }
}

int FileCopier::SyncDestinationFolder() {
    if (!m_namedCopies.empty()) {
        // Not synced: a record whose change times are lost is compared without them.
        m_options.journal->Write(RunJournal::NamedLines(m_namedCopies), false);
        m_namedCopies.clear();
    }
    return detail::Reported("sync folder", {}, detail::CallError(fsync(m_destFolder.Get())));
}

PreparedCopy::PreparedCopy(std::unique_ptr<detail::PendingFile> file, std::string target,
                           std::string recordName, TargetReplaced replacing, std::uint64_t bytes,
                           const struct stat& copyInfo, const struct stat& old)
    : m_file(std::move(file)), m_target(std::move(target)), m_recordName(std::move(recordName)),
      m_replacing(replacing), m_bytes(bytes), m_identity{copyInfo.st_dev, copyInfo.st_ino},
      m_modified(copyInfo.st_mtim), m_old(old) {}

CopyRecord PreparedCopy::Record() const {
    CopyRecord record;
    record.target = m_recordName;
    record.copy = m_identity;
    record.size = m_bytes;
    record.modified = m_modified;
    record.replaced = m_replacing;
    if (const auto& slot = m_file->Slot()) {
        record.old = FileIdentity{m_old.st_dev, m_old.st_ino};
        record.oldSize = static_cast<std::uint64_t>(m_old.st_size);
        record.oldModified = m_old.st_mtim;
        record.keptAt = slot->filePath;
        record.keptInfo = slot->infoPath;
    }
    return record;
}

PreparedCopy::PreparedCopy(PreparedCopy&&) noexcept = default;
PreparedCopy& PreparedCopy::operator=(PreparedCopy&&) noexcept = default;
PreparedCopy::~PreparedCopy() = default;

CopyOutcome FileCopier::DestinationStepFailed(int error, std::string_view step) const {
    struct stat folderInfo {};
    const bool folderGone = fstat(m_destFolder.Get(), &folderInfo) == 0 && folderInfo.st_nlink == 0;
    if (folderGone) {
        return CopyOutcome::Failed("the destination folder was removed", ENOENT,
                                   FailureReach::Destination);
    }
    const bool refusedByFolder = (error == EACCES || error == EPERM) && DestinationRefusesEntries();
    return FailedStep(error, step,
                      FolderCannotTakeFiles(error) || refusedByFolder ? FailureReach::Destination
                                                                      : FailureReach::ThisCopy);
}

bool FileCopier::DestinationRefusesEntries() const {
    return faccessat(m_destFolder.Get(), ".", W_OK | X_OK, AT_EACCESS) != 0 &&
           (errno == EACCES || errno == EPERM || errno == EROFS);
}

CopyOutcome CopyFileInto(const std::string& sourcePath, const std::string& destFolder,
                         std::string_view newName, const CopyOptions& options) {
    FileCopier copier(FolderOfPath(sourcePath), destFolder, options);
    return copier.Copy(FileNameOf(sourcePath), newName);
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
