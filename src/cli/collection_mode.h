// SPDX-License-Identifier: MIT
// --collection: a whole collection in one job. Its folders paired (or the pairs of a pairing
// file), the pairing printed first, every pair looked up with one progress, then one listing of
// every pair's rows, the coverage, or one copy run for them all.
#pragma once

#include "cli/cli_common.h"
#include "cli/cli_options.h"

#include <ostream>

namespace tallowick::cli {

/// Runs the collection's job the options ask for (see the header's comment); gives the exit
/// status. Given `leftovers`, hands every pair's rows and files over there (see RunCli).
int RunCollectionMode(const CliOptions& options, std::ostream& out, std::ostream& err,
                      const Terminals& terminals, RunLeftovers* leftovers = nullptr);

} // namespace tallowick::cli
