// SPDX-License-Identifier: MIT
// A system's gamelist.xml pointed at the copies a run made: edited in place, each change in the
// run's journal before the edited gamelist takes the old one's place, and only while the old one
// is still the file that was read, so that a version the front end saved meanwhile is never lost.
#pragma once

#include "copy/copy_outcome.h"
#include "copy/copy_run.h"
#include "rows/copy_row.h"

#include <cstddef>
#include <span>
#include <string>

namespace tallowick {

/// The copies a gamelist is to point at.
struct GamelistCopies {
    std::span<const CopyRow> rows;
    std::span<const std::size_t> copiedRows; ///< indices into `rows`: the copies made
    bool replaceUsersMedia = false;          ///< see CopyRunRequest::replaceGamelistMedia
};

/// Edits the gamelist `request` names, below `destFolder`, as EditGamelist does, with an entry
/// for each copy made (a media element set to its path from the system's folder). A value the
/// user set is told from a copy of an earlier run by the journals of the runs into this
/// destination. The changes go into the journal of `options` (synced) before the edited text
/// takes the gamelist's place (see ReplaceIfUnchanged); a gamelist that changed meanwhile is read
/// and edited again, a few times, then left as it was. A gamelist that cannot be read or written
/// is left as it was; the outcome says why. In a dry run nothing is written, and the outcome says
/// what would be.
GamelistOutcome WriteGamelist(const GamelistRequest& request, const GamelistCopies& copies,
                              const std::string& destFolder, const CopyOptions& options);

} // namespace tallowick
