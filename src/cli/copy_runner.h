// SPDX-License-Identifier: MIT
// --copy as the command line runs it: the stop signals, the progress line, the failures and the
// summary, around the core's copy run. Shared by the modes that copy (a lookup's --copy, a
// collection's, --apply), which hand it the job's rows laid out by the core.
#pragma once

#include "cli/cli_options.h"
#include "cli/layout_choice.h"
#include "jobs/copy_job.h"

#include <cstddef>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace tallowick::cli {

/// A copy run as a mode hands it over: the job's rows laid out, and the files they were made
/// from, which a copy never replaces.
struct CopyInput {
    const JobCopies& copies;
    std::span<const std::string> sourceFiles; ///< full paths of the listed files to rename
    std::span<const std::string> romFiles;    ///< full paths of the listed ROM files
    /// Where the ROM files are not listed (a plan's rows without --rom-dir): the ROM Names of
    /// the rows and after them those of rows refused before the copy. A target that exists
    /// under one of them may be one of those files, and is refused.
    std::span<const std::string_view> unlistedRomNames = {};
    std::size_t refusedRows = 0; ///< rows of a plan refused before the copy; a failure each
    /// The layout the command line chose, said before the copies; none for a collection's
    /// copies or those of the plain folder.
    const ChosenLayout* told = nullptr;
};

/// Copies the matched files of the rows into options.copyFolder (or, with --dry-run, prints
/// what it would copy), reports failures and warnings on `err` and the summary on `out`. With a
/// layout, says it first (unless quiet), reports each row it skips on `err`, and where it has a
/// gamelist, points it at the copies. Shows progress on `err` when `showProgress` is set.
/// SIGINT, SIGTERM, SIGHUP and SIGQUIT stop the copy after the file in hand, a second one at
/// once. Gives the exit status: 128 + the signal's number when one stopped the copy.
int RunCopies(const CliOptions& options, const CopyInput& input, std::ostream& out,
              std::ostream& err, bool showProgress);

} // namespace tallowick::cli
