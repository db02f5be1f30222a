// SPDX-License-Identifier: MIT
// Taking a copy run back from its journal. Needs the run's history only, none of the copying.
#pragma once

#include "runs/destination_lock.h"
#include "runs/journal_lines.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tallowick {

/// What an undo of a copy run did, or would do.
struct UndoReport {
    std::size_t removed = 0;  ///< copies removed
    std::size_t restored = 0; ///< replaced files put back under their names
    /// Entries of gamelists taken back: elements put back or taken away, games taken away.
    std::size_t gamelistEntries = 0;
    /// Targets left as they were because they changed since the run, or whose replaced file
    /// is gone: one line each, for a person to read, with the names as they are (to be made
    /// safe for where they are shown).
    std::vector<std::string> leftAsIs;
    /// Entries of gamelists left as they were (changed since the run, naming a copy left as it
    /// is) and gamelists that could not be read or written, as leftAsIs has them.
    std::vector<std::string> gamelistsLeftAsIs;
    /// Lines of the journal that could not be read: what they record is left as it is.
    std::vector<DamagedLine> damaged;
    /// Why the undo could not start at all (no such run, pruned, destination not the run's).
    std::optional<std::string> problem;
    bool wasUndone = false; ///< an earlier undo had already brought everything back
    /// Why what the undo did could not be noted in the journal (it is undone all the same, but
    /// the journal does not say so); none when it was noted.
    std::optional<std::string> journalProblem;

    bool Complete() const {
        return !problem && leftAsIs.empty() && gamelistsLeftAsIs.empty() && damaged.empty();
    }
};

/// Undoes the run whose journal is at `journalPath`, walking its copies from the last to the
/// first, with the destination's lock held (waiting for it as `waiting` says). The journal is
/// untrusted: a path is used only below the destination, a kept file only in a keeping place of
/// the destination that is this user's now (see KeepingPlacesOf) and at the name its record
/// gives, each opened without following a link. A target that is still the copy the run made
/// (same device, inode, size, modification and change time) is removed; a file a copy replaced
/// comes back under its name from where it was kept, while it is the file the run kept there
/// (its .trashinfo goes with it); anything else is left as it is and reported. Each step is one
/// rename or removal, so an undo cut short is finished by the next; an undo of a run undone
/// already changes nothing. The run's changes to gamelists are taken back once its copies are,
/// as UndoGamelists does, an element naming a copy left as it is left with it. A run with damaged
/// lines is undone as far as its records go and not marked undone. With `dryRun`, changes nothing,
/// takes no lock and says what it would do.
UndoReport UndoRun(const std::string& journalPath, bool dryRun = false,
                   const LockWaiting& waiting = {});

} // namespace tallowick
