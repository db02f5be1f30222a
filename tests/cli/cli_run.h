// SPDX-License-Identifier: MIT
#pragma once

#include "cli/cli_app.h"

#include <sstream>
#include <string>
#include <vector>

namespace tallowick::cli {

/// What a run of the command line gave: its exit status and what it wrote.
struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

/// Runs the command line with `arguments`, as if stdout and stderr were `terminals` or files.
inline CliRun RunWith(const std::vector<std::string>& arguments, const Terminals& terminals = {}) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunCli(arguments, out, err, terminals);
    return {status, out.str(), err.str()};
}

} // namespace tallowick::cli
