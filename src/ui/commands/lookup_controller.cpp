// SPDX-License-Identifier: MIT
// The main window's lookups and what it tells of them; see lookup_controller.h.
#include "ui/commands/lookup_controller.h"

#include "rows/name_parts.h"
#include "ui/base/byte_names.h"
#include "ui/base/count_text.h"
#include "ui/base/freed_memory.h"
#include "ui/base/message_box.h"
#include "ui/commands/list_edits.h"
#include "ui/commands/window_context.h"
#include "ui/jobs/job_runner.h"
#include "ui/list/result_list_model.h"
#include "ui/list/row_selection.h"
#include "ui/session/session.h"

#include <QFile>
#include <QHash>

using tallowick::ResultRow;

namespace {

/// The first line of the message about what of a folder could not be read.
QString ListingProblemHeadline(const std::string& folderPath,
                               const std::vector<tallowick::ListingProblem>& problems) {
    std::string stripped = folderPath;
    tallowick::StripTrailingSeparator(stripped);
    const QString folder = ShownName(stripped);
    if (tallowick::AnyFolderNotListed(problems)) {
        return LookupController::tr("The folder %1 could not be read.").arg(folder);
    }
    if (problems.size() == 1) {
        return LookupController::tr("1 file of the folder %1 could not be read and is left out.")
            .arg(folder);
    }
    return LookupController::tr("%1 files of the folder %2 could not be read and are left out.")
        .arg(CountText(problems.size()))
        .arg(folder);
}

} // namespace

LookupController::LookupController(const WindowContext& context)
    : QObject(&context.window), m_window(context.window), m_session(context.session),
      m_jobs(context.jobs), m_model(context.model), m_selection(context.selection),
      m_edits(context.edits) {}

void LookupController::UseNewSourceFolder() {
    const tallowick::CFileListing& listing = m_session.RelistSourceFolder();
    m_model.RemoveAllRows();
    m_edits.Forget();
    m_session.ForgetRows();
    ShowRomFolders();
    ReportListingProblems(listing.m_strFolder, listing.m_problems);
}

void LookupController::AppendLookupOfRomFolder() {
    auto lookups = LookUpFoldersWithProgress(
        {{m_session.SourceFolder().Bytes(), m_session.RomFolder().Bytes()}},
        LookupStop::KeepRowsFound);
    if (!lookups) {
        return; // told already; the list and what it protects stay as they were
    }
    const tallowick::FolderLookup& lookup = lookups->front();
    m_session.SetLastPassRowCount(static_cast<int>(lookup.rows.size()));
    // The new rows go below those of earlier passes.
    const int romFolder = m_session.AddLookupOfRomFolder(lookup);
    for (const ResultRow& row : lookup.rows) {
        m_model.AppendRow(MakeListRow(row, romFolder));
    }
    if (!lookup.rows.empty()) {
        m_selection.ForgetSortOrder(); // the new rows stand below, in the ROM folder's order
    }
    ShowRomFolders();
    ReportListingProblems(m_session.RomFolder().Bytes(), lookup.romProblems);
    ReportStoppedLookup(lookup);
    lookups.reset();
    GiveBackFreedMemory(); // what the pass found, now in the list
}

void LookupController::ShowRomFolders() {
    QStringList folders;
    for (const FolderPath& folder : m_session.RomFolders()) {
        folders << folder.Shown();
    }
    m_model.SetRomFolders(std::move(folders));
}

void LookupController::Rematch(const tallowick::MatchOptions& before) {
    if (m_session.RomFolders().empty()) {
        // An empty list after a new source pick fills again; before any ROM pick, the next
        // pick reads the options.
        if (!m_session.RomFolder().IsEmpty()) {
            AppendLookupOfRomFolder();
        }
        return;
    }
    ReproposeRows(before);
    GiveBackFreedMemory(); // what the pass found, now in the list or in the undo step
}

void LookupController::ReproposeRows(const tallowick::MatchOptions& before) {
    std::optional<std::vector<tallowick::FolderLookup>> lookups;
    if (const auto& pairs = m_session.CollectionPairs(); !pairs.empty()) {
        // Each ROM folder of a collection is looked up in its own pair's art folder.
        lookups = LookUpCollectionInJob(m_jobs, pairs, m_session.Matching(), LookupStop::DropAll);
    } else {
        std::vector<FolderPair> folders;
        for (const std::string& romFolder : m_session.RomFolderBytes()) {
            folders.push_back({m_session.SourceFolder().Bytes(), romFolder});
        }
        lookups = LookUpFoldersWithProgress(folders, LookupStop::DropAll);
    }
    // Half the rows found one way and half the other would be no use: when the pass was
    // stopped, or a folder could not be listed, all rows stay as they were, and so do the
    // options that found them.
    if (!lookups || !ReportFoldersNotListed(*lookups)) {
        m_session.SetMatching(before);
        emit matchingChanged();
        return;
    }
    // Each row of the list is found again by its ROM folder and name, so that rows keep their
    // places, their choices and edits, and deleted rows stay deleted.
    QHash<std::pair<int, QByteArray>, const ResultRow*> found;
    for (std::size_t folder = 0; folder < lookups->size(); ++folder) {
        for (const ResultRow& row : (*lookups)[folder].rows) {
            found.insert({static_cast<int>(folder), QByteArray::fromStdString(row.romName)}, &row);
        }
    }
    m_session.RenewLookups(*lookups);

    const ResultListModel& model = m_model;
    std::vector<int> indexes;
    std::vector<ResultRow> proposals;
    for (int row = 0; row < model.rowCount(); ++row) {
        const ListRow& content = *model.Row(row);
        const ResultRow* proposal = found.value(
            {content.romFolder, QByteArray::fromStdString(content.result.romName)}, nullptr);
        if (proposal != nullptr) { // else the ROM file is gone since: the row stays as it was
            indexes.push_back(row);
            proposals.push_back(*proposal);
        }
    }
    // Undone, the rows are as the options found them before, and so are the options.
    const auto setOptions = [this, before, after = m_session.Matching()](bool undone) {
        m_session.SetMatching(undone ? before : after);
        emit matchingChanged();
        m_selection.ForgetSortOrder();
    };
    m_edits.ChangeRows(
        before.mode != m_session.Matching().mode ? tr("Match by Title") : tr("Bracket Option"),
        indexes,
        [&] {
            m_model.Repropose(indexes, proposals);
            m_selection.ForgetSortOrder(); // the rows stay where they were, their texts need not
        },
        ListEdits::Maker::Lookup, setOptions);
    m_session.SetLastPassRowCount(static_cast<int>(proposals.size()));
}

bool LookupController::ReportFoldersNotListed(const std::vector<tallowick::FolderLookup>& lookups) {
    for (std::size_t folder = 0; folder < lookups.size(); ++folder) {
        const tallowick::FolderLookup& lookup = lookups[folder];
        if (tallowick::AnyFolderNotListed(lookup.sourceProblems)) {
            ReportListingProblems(m_session.SourceFolderOf(static_cast<int>(folder)),
                                  lookup.sourceProblems);
            return false;
        }
        if (tallowick::AnyFolderNotListed(lookup.romProblems)) {
            ReportListingProblems(m_session.RomFolders()[folder].Bytes(), lookup.romProblems);
            return false;
        }
    }
    return true;
}

std::optional<std::vector<tallowick::FolderLookup>>
LookupController::LookUpFoldersWithProgress(const std::vector<FolderPair>& folders,
                                            LookupStop stop) {
    const tallowick::LookupOptions options{.match = m_session.Matching()};
    std::vector<tallowick::FolderLookup> lookups;
    bool stopped = false;
    // The folders are listed on the worker too: a large folder takes a moment.
    const bool ran = m_jobs.Run(
        0, tr("Looking for names, hang on..."), tr("The lookup stopped: %1"), [&](JobState& state) {
            const tallowick::LookupControl control{
                .onProgress = [&](std::size_t done) { m_jobs.ReportDone(state, done); },
                .cancelRequested = &state.cancelRequested,
                .onStart =
                    [&](std::size_t total) {
                        // Each ROM folder is counted from its start.
                        state.done = 0;
                        state.total = total;
                    }};
            for (const FolderPair& pair : folders) {
                // A front end's own files beside the ROMs are none of them.
                lookups.push_back(tallowick::LookUpFolders(
                    pair.sourceFolder, pair.romFolder, options, control,
                    tallowick::RomListingFor(m_session.CopyLayout().layout)));
                if (state.cancelRequested) {
                    stopped = true;
                    break;
                }
            }
        });
    if (!ran || (stopped && stop == LookupStop::DropAll)) {
        return std::nullopt;
    }
    return lookups;
}

void LookupController::ReportStoppedLookup(const tallowick::FolderLookup& lookup) {
    // Every ROM file listed gets a row unless the user stopped the pass.
    if (lookup.rows.size() >= lookup.romPaths.size()) {
        return;
    }
    ShowMessage(m_window, QMessageBox::Information, QStringLiteral("lookupStopped"),
                tr("The lookup stopped after %1 of %2 ROM files.")
                    .arg(CountText(lookup.rows.size()), CountText(lookup.romPaths.size())),
                tr("The list holds the rows of the files it got to."));
}

void LookupController::ReportListingProblems(
    const std::string& folder, const std::vector<tallowick::ListingProblem>& problems) {
    if (problems.empty()) {
        return;
    }
    QStringList lines;
    for (const tallowick::ListingProblem& problem : problems) {
        // The headline names the folder; a file is named by its name alone.
        const bool isFile = problem.kind == tallowick::ListingProblem::Kind::EntryNotExamined;
        lines << ShownName(std::string(isFile ? tallowick::FileNameOf(problem.path)
                                              : std::string_view(problem.path))) +
                     QStringLiteral(": ") + QString::fromStdString(problem.Reason());
    }
    ShowMessageWithLines(m_window, QMessageBox::Warning, QStringLiteral("listingProblems"),
                         ListingProblemHeadline(folder, problems), lines);
}
