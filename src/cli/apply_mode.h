// SPDX-License-Identifier: MIT
// --apply: copy the rows of a plan, a list tallowick-cli wrote and a person may have edited. Its
// rows come from a file, not from a lookup, so they are read and checked against the source
// folder here before they go to the same copy as --copy.
#pragma once

#include "cli/cli_common.h"
#include "cli/cli_options.h"

#include <ostream>

namespace tallowick::cli {

/// Copies the rows of the plan options.applyPlan (a listing tallowick-cli wrote, possibly
/// edited) from options.sourceFolder into options.copyFolder, through the same copy as --copy.
/// A row is refused, with its line number and why, when it cannot be read, when its Closest
/// Match is not a plain file name of the source folder, or when its New Name cannot be used;
/// the other rows are copied. With --collection, each row is copied from the art folder of the
/// pair its System and Media name (a row of no pair is refused), laid out for that pair, all in
/// one run. Gives the exit status.
int RunApplyMode(const CliOptions& options, std::ostream& out, std::ostream& err,
                 const Terminals& terminals);

} // namespace tallowick::cli
