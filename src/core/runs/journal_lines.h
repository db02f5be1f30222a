// SPDX-License-Identifier: MIT
// The journal's format: the lines a copy run writes and the reading of them back, reader beside
// writer. A journal is a file anyone with the user's rights may have edited, so the reader takes
// any bytes and gives only records whose names an undo may use; a line it cannot take is named.
#pragma once

#include "files/file_identity.h"
#include "runs/gamelist_lines.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tallowick {

/// What one copy did to its target, as the journal records it before the copy gets its name.
enum class TargetReplaced {
    Nothing,     ///< the target was new
    OldFile,     ///< a file that was there before the run: it goes to the keeping place
    EarlierCopy, ///< a copy that this run made a moment earlier: it is simply replaced
};

/// One copy of a run. What a journal of an earlier version does not hold stays unset, and an
/// undo compares what is set.
struct CopyRecord {
    std::string target; ///< its path below the destination folder
    std::string source; ///< the file it was copied from; empty for a file the run wrote
    FileIdentity copy;  ///< the copy's own file
    std::uint64_t size = 0;
    struct timespec modified {};
    /// The copy's change time once it had its name (naming a file changes it).
    std::optional<struct timespec> changed;
    TargetReplaced replaced = TargetReplaced::Nothing;
    /// The file it replaced (OldFile only): the same file in the keeping place, so the same
    /// identity, size and modification time; its change time once it was kept.
    FileIdentity old;
    std::optional<std::uint64_t> oldSize;
    std::optional<struct timespec> oldModified;
    std::optional<struct timespec> oldChanged;
    std::string keptAt;   ///< where that file is kept (OldFile only)
    std::string keptInfo; ///< its .trashinfo; empty in the hidden folder
    std::size_t line = 0; ///< the record's line in the journal, as read back
};

/// A copy once named, as the journal records it then: the change times a name gives. Also a
/// file an undo put back, with its change time then.
struct NamedCopy {
    std::string target; ///< as its record has it
    FileIdentity copy;
    struct timespec changed {};
    std::optional<struct timespec> keptChanged; ///< of the file it replaced, once kept
};

/// The header of a run's journal.
struct RunHeader {
    std::string id; ///< also the journal's file name, without ".jsonl"
    time_t time = 0;
    std::string version;
    std::string destFolder;
    FileIdentity dest;
    std::string sourceFolder;
    std::vector<std::string> romFolders;
};

/// A line of a journal that could not be read, and why.
struct DamagedLine {
    std::size_t line = 0; ///< from 1, the header's
    std::string why;
};

/// A run's journal as read back.
struct RunJournalContents {
    RunHeader header;
    std::vector<CopyRecord> copies;
    /// Folders the run made below the destination, relative to it, outermost first.
    std::vector<std::string> madeFolders;
    bool undone = false; ///< an undo brought everything back
    bool pruned = false; ///< the records are gone: it can no longer be undone
    /// Files an undo of this run put back, with their change times then (moving a file changes
    /// it): where one is a copy of an earlier run, it is still that run's copy.
    std::vector<NamedCopy> restored;
    /// The changes the run made to gamelists, and what came of each attempt at one.
    std::vector<GamelistRecord> gamelistRecords;
    std::vector<GamelistNote> gamelistNotes;
    /// Lines that are not what the run wrote: their records are left out.
    std::vector<DamagedLine> damaged;
};

/// The header's line.
std::string JournalHeaderLine(const RunHeader& header);
/// The lines of `records`.
std::string JournalRecordLines(std::span<const CopyRecord> records);
/// The lines of folders the run made below the destination (relative to it).
std::string JournalFolderLines(std::span<const std::string> madeFolders);
/// The lines of copies once named.
std::string JournalNamedLines(std::span<const NamedCopy> named);
/// The lines of files an undo put back (their keptChanged unused).
std::string JournalRestoredLines(std::span<const NamedCopy> restored);
/// A line that marks the whole journal, such as {"undone":<seconds since the epoch>}.
std::string JournalMarkLine(std::string_view mark, time_t when);

/// Reads a journal's text; a line cut short at its end (a run killed while it wrote it) is left
/// out. A record is taken only whole and only with names an undo may use: its copy's path below
/// the destination (no empty, "." or ".." part), its kept file's an absolute path ending in a
/// plain name, no NUL byte anywhere. Every other line after the header is named in `damaged`.
/// Gives nothing when the first line is no header.
std::optional<RunJournalContents> ParseRunJournal(std::string_view text);

} // namespace tallowick
