// SPDX-License-Identifier: MIT
// The plain job of tallowick-cli: SOURCE_DIR and ROM_DIR listed and matched, then the rows written
// in the format asked for, or handed to --copy, laid out as --layout says.
#pragma once

#include "cli/cli_common.h"
#include "cli/cli_options.h"

#include <ostream>

namespace tallowick::cli {

/// Looks up the options' two folders and writes the rows, or copies them (see RunCopies); gives
/// the exit status. Given `leftovers`, hands the lookup over there (see RunCli).
int RunFolderMode(const CliOptions& options, std::ostream& out, std::ostream& err,
                  const Terminals& terminals, RunLeftovers* leftovers = nullptr);

} // namespace tallowick::cli
