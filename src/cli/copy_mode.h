// SPDX-License-Identifier: MIT
// --copy as the command line runs it: the stop signals, the progress line, the failures and the
// summary, around the core's copy run. Shared by a lookup's --copy and by --apply, which come to
// it with their rows made differently.
#pragma once

#include "cli/cli_options.h"
#include "cli/layout_choice.h"
#include "collection/collection_pairing.h"
#include "copy/copy_rows.h"
#include "copy/copy_run.h"

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tallowick::cli {

/// A collection's copies: its rows laid out pair by pair (see CollectionCopyRows), each from
/// its pair's art folder.
struct CollectionCopy {
    Layout layout = Layout::Plain;
    std::uint32_t maxWidth = 0;                      ///< pictures wider are scaled down; 0 for none
    std::string_view artFolder;                      ///< the one the run's journal names
    std::span<const std::string> romFolders;         ///< the pairs' ROM folders, for the journal
    std::span<const GamelistRequest> gamelists = {}; ///< see CollectionCopyRows::Gamelists
};

/// The art folder a collection's run names in its journal: the first art root given, or, for
/// pairs read from a pairing file, the first pair's art folder.
std::string_view JournalArtFolder(const CliOptions& options, std::span<const CollectionPair> pairs);

/// The rows to copy and the files they were made from, which a copy never replaces.
struct CopyInput {
    std::span<const CopyRow> rows;
    /// The ROM Name of each row, and after them those of rows refused before the copy.
    std::span<const std::string_view> romNames;
    std::span<const std::string> sourceFiles; ///< full paths of the listed files to rename
    std::span<const std::string> romFiles;    ///< full paths of the listed ROM files
    /// Whether a target that exists under one of `romNames` is refused: where the ROM files
    /// are not listed, it may be one of them.
    bool protectRomNames = false;
    std::size_t refusedRows = 0; ///< rows of a plan refused before the copy; a failure each
    /// The layout the rows were laid out by (see LaidOutRows); none for the plain copies.
    const ChosenLayout* layout = nullptr;
    /// A collection's copies; then `layout` is none.
    const CollectionCopy* collection = nullptr;
};

/// Copies the matched files of the rows into options.copyFolder (or, with --dry-run, prints
/// what it would copy), reports failures and warnings on `err` and the summary on `out`. With a
/// layout, says it first (unless quiet), reports each row it skips on `err`, and where it has a
/// gamelist, points it at the copies. Shows
/// progress on `err` when `showProgress` is set. SIGINT, SIGTERM, SIGHUP and SIGQUIT stop the
/// copy after the file in hand, a second one at once. Gives the exit status: 128 + the signal's
/// number when one stopped the copy.
int RunCopyMode(const CliOptions& options, const CopyInput& input, std::ostream& out,
                std::ostream& err, bool showProgress);

} // namespace tallowick::cli
