// SPDX-License-Identifier: MIT
#include "copy/copy_rows.h"

#include "copy/file_copy.h"
#include "copy/plain_name.h"

#include <optional>
#include <unordered_map>

namespace tallowick {

namespace {

std::string_view WithoutTrailingSeparators(std::string_view folder) {
    while (folder.size() > 1 && folder.back() == '/') {
        folder.remove_suffix(1);
    }
    return folder;
}

bool IsSet(const std::atomic<bool>* flag) {
    return flag != nullptr && flag->load();
}

// One run of the loop: the folders, the options and what has been done so far.
class CopyRun {
public:
    CopyRun(std::string_view sourceFolder, std::string_view destFolder, const CopyOptions& options,
            const CopyControl& control)
        : m_sourceFolder(sourceFolder), m_destFolder(destFolder), m_options(options),
          m_copier(m_sourceFolder, m_destFolder, options, control.abandonRequested) {
        if (sourceFolder.empty()) {
            m_folderProblem = "no source folder was given";
        } else if (destFolder.empty()) {
            m_folderProblem = "no destination folder was given";
        }
    }

    /// Copies the row's file, records what happened and tells `onProgress`. False when the
    /// destination folder cannot take any more files.
    bool Handle(std::size_t index, const ResultRow& row, const CopyControl& control) {
        std::string sourcePath;
        std::string targetPath;
        CopyOutcome outcome{CopyStatus::SkippedNoMatch, 0, {}};
        if (!row.closestMatch.empty()) {
            sourcePath = JoinPath(m_sourceFolder, row.closestMatch);
            targetPath = JoinPath(m_destFolder, row.newName);
            outcome = Copy(row);
            if (outcome.status == CopyStatus::Copied) {
                NoteWritten(index, row.newName, targetPath, outcome.replacedExisting);
            }
        }
        Count(index, outcome, sourcePath, targetPath);
        if (outcome.destinationFailed) {
            m_summary.destinationProblem = outcome.reason;
        }
        if (control.onProgress) {
            control.onProgress({index, m_summary.rowsDone, outcome.status, sourcePath, targetPath,
                                outcome.reason});
        }
        return !outcome.destinationFailed;
    }

    CopySummary& Summary() { return m_summary; }

private:
    CopyOutcome Copy(const ResultRow& row) {
        if (m_folderProblem) {
            return {CopyStatus::Failed, 0, *m_folderProblem};
        }
        // Closest Match comes from the source listing, but a row is only data: a name that
        // leads out of the source folder is not read.
        if (const auto problem = PlainFileNameError(row.closestMatch)) {
            return {CopyStatus::Failed, 0, "the closest match cannot be used: " + *problem};
        }
        // A target written earlier in this run is kept like any existing one. Decided here, so
        // that a dry run, which writes nothing, gives the same answer as the real run.
        if (m_options.keepExisting && m_writtenBy.contains(row.newName)) {
            return {CopyStatus::SkippedExisting, 0, {}};
        }
        return m_copier.Copy(row.closestMatch, row.newName);
    }

    void NoteWritten(std::size_t index, const std::string& newName, const std::string& targetPath,
                     bool replacedExisting) {
        const auto [earlier, isFirst] = m_writtenBy.try_emplace(newName, index);
        if (!isFirst) {
            m_summary.replaced.push_back({targetPath, earlier->second, index});
            earlier->second = index;
        } else if (replacedExisting) {
            ++m_summary.replacedExisting;
        }
    }

    void Count(std::size_t index, const CopyOutcome& outcome, const std::string& sourcePath,
               const std::string& targetPath) {
        switch (outcome.status) {
        case CopyStatus::Copied:
            ++m_summary.copied;
            break;
        case CopyStatus::SkippedNoMatch:
            ++m_summary.skippedNoMatch;
            break;
        case CopyStatus::SkippedExisting:
            ++m_summary.skippedExisting;
            break;
        case CopyStatus::Failed:
            m_summary.failures.push_back({index, sourcePath, targetPath, outcome.reason});
            break;
        }
        ++m_summary.rowsDone;
    }

    std::string m_sourceFolder;
    std::string m_destFolder;
    CopyOptions m_options;
    FileCopier m_copier;
    std::optional<std::string> m_folderProblem;               ///< fails every row that has a match
    std::unordered_map<std::string, std::size_t> m_writtenBy; ///< New Name → last row to write it
    CopySummary m_summary;
};

} // namespace

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path(WithoutTrailingSeparators(folder));
    if (path != "/") {
        path += '/';
    }
    path += name;
    return path;
}

CopySummary CopyRows(std::span<const ResultRow> rows, std::string_view sourceFolder,
                     std::string_view destFolder, const CopyOptions& options,
                     const CopyControl& control) {
    CopyRun run(sourceFolder, destFolder, options, control);
    CopySummary& summary = run.Summary();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (IsSet(control.cancelRequested) || IsSet(control.abandonRequested)) {
            summary.cancelled = true;
            break;
        }
        if (!run.Handle(i, rows[i], control)) {
            break;
        }
    }
    summary.rowsNotTried = rows.size() - summary.rowsDone;
    if (summary.copied > 0 && !options.dryRun) {
        // Each copy's content is on disk already; this makes their names last as well. The
        // copies are in place whatever it gives.
        SyncFolder(std::string(destFolder));
    }
    return std::move(summary);
}

} // namespace tallowick
