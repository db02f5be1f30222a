// SPDX-License-Identifier: MIT
// See copy_run.h.
#include "copy/copy_run.h"

#include "copy/gamelist_write.h"
#include "files/file_descriptor.h"
#include "files/file_size_signal.h"
#include "runs/destination_lock.h"

#include <algorithm>
#include <fcntl.h>
#include <system_error>
#include <utility>
#include <variant>

namespace tallowick {

namespace {

// The folders, each once, in the order given: a collection's pairs name a system's ROM folder
// once for each media type.
std::vector<std::string> EachOnce(const std::vector<std::string>& folders) {
    std::vector<std::string> once;
    for (const std::string& folder : folders) {
        if (std::find(once.begin(), once.end(), folder) == once.end()) {
            once.push_back(folder);
        }
    }
    return once;
}

// The lock of the request's destination, taken as RunCopy says; none in a dry run, which
// changes nothing, nor where the folder cannot be opened (the journal and the copies say why).
// Gives false when the run must not start, with `result` saying why.
bool LockDestination(const CopyRunRequest& request, const CopyControl& control,
                     std::optional<DestinationLock>& lock, CopyRunResult& result) {
    if (request.options.dryRun) {
        return true;
    }
    const FileDescriptor dest(open(request.destFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dest.IsOpen()) {
        return true;
    }
    lock.emplace(dest.Get(), LockWaiting{control.onWaiting, control.cancelRequested});
    if (lock->Held()) {
        return true;
    }
    if (lock->Error() != 0) {
        result.lockProblem = "cannot lock the destination folder " + request.destFolder + ": " +
                             std::generic_category().message(lock->Error());
    } else {
        result.summary.cancelled = true;
        result.summary.rowsNotTried = request.rows.size();
    }
    return false;
}

} // namespace

CopyRunResult RunCopy(const CopyRunRequest& request, const CopyControl& control) {
    // The journal is a file too: past the size limit, its writes fail rather than end the
    // process without a word, from its header to the pruning.
    const detail::FileSizeSignalIgnored fileSizeSignalIgnored;
    CopyRunResult result;
    std::optional<DestinationLock> lock;
    if (!LockDestination(request, control, lock, result)) {
        return result;
    }
    CopyOptions options = request.options;
    options.journal = nullptr;
    if (!options.dryRun) {
        RunHeader header;
        header.version = TALLOWICK_VERSION;
        header.destFolder = request.destFolder;
        header.sourceFolder = request.sourceFolder;
        header.romFolders = EachOnce(request.romFolders);
        auto started = RunJournal::Start(RunsFolder(), std::move(header));
        if (auto* problem = std::get_if<std::string>(&started)) {
            result.journalProblem = std::move(*problem);
            return result;
        }
        result.journal = std::get<std::unique_ptr<RunJournal>>(std::move(started));
        options.journal = result.journal.get();
    }
    // The rows whose copy stands at its target, made now or there already, for the gamelist to
    // point at.
    std::vector<std::size_t> copiedRows;
    CopyControl following = control;
    if (!request.gamelists.empty()) {
        following.onProgress = [&](const RowCopyReport& report) {
            if (report.status == CopyStatus::Copied ||
                report.status == CopyStatus::AlreadyInPlace) {
                copiedRows.push_back(report.row);
            }
            if (control.onProgress) {
                control.onProgress(report);
            }
        };
    }
    result.summary =
        CopyRows(request.rows, request.sourceFolder, request.destFolder, options, following);
    for (const GamelistRequest& gamelist :
         copiedRows.empty() ? std::span<const GamelistRequest>() : request.gamelists) {
        result.gamelists.push_back(
            WriteGamelist(gamelist, {request.rows, copiedRows, request.replaceGamelistMedia},
                          request.destFolder, options));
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
