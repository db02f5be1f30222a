// SPDX-License-Identifier: MIT
// See copy_run.h.
#include "copy/copy_run.h"

#include "copy/gamelist_write.h"
#include "copy/process_limits.h"

#include <utility>
#include <variant>

namespace tallowick {

CopyRunResult RunCopy(const CopyRunRequest& request, const CopyControl& control) {
    // The journal is a file too: past the size limit, its writes fail rather than end the
    // process without a word, from its header to the pruning.
    const detail::FileSizeSignalIgnored fileSizeSignalIgnored;
    CopyRunResult result;
    CopyOptions options = request.options;
    options.journal = nullptr;
    if (!options.dryRun) {
        RunHeader header;
        header.version = TALLOWICK_VERSION;
        header.destFolder = request.destFolder;
        header.sourceFolder = request.sourceFolder;
        header.romFolders = request.romFolders;
        auto started = RunJournal::Start(RunsFolder(), std::move(header));
        if (auto* problem = std::get_if<std::string>(&started)) {
            result.journalProblem = std::move(*problem);
            return result;
        }
        result.journal = std::get<std::unique_ptr<RunJournal>>(std::move(started));
        options.journal = result.journal.get();
    }
    // The rows copied, for the gamelist to point at.
    std::vector<std::size_t> copiedRows;
    CopyControl following = control;
    if (request.gamelist) {
        following.onProgress = [&](const RowCopyReport& report) {
            if (report.status == CopyStatus::Copied) {
                copiedRows.push_back(report.row);
            }
            if (control.onProgress) {
                control.onProgress(report);
            }
        };
    }
    result.summary =
        CopyRows(request.rows, request.sourceFolder, request.destFolder, options, following);
    if (request.gamelist && !copiedRows.empty()) {
        result.gamelist =
            WriteGamelist(*request.gamelist, request.rows, copiedRows, request.destFolder, options);
    }
    if (result.journal) {
        if (result.journal->HasRecords()) {
            PruneRunJournals(RunsFolder());
        } else {
            // A run that copied nothing has nothing to undo; its journal would hide the last run
            // that did from an undo, and push it out of the runs kept.
            result.journal->Discard();
            result.journal.reset();
        }
    }
    return result;
}

} // namespace tallowick
