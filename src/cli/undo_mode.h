// SPDX-License-Identifier: MIT
// --undo and --runs: the command line's side of the run journals, taking a run back and listing
// the recent ones. Unlike every other mode, neither lists a folder or matches a name.
#pragma once

#include "cli/cli_options.h"

#include <ostream>

namespace tallowick::cli {

/// --undo [RUN]: undoes the last copy run, or the run RUN, from its journal; says what it put
/// back and what it left as it was. Gives 0 when everything came back, 1 when something was
/// left as it was or the run cannot be undone.
int RunUndoMode(const CliOptions& options, std::ostream& out, std::ostream& err);

/// --runs: lists the recent copy runs, newest last: when, the destination, copies, replaced
/// files, and whether the run was undone or pruned.
int RunListRuns(std::ostream& out, std::ostream& err);

} // namespace tallowick::cli
