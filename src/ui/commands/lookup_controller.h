// SPDX-License-Identifier: MIT
// The main window's lookups: a picked folder listed, the lookup pass run under the progress
// window, and the rows proposed anew when a match option changes. The matching is the core's;
// this is what the window does around it and tells of it.
#pragma once

#include "listing/file_listing.h"
#include "matching/match_options.h"
#include "pipeline/folder_lookup.h"
#include "ui/commands/collection_lookup_job.h"

#include <optional>
#include <string>
#include <vector>

#include <QObject>

class JobRunner;
class ListEdits;
class QWidget;
class ResultListModel;
class RowSelection;
class Session;
struct WindowContext;

/// The lookups of the main window: lists the picked folders, runs the lookup pass under the
/// progress window, fills the list or gives its rows new proposals, and tells what could not be
/// read. The session's match options shape every pass; a rerun of the lookup that other options
/// ask for is an edit of the list that can be undone, the options with it.
class LookupController : public QObject {
    Q_OBJECT

public:
    explicit LookupController(const WindowContext& context);

    /// After a pick of the source folder: lists it, empties the list (and forgets its edits)
    /// and tells what of the folder could not be read.
    void UseNewSourceFolder();
    /// After a pick of a ROM folder: runs the lookup pass over it and appends its rows.
    void AppendLookupOfRomFolder();
    /// The session's match options changed from `before`: the rows are proposed anew with
    /// them. Stopped, or when a folder could not be listed, nothing changes and the options go
    /// back to what found the rows (matchingChanged() tells).
    void Rematch(const tallowick::MatchOptions& before);

signals:
    /// The session's match options changed back: by a rerun that could not be made, or by an
    /// undo or redo of one.
    void matchingChanged();

private:
    /// A folder of files to rename and a ROM folder to look up in it.
    struct FolderPair {
        std::string sourceFolder;
        std::string romFolder;
    };
    /// Lists the folders of each of `folders` and runs the lookup pass over them under the
    /// progress window, one result per pair. Nothing when the job failed (the
    /// user has been told), or was stopped and `stop` says to drop what it found.
    std::optional<std::vector<tallowick::FolderLookup>>
    LookUpFoldersWithProgress(const std::vector<FolderPair>& folders, LookupStop stop);
    /// Runs the lookup pass again over every ROM folder the list holds rows of (a collection's
    /// pairs in one job), and gives each row its new proposal in its place; a choice or edit of
    /// the user stays. When the rows cannot all be proposed anew, the options go back to
    /// `before`.
    void ReproposeRows(const tallowick::MatchOptions& before);
    /// Tells the user of the first folder of `lookups` that could not be listed at all, if any;
    /// true when every folder was listed.
    bool ReportFoldersNotListed(const std::vector<tallowick::FolderLookup>& lookups);
    /// Gives the list the names of the ROM folders its rows come from.
    void ShowRomFolders();
    /// Tells the user how far the lookup got, if it was stopped before its last ROM file.
    void ReportStoppedLookup(const tallowick::FolderLookup& lookup);
    /// Tells the user what of the folder just listed could not be read, if anything.
    void ReportListingProblems(const std::string& folder,
                               const std::vector<tallowick::ListingProblem>& problems);

    QWidget& m_window;
    Session& m_session;
    JobRunner& m_jobs;
    ResultListModel& m_model;
    RowSelection& m_selection;
    ListEdits& m_edits;
};
