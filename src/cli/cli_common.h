// SPDX-License-Identifier: MIT
// What every mode of tallowick-cli says the same way: the program's name in its messages, the
// exit statuses, which streams are terminals, what a run leaves for the process's end, and the
// messages about folders that cannot be read. Kept apart from the dispatcher (cli_app.h), so
// that a mode depends on this small vocabulary and not on the one that runs every mode.
#pragma once

#include "listing/file_listing.h"
#include "pipeline/folder_lookup.h"

#include <cstddef>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace tallowick::cli {

inline constexpr std::string_view kProgram = "tallowick-cli";

inline constexpr int kExitSuccess = 0;
/// Something could not be done: the output could not be written, copies failed, files of the
/// folders could not be read, or the run stopped on an error.
inline constexpr int kExitFailure = 1;
/// The command line cannot be used, or a folder cannot be read at all.
inline constexpr int kExitUsage = 2;

/// Which of the two output streams a person reads at a terminal.
struct Terminals {
    bool out = false;      ///< names in every row format are shown terminal-safe
    bool err = false;      ///< a copy shows its progress there
    std::size_t width = 0; ///< the columns of the terminal that `out` is; 0 when unknown
    /// The environment asks for no colour (NO_COLOR set, or a terminal that has none).
    bool noColour = false;
};

/// What a run is done with once its output is written: the listings and rows of its lookup (of a
/// collection's lookups, all together).
struct RunLeftovers {
    FolderLookup lookup;
};

/// A name or path in a message, between single quotes, safe to show (see MessageText).
std::string QuotedMessage(std::string_view path);

/// `count` and the word for that many: "1 copy", "2 copies".
std::string Plural(std::size_t count, std::string_view one, std::string_view many);

/// Says on `err` why `folder`, the `role` folder ("source", "ROM"), cannot be read, if it
/// cannot; true when it can.
bool CheckFolderReadable(const std::string& folder, std::string_view role, std::ostream& err);

/// Says on `err` what of the folders could not be read, a line each.
void ReportListingProblems(std::span<const ListingProblem> problems, std::ostream& err);

/// Flushes `out`; kExitFailure, said on `err`, when it could not be written whole (a full disk,
/// a closed pipe), which must not pass for complete output; else kExitSuccess.
int FinishOutput(std::ostream& out, std::ostream& err);

} // namespace tallowick::cli
