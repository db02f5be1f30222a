// SPDX-License-Identifier: MIT
// One copy run as both front ends make it: its journal started with the header filled in, its
// rows copied, and what came of it. Apart from the copy loop, which knows only the journal it
// is given, so that the header is filled in here and nowhere else.
#pragma once

#include "copy/copy_rows.h"
#include "runs/run_journal.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tallowick {

/// What a copy run is asked to do.
struct CopyRunRequest {
    std::span<const CopyRow> rows;
    std::string sourceFolder;
    std::string destFolder;
    std::vector<std::string> romFolders; ///< the folders the rows' ROM files are in
    /// How the rows are copied; its journal is left out, as the run gives it its own.
    CopyOptions options;
};

/// What a copy run did.
struct CopyRunResult {
    CopySummary summary;
    /// The run's journal, made in RunsFolder(): none in a dry run, which changes nothing, nor
    /// when it could not be made, nor when the run recorded no copy (its file is removed).
    std::unique_ptr<RunJournal> journal;
    /// Why the journal could not be made; then nothing was copied, as a replaced file would
    /// be lost.
    std::optional<std::string> journalProblem;
};

/// Starts the run's journal (unless it is a dry run), its header naming this version and the
/// request's folders, then copies the rows with CopyRows under `control`. Runs on any thread.
CopyRunResult RunCopy(const CopyRunRequest& request, const CopyControl& control = {});

} // namespace tallowick
