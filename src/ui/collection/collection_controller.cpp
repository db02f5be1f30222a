// SPDX-License-Identifier: MIT
// The main window's collection job; see collection_controller.h.
#include "ui/collection/collection_controller.h"

#include "collection/collection_rows.h"
#include "ui/base/byte_names.h"
#include "ui/base/count_text.h"
#include "ui/base/message_box.h"
#include "ui/base/window_action.h"
#include "ui/collection/coverage_dialog.h"
#include "ui/collection/pairing_dialog.h"
#include "ui/commands/collection_lookup_job.h"
#include "ui/commands/list_file_actions.h"
#include "ui/commands/replace_list_rows.h"
#include "ui/commands/window_context.h"
#include "ui/dialogs/folder_picker.h"
#include "ui/jobs/job_runner.h"
#include "ui/list/result_list_model.h"
#include "ui/session/session.h"
#include "ui/settings/stored_settings.h"

#include <QAction>
#include <QFile>
#include <QWidget>

using tallowick::CollectionPair;

// Parented to the window, so the controller is destroyed with it. The Coverage action is made in
// the initialiser list and wired below.
CollectionController::CollectionController(const WindowContext& context, ListFileActions& listFiles)
    : QObject(&context.window), m_window(context.window), m_session(context.session),
      m_jobs(context.jobs), m_model(context.model), m_picker(context.picker),
      m_listFiles(listFiles), m_context(context),
      m_coverageAction(AddWindowAction(context.window, tr("Coverage..."))) {
    m_coverageAction->setObjectName(QStringLiteral("coverageAction"));
    // The action is not disabled here; ShowCoverage itself returns when there are no pairs or a
    // job is running.
    connect(m_coverageAction, &QAction::triggered, this, &CollectionController::ShowCoverage);
}

// Buckets the rows by their romFolder index. Traced: two pairs and rows with romFolder 1, 0, -1, 1
// give {{second row}, {first row, fourth row}}. The -1 row, which LookUp gives to a row of no
// pair, and any index past the pairs are dropped.
std::vector<std::vector<tallowick::ResultRow>> CollectionController::RowsPerPair() const {
    std::vector<std::vector<tallowick::ResultRow>> rows(m_session.CollectionPairs().size());
    for (const ListRow& row : m_model.Rows()) {
        // A row's ROM folder is its pair in a collection's list.
        if (row.romFolder >= 0 && static_cast<std::size_t>(row.romFolder) < rows.size()) {
            rows[static_cast<std::size_t>(row.romFolder)].push_back(row.result);
        }
    }
    return rows;
}

void CollectionController::ShowCoverage() {
    const std::vector<CollectionPair>& pairs = m_session.CollectionPairs();
    // No pairs means the list does not hold a collection's rows.
    if (pairs.empty() || m_jobs.IsRunning()) {
        return;
    }
    const auto rows = RowsPerPair();
    // The model's DoubtfulBelow threshold goes into the coverage counts, and the missing-art list
    // is built from the same rows.
    CoverageDialog dialog(tallowick::CoverageOf(pairs, rows, m_model.DoubtfulBelow()),
                          tallowick::MissingArtOf(pairs, rows), m_picker.Picker(), &m_window);
    dialog.exec();
}

std::optional<std::string> CollectionController::PickFolder(const QString& title,
                                                            const QString& start) {
    std::string folder;
    // Any result other than 1 from BrowseForFolder is taken as a cancel.
    if (BrowseForFolder(folder, title, m_picker.Picker(), &m_window, start) != 1) {
        return std::nullopt;
    }
    return folder;
}

void CollectionController::Start() {
    if (m_jobs.IsRunning()) {
        return;
    }
    // The ROM root picker opens at the last folder browsed for ROMs.
    const auto romRoot = PickFolder(tr("ROM root: the folder of a folder per system..."),
                                    stored_settings::LastFolder(stored_settings::Browse::Rom));
    if (!romRoot) {
        return;
    }
    // The art often lies beside the ROMs, or below them.
    const auto artRoot = PickFolder(tr("Art root: the folder of the art, by system and type..."),
                                    ShownPath(*romRoot));
    if (!artRoot) {
        return;
    }
    PairAndLookUp(*romRoot, {*artRoot});
}

void CollectionController::StartWith(const std::vector<std::string>& roots) {
    if (m_jobs.IsRunning() || roots.empty()) {
        return;
    }
    // Traced: {A} gives PairAndLookUp(A, {A}), one root serving as both; {A, B, C} gives
    // PairAndLookUp(A, {B, C}).
    PairAndLookUp(roots.front(), roots.size() == 1
                                     ? roots
                                     : std::vector<std::string>(roots.begin() + 1, roots.end()));
}

bool CollectionController::PairAndLookUp(const std::string& romRoot,
                                         const std::vector<std::string>& artRoots) {
    // Asked before the pairing is shown, so a user who keeps the list's rows never sees the
    // pairing. A refusal returns false, as a cancel does.
    if (!m_listFiles.MayClose()) {
        return false;
    }
    PairingDialog pairing(romRoot, artRoots, m_picker.Picker(), &m_window);
    if (pairing.exec() != QDialog::Accepted) {
        return false;
    }
    return LookUp(pairing.Pairs());
}

bool CollectionController::LookUp(std::vector<CollectionPair> pairs) {
    // With KeepRowsFound, a stopped job still hands back the rows found so far. Nothing comes
    // back, and the list is left as it was, when the job failed or found no row.
    std::optional<std::vector<tallowick::FolderLookup>> found =
        LookUpCollectionInJob(m_jobs, pairs, m_session.Matching(), LookupStop::KeepRowsFound);
    if (!found) {
        return false;
    }
    std::vector<tallowick::FolderLookup>& lookups = *found;
    // Reported before joining, while each pair's counts and problems are still kept apart.
    ReportLookups(lookups, pairs);
    tallowick::FolderLookup joined = tallowick::JoinedLookup(pairs, lookups);
    // Cleared once joined, so the per-pair results are freed before the list rows are built.
    lookups.clear();
    std::vector<ListRow> rows;
    rows.reserve(joined.rows.size());
    for (tallowick::ResultRow& row : joined.rows) {
        const auto pair = tallowick::PairOfRow(pairs, row);
        // -1 marks a row that PairOfRow places in no pair; RowsPerPair leaves such rows out.
        rows.push_back(MakeListRow(std::move(row), pair ? static_cast<int>(*pair) : -1));
    }
    // Counted before `rows` is moved into the replacement.
    const auto rowsFound = static_cast<int>(rows.size());
    // Every file the lookups listed is only read by a copy, not only those the rows name.
    ReplaceListRows(m_context, {.rows = std::move(rows),
                                .folders = RowsOfCollection{std::move(pairs)},
                                .readOnly = ReadOnlyFiles{std::move(joined.sourcePaths),
                                                          std::move(joined.romPaths)},
                                .lastPassRows = rowsFound});
    emit collectionLookedUp();
    return true;
}

void CollectionController::ReportLookups(const std::vector<tallowick::FolderLookup>& lookups,
                                         const std::vector<CollectionPair>& pairs) {
    std::size_t rows = 0;
    std::size_t romFiles = 0;
    QStringList unread;
    for (std::size_t pair = 0; pair < lookups.size(); ++pair) {
        const tallowick::FolderLookup& lookup = lookups[pair];
        rows += lookup.rows.size();
        romFiles += lookup.romPaths.size();
        // A ROM folder shared by several pairs is named once, at its first pair. An art folder is
        // named for each pair whose art lookup could not list one.
        if (tallowick::AnyFolderNotListed(lookup.romProblems) &&
            !tallowick::RomFolderOfAnEarlierPair(pairs, pair)) {
            unread << ShownPath(pairs[pair].romFolder);
        }
        if (tallowick::AnyFolderNotListed(lookup.sourceProblems)) {
            unread << ShownPath(pairs[pair].artFolder);
        }
    }
    QStringList told;
    // Fewer rows than ROM files listed is taken as a stopped lookup: 100 ROM files over all pairs
    // and 60 rows give "after 60 of 100".
    if (rows < romFiles) {
        told << tr("The lookup stopped after %1 of %2 ROM files: the list holds the rows of the "
                   "files it got to.")
                    .arg(CountText(rows), CountText(romFiles));
    }
    if (!unread.empty()) {
        told << tr("These folders could not be read and gave no rows:\n%1")
                    .arg(unread.join(QLatin1Char('\n')));
    }
    if (told.empty()) {
        return;
    }
    // Both parts go in one box with a blank line between them; the name lets a test find the box.
    ShowMessage(m_window, QMessageBox::Information, QStringLiteral("collectionLookupReport"),
                told.join(QStringLiteral("\n\n")));
}
