// SPDX-License-Identifier: MIT
// The journal of a copy run: what it copied and replaced, written before any copy is named,
// read back by the undo and the list of runs. Part of the run's history, not of the copying.
#pragma once

#include "runs/journal_lines.h"
#include "runs/replaced_files.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tallowick {

/// Journals older than the last this many runs are pruned: they can no longer be undone.
inline constexpr std::size_t kRunsKept = 50;

/// $XDG_STATE_HOME/tallowick/runs, else ~/.local/state/tallowick/runs.
std::string RunsFolder();

/// The journal of one copy run, in JSON Lines: the header when it is made, then the records
/// of each batch of copies, which Sync puts on disk before any of them is named. Names are kept
/// byte for byte. Made by Start; also keeps the files that the run's copies replace.
class RunJournal {
public:
    /// Makes the journal of a new run in `runsFolder` (made where missing), with the header's
    /// id, time and destination identity filled in and its folders made absolute. Gives the
    /// journal, or why it cannot be made ("cannot write the run's journal in FOLDER: ...");
    /// a journal whose header could not be written is removed again. The journals beyond the last
    /// kRunsKept are pruned once the run has recorded a copy (see PruneRunJournals), not before: a
    /// run that copies nothing must not push a run that did out of the runs kept.
    static std::variant<std::unique_ptr<RunJournal>, std::string>
    Start(const std::string& runsFolder, RunHeader header);
    ~RunJournal();
    RunJournal(const RunJournal&) = delete;
    RunJournal& operator=(const RunJournal&) = delete;

    const RunHeader& Header() const { return m_header; }
    std::string Path() const;

    /// The keeping place for replaced files, found when the first is replaced; nothing when it
    /// cannot be found (KeepingError says why).
    ReplacedFiles* Keeper();
    const std::string& KeepingError() const { return m_keepingError; }

    /// The journal's lines of `records`.
    static std::string Lines(std::span<const CopyRecord> records);
    /// The journal's lines of folders the run made below the destination (relative to it).
    static std::string FolderLines(std::span<const std::string> madeFolders);
    /// The journal's lines of copies once named: written after the names are given, and read
    /// back with the records they complete.
    static std::string NamedLines(std::span<const NamedCopy> named);
    /// Writes `lines` and, with `sync`, puts them on disk; from any one thread at a time. Gives
    /// 0 or the errno of the first write that failed since the journal was made: no copy may be
    /// named after that.
    int Write(std::string lines, bool sync = true);
    /// Puts what was written on disk; gives 0 or the errno, as Write does.
    int Sync();
    /// The device of the file system that holds the journal: a sync of that whole file system
    /// puts what was written on disk too.
    dev_t Device() const { return m_device; }
    int Error() const;
    /// "cannot write the run's journal in FOLDER: " and what Error() says.
    std::string WriteProblem() const;
    /// True once the records of a copy were written, after the header; records whose write
    /// failed count for nothing, as no copy they name is named.
    bool HasRecords() const;
    /// Removes the journal's file, for a run that recorded no copy and so leaves nothing to
    /// undo. False when the file could not be removed.
    bool Discard();

    /// Replaced files that went to the keeping place, counted by the caller as they go.
    std::size_t keptFiles = 0;

private:
    RunJournal(RunHeader header, std::string folder, int fd);
    /// Writes `lines` as Write does, with m_mutex held or before the journal is shared.
    int WriteLines(std::string_view lines, bool sync);

    RunHeader m_header;
    std::string m_folder;
    int m_fd;
    dev_t m_device = 0;
    mutable std::mutex m_mutex; ///< Write runs on the thread that makes a batch durable
    int m_error = 0;
    bool m_recorded = false; ///< a record was written after the header
    bool m_keeperLooked = false;
    std::unique_ptr<ReplacedFiles> m_keeper;
    std::string m_keepingError;
};

/// Reads the journal at `path` as ParseRunJournal does. Gives nothing when the file cannot be
/// read (it is no regular file, or larger than a journal can be: `unreadable`, when given, then
/// says why, to follow the path) or has no header.
std::optional<RunJournalContents> ReadRunJournal(const std::string& path,
                                                 std::string* unreadable = nullptr);

/// The journals of `runsFolder`, oldest first: its regular files named RUN.jsonl.
std::vector<std::string> RunJournalPaths(const std::string& runsFolder);

/// A journal as read back, and where it lies.
struct JournalAt {
    std::string path;
    RunJournalContents contents;
};

/// The journal of the last run in `runsFolder` that recorded a copy, read, or nothing when there
/// is none: the run an undo takes back when none is named. A journal with a header alone (a run
/// stopped before its first copy) is passed over; one with damaged lines is not, so that an undo
/// says what it cannot read rather than take an earlier run back.
std::optional<JournalAt> LastRunWithCopies(const std::string& runsFolder);

/// Appends to the journal at `path` that an undo brought everything back.
int MarkUndone(const std::string& path);

/// Appends to the journal at `path` the files an undo of its run put back, with their change
/// times then: an undo of an earlier run finds among them its copies, moved but unchanged.
int NoteRestored(const std::string& path, std::span<const NamedCopy> restored);

/// Appends to the journal at `path` the attempts at gamelists whose changes an undo of its run
/// took back (GamelistNote::Kind::Undone).
int NoteGamelistsUndone(const std::string& path, std::span<const GamelistNote> undone);

/// Writes nothing but the header and a mark that the run was pruned over the journals beyond
/// the last `kept` in `runsFolder`.
void PruneRunJournals(const std::string& runsFolder, std::size_t kept = kRunsKept);

} // namespace tallowick
