// SPDX-License-Identifier: MIT
// The table of tallowick-cli's options: each option's names, the value it takes, its text in
// --help and what it sets. The parser (cli_options.cpp) and --help (help_text.cpp) both read it,
// so that an option and its help text never drift apart.
#pragma once

#include "cli/cli_options.h"

#include <optional>
#include <span>
#include <string_view>

namespace tallowick::cli {

/// One option of the table.
struct OptionSpec {
    std::string_view name;      ///< "--format"
    std::string_view shortName; ///< "-h", or empty
    std::string_view valueName; ///< "FORMAT"; empty for a flag
    std::string_view help;      ///< lines of --help; continuation lines are indented for it
    /// Sets the option; for a flag the value is empty. A usage error when the value is no use.
    std::optional<UsageError> (*set)(CliOptions& options, std::string_view value);
};

/// Every option, in the order --help lists them.
std::span<const OptionSpec> OptionTable();

} // namespace tallowick::cli
