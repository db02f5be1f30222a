// SPDX-License-Identifier: MIT
// A system's gamelist.xml pointed at the copies a run made, written as a copy is: whole before it
// is named, in the run's journal, the gamelist it replaces kept for the undo.
#pragma once

#include "copy/copy_outcome.h"
#include "copy/copy_run.h"
#include "rows/copy_row.h"

#include <cstddef>
#include <span>
#include <string>

namespace tallowick {

/// Updates the gamelist `request` names, below `destFolder`, with an entry for each row of
/// `copiedRows` (indices into `rows`, the rows whose copies were made), as UpdateGamelist does.
/// A gamelist that cannot be read or written is left as it was; the outcome says why. In a dry
/// run nothing is written, and the outcome says what would be.
GamelistOutcome WriteGamelist(const GamelistRequest& request, std::span<const CopyRow> rows,
                              std::span<const std::size_t> copiedRows,
                              const std::string& destFolder, const CopyOptions& options);

} // namespace tallowick
