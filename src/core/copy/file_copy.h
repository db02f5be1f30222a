// SPDX-License-Identifier: MIT
// One file copied safely into the destination folder: every check, the content written without a
// name and synced, only then named, the file it replaces kept for the undo. The loop calls it row
// by row; nothing here knows of rows.
#pragma once

#include "copy/content_copy.h"
#include "copy/copy_outcome.h"
#include "copy/input_files.h"
#include "copy/write_out.h"
#include "files/file_descriptor.h"
#include "files/file_identity.h"
#include "runs/run_journal.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

namespace tallowick {

namespace detail {
class HiddenNameGuard;
class PendingFile;
} // namespace detail

/// A copy whose content is written in full but that is neither surely on disk nor named yet:
/// what FileCopier::Prepare gives and FileCopier::MakeDurable takes. Dropped before, it leaves
/// nothing behind.
class PreparedCopy {
public:
    PreparedCopy(PreparedCopy&&) noexcept;
    PreparedCopy& operator=(PreparedCopy&&) noexcept;
    ~PreparedCopy();

    std::uint64_t Bytes() const { return m_bytes; }

    /// What a run's journal records of this copy before it is named; all but the source.
    CopyRecord Record() const;

private:
    friend class FileCopier;
    PreparedCopy(std::unique_ptr<detail::PendingFile> file, std::string target,
                 std::string recordName, TargetReplaced replacing, std::uint64_t bytes,
                 const struct stat& copyInfo, const struct stat& old);

    std::unique_ptr<detail::PendingFile> m_file;
    std::string m_target;     ///< the name it gets in the destination folder
    std::string m_recordName; ///< the journal's name of it: its path from the run's destination
    /// What the target held when the copy was checked; Nothing when there was no target. With
    /// no journal, a file there before is OldFile too, but goes nowhere.
    TargetReplaced m_replacing;
    std::uint64_t m_bytes;         ///< of content
    FileIdentity m_identity;       ///< the copy's own file
    struct timespec m_modified {}; ///< the copy's modification time
    struct stat m_old {};          ///< the file the target named when checked
};

/// A prepared copy whose content is on disk, waiting for its name: only FileCopier::MakeDurable
/// makes one, and only FileCopier::Publish takes one, so that no copy is named before its
/// content is synced. Dropped before, it leaves nothing behind.
class DurableCopy {
private:
    friend class FileCopier;
    explicit DurableCopy(PreparedCopy copy) : m_copy(std::move(copy)) {}

    PreparedCopy m_copy;
};

/// What one step of a copy gives: the outcome when the copy ends there (refused, kept, failed,
/// or done), else what the next step takes.
template <typename Next> using CopyStep = std::variant<CopyOutcome, Next>;

/// A folder below a run's destination that a copier writes into, opened by the caller.
struct FolderBelowDestination {
    FileDescriptor folder; ///< open, unless `error` says why not
    int error = 0;
    /// Its path relative to the run's destination ("mastersystem/snap"), which the journal's
    /// records and the keeping place name the copies by.
    std::string path;
};

/// What a copy written from memory is: its content, and what it takes from the file it was
/// made from.
struct WrittenFile {
    std::span<const std::uint8_t> content;
    /// The file it was made from: its permission bits and modification time are the copy's;
    /// its identity keeps a copy from replacing it.
    struct stat madeFrom {};
    /// A target that holds `content` already is left as it is, counted as already in place (a
    /// picture converted by an earlier run of the same rows).
    bool leftWhenHeld = false;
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
    /// Copies into a folder below the run's destination. In a dry run the folder may be missing
    /// (ENOENT): every target in it is then new.
    FileCopier(const std::string& sourceFolder, FolderBelowDestination destFolder,
               const CopyOptions& options = {}, const std::atomic<bool>* abandon = nullptr);

    /// Copies the file `sourceName` of the source folder into the destination folder under
    /// `newName`, replacing a file of that name unless the options ask to keep it: Prepare,
    /// MakeDurable and Publish in one.
    ///
    /// The content goes to a file without a name in the destination folder (where the file
    /// system has them; else to a hidden temporary name), gets the source's permission bits and
    /// modification time, is flushed to disk and only then takes the target's name: the target
    /// holds either its old content or the whole copy, never a part, and a copy cut short, even
    /// by a crash, leaves nothing behind where the file system has unnamed files (a hidden
    /// temporary file elsewhere). A source that changed while it was copied fails the
    /// copy. A target that holds the source's bytes already is left as it is, counted as
    /// already in place, even where it is one of the input files (nothing is written over it),
    /// save in a run that keeps existing files (which reads no target). Refused, with nothing
    /// written: names that are not one plain file name, a source
    /// that is not a regular file, a target that is the source itself (also through a hard
    /// link), one of the input files, or a folder. A target that is a symbolic link is replaced
    /// by the copy; nothing is written through it.
    CopyOutcome Copy(std::string_view sourceName, std::string_view newName);

    /// The first part of Copy: every check, then the content written into a file without a
    /// name. Gives the outcome when the copy ends here (refused, kept, failed; copied in a dry
    /// run), else the prepared copy.
    CopyStep<PreparedCopy> Prepare(std::string_view sourceName, std::string_view newName);

    /// Prepare for a copy whose content is given, not read from a source file (a picture
    /// converted, a gamelist): the same checks of the target, the content written into a file
    /// without a name.
    CopyStep<PreparedCopy> PrepareWritten(std::string_view newName, const WrittenFile& file);

    /// The source folder, open for reading files by name; -1 when it could not be opened.
    int SourceFolder() const { return m_sourceFolder.Get(); }

    /// Puts the content of all `copies` on disk together: one sync of the destination's file
    /// system where there are several (far cheaper than a sync each), else of the one file.
    /// Gives, per copy and in the same order, the durable copy or the outcome of one that could
    /// not be made durable. Changes nothing of the copier, so that it may run on another thread
    /// while the copier prepares the next copies. `unsynced`, when given, is called where the
    /// file system was not synced whole, so that what else had to go to disk with it still does.
    std::vector<CopyStep<DurableCopy>>
    MakeDurable(std::vector<PreparedCopy> copies,
                const std::function<void()>& unsynced = nullptr) const;

    /// Gives a durable copy its name: the last step of Copy.
    CopyOutcome Publish(DurableCopy durable);

    /// Writes the destination folder's entries to disk, so that the names given last through
    /// a power cut, and tells the journal the change times the copies named since have. Gives 0
    /// or the errno of the sync.
    int SyncDestinationFolder();
    /// Asks the kernel to start reading the source file `sourceName` into memory, so that its
    /// copy to `newName`, a little later, need not wait for the disk. Only a hint, and only for
    /// a small regular file of the source folder whose copy is to be made: nothing happens in a
    /// dry run, for any other name, or for a target that exists when existing files are kept.
    void ReadAhead(std::string_view sourceName, std::string_view newName) const;

private:
    /// What a copy would write, told to the checks so that a target holding it already is left
    /// alone: the open source file, the content given, or nothing to compare with.
    using Content = std::variant<std::monostate, int, std::span<const std::uint8_t>>;

    CopyOutcome CheckTarget(const std::string& target, const struct stat& sourceInfo,
                            const Content& content, struct stat& existing);
    /// Whether the existing target `target` (as `targetInfo` describes it) holds `content`.
    bool HoldsCopy(const std::string& target, const struct stat& targetInfo,
                   const struct stat& sourceInfo, const Content& content) const;
    /// What an existing target `existing` of the name `target` is to this run.
    TargetReplaced Replacing(const std::string& target, const struct stat& existing) const;
    /// The checks every copy makes before its content is written, whatever it is written from.
    CopyStep<TargetReplaced> CheckCopy(std::string_view newName, const struct stat& sourceInfo,
                                       const Content& content, struct stat& existing);
    /// A pending file in the destination folder, with the place for the file it replaces
    /// reserved; or why there is none.
    CopyStep<std::unique_ptr<detail::PendingFile>> NewPendingFile(const std::string& target,
                                                                  TargetReplaced replacing);
    CopyStep<PreparedCopy> WriteContent(int source, const struct stat& sourceInfo,
                                        const std::string& target, TargetReplaced replacing,
                                        const struct stat& existing);
    /// The last steps of a copy's content: the source's permissions and time, then prepared.
    CopyStep<PreparedCopy> Finish(std::unique_ptr<detail::PendingFile> pending,
                                  const struct stat& sourceInfo, const std::string& target,
                                  TargetReplaced replacing, const struct stat& existing,
                                  std::uint64_t bytes);
    /// A dry run into a folder below the destination that is not there yet, and would be made.
    bool FolderToBeMade() const;
    /// Why no copy can be made: the destination folder could not be opened or made.
    CopyOutcome DestinationFolderFailed() const;
    /// The path from the run's destination of the target `target` of this copier's folder.
    std::string RecordName(const std::string& target) const;
    /// Notes the change times of a copy named a moment ago and of the file it replaced, kept
    /// in `slot`, for the journal: naming a file changes them.
    void NoteNamed(const PreparedCopy& copy, const std::optional<std::string>& slot);
    /// Whether `target` now names one of the copies this copier named.
    bool NamesEarlierCopy(const std::string& target) const;
    /// Reserves the place for the file the copy replaces; gives why it cannot be kept, or
    /// nothing.
    std::optional<CopyOutcome> ReserveKeeping(detail::PendingFile& file, const std::string& target);
    /// Why an existing target must not be replaced, or nothing.
    std::optional<std::string> InputRefusal(const std::string& target,
                                            const struct stat& targetInfo);
    /// The outcome of a failed step that wrote into the destination folder.
    CopyOutcome DestinationStepFailed(int error, std::string_view step) const;
    /// The destination folder itself refuses new entries (its permissions, an immutable flag).
    bool DestinationRefusesEntries() const;

    FileDescriptor m_sourceFolder;
    FileDescriptor m_destFolder;
    int m_sourceFolderError = 0; ///< errno of opening the source folder, 0 when open
    int m_destFolderError = 0;   ///< errno of opening the destination folder, 0 when open
    /// The destination relative to the run's, for a folder below it; empty for the run's own.
    std::string m_below;
    CopyOptions m_options;
    InputFiles m_inputs;
    /// CopyOptions::romNames, made into a set when the first target that exists is checked.
    std::optional<std::unordered_set<std::string_view>> m_romNames;
    const std::atomic<bool>* m_abandon;
    ContentCopyWays m_ways; ///< how content reaches this destination
    /// Removes hidden names the copies leave should the process be killed; shared with them.
    std::shared_ptr<detail::HiddenNameGuard> m_guard;
    /// The copies this copier named. None is an input file, so a target that is one of them
    /// needs no look at the inputs (which would list them all).
    std::unordered_set<FileIdentity, FileIdentityHash> m_named;
    /// Targets of copies prepared and not yet named, with how many copies wait for each: a
    /// later copy to one of them replaces this run's own copy, not a file to keep.
    std::unordered_map<std::string, std::size_t> m_waitingTargets;
    /// Copies named since the journal was last told of them.
    std::vector<NamedCopy> m_namedCopies;
    /// Starts the write-out of large copies as they are written. Last, so that its thread ends
    /// before the rest goes.
    WriteOutStarter m_writeOut;
};

/// Copies the file at `sourcePath` into `destFolder` under `newName`; see FileCopier::Copy.
CopyOutcome CopyFileInto(const std::string& sourcePath, const std::string& destFolder,
                         std::string_view newName, const CopyOptions& options = {});

/// Why files cannot be copied into `folder` (missing, not a folder, not writable), or nothing
/// when they can.
std::optional<std::string> DestinationFolderError(const std::string& folder);

} // namespace tallowick
