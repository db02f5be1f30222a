// SPDX-License-Identifier: MIT
// Taking a copy run back from its journal. Needs the run's history only, none of the copying.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tallowick {

/// What an undo of a copy run did, or would do.
struct UndoReport {
    std::size_t removed = 0;  ///< copies removed
    std::size_t restored = 0; ///< replaced files put back under their names
    /// Targets left as they were because they changed since the run, or whose replaced file
    /// is gone: one line each, for a person to read, with the names as they are (to be made
    /// safe for where they are shown).
    std::vector<std::string> leftAsIs;
    /// Why the undo could not start at all (no such run, pruned, destination not the run's).
    std::optional<std::string> problem;
    bool wasUndone = false; ///< an earlier undo had already brought everything back

    bool Complete() const { return !problem && leftAsIs.empty(); }
};

/// Undoes the run whose journal is at `journalPath`, walking its copies from the last to the
/// first: a target that is still the copy the run made (same device, inode, size and
/// modification time) is removed; a file a copy replaced comes back under its name from where
/// it was kept (its .trashinfo goes with it); a target that changed since the run is left as
/// it is and reported. Each step is one rename or removal, so an undo cut short is finished by
/// the next; an undo of a run undone already changes nothing. With `dryRun`, changes nothing
/// and says what it would do.
UndoReport UndoRun(const std::string& journalPath, bool dryRun = false);

} // namespace tallowick
