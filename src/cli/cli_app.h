// SPDX-License-Identifier: MIT
// The entry point of tallowick-cli that main() and the tests both call: arguments in, exit status
// out, the streams given. It picks the mode; each mode has a file of its own.
#pragma once

#include "cli/cli_common.h"

#include <ostream>
#include <span>
#include <string>

namespace tallowick::cli {

/// Runs tallowick-cli with the arguments after the program name; gives the exit status. Given
/// `leftovers`, the run hands its lookup over there instead of freeing it: a caller that ends
/// the process next spares freeing every name one by one.
int RunCli(std::span<const std::string> arguments, std::ostream& out, std::ostream& err,
           const Terminals& terminals = {}, RunLeftovers* leftovers = nullptr);

} // namespace tallowick::cli
