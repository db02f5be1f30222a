// SPDX-License-Identifier: MIT
// The main window's collection job: a ROM root and art roots picked, their pairing shown and
// corrected, every pair looked up in one job with one progress and one stop, and the rows of
// all pairs put in the one review list; then how far the art covers the ROMs.
#pragma once

#include "collection/collection_pairing.h"
#include "pipeline/folder_lookup.h"
#include "rows/result_row.h"

#include <optional>
#include <string>
#include <vector>

#include <QObject>

class FolderPickerSlot;
class JobRunner;
class ListFileActions;
class QAction;
class QWidget;
class ResultListModel;
class Session;
struct WindowContext;

/// Starts and looks up a collection's job, and shows its coverage. The lookups match names as the
/// session's match options stand when the job starts.
class CollectionController : public QObject {
    Q_OBJECT

public:
    /// `listFiles` is asked before a new job's pairing is shown, since its rows would replace
    /// the list's (see ListFileActions::MayClose).
    CollectionController(const WindowContext& context, ListFileActions& listFiles);

    /// "Collection...": asks for the ROM root and an art root, shows their pairing, and looks
    /// up the pairs the user confirms.
    void Start();
    /// Starts the job of the collection whose roots are `roots` (dropped on the window): the
    /// first is the ROM root, the others its art roots; alone, it is both.
    void StartWith(const std::vector<std::string>& roots);
    /// Once the list's rows may be replaced, shows the pairing of the folders below `romRoot` with
    /// those below `artRoots`, and looks up the pairs the user confirms; false when the user
    /// cancelled.
    bool PairAndLookUp(const std::string& romRoot, const std::vector<std::string>& artRoots);
    /// Looks up every pair in one job and puts their rows in the list in place of those it
    /// held; false when the job failed, or was stopped before any row was found.
    bool LookUp(std::vector<tallowick::CollectionPair> pairs);

    /// "Coverage...": does nothing unless the list holds a collection's rows.
    QAction& CoverageAction() const { return *m_coverageAction; }
    /// The list's rows of each pair of the collection as they stand, `[i]` those of pair i.
    std::vector<std::vector<tallowick::ResultRow>> RowsPerPair() const;
    /// Shows how far the art covers the ROMs by the list's rows as they stand, decisions
    /// included, with the export of the ROMs without art.
    void ShowCoverage();

signals:
    /// The list holds a new collection's rows.
    void collectionLookedUp();

private:
    /// Tells the user how far the lookups got, when stopped, and what could not be read.
    void ReportLookups(const std::vector<tallowick::FolderLookup>& lookups,
                       const std::vector<tallowick::CollectionPair>& pairs);
    std::optional<std::string> PickFolder(const QString& title, const QString& start);

    QWidget& m_window;
    Session& m_session;
    JobRunner& m_jobs;
    const ResultListModel& m_model;
    const FolderPickerSlot& m_picker;
    ListFileActions& m_listFiles;
    const WindowContext& m_context; ///< what a collection's rows replace
    QAction* m_coverageAction;      ///< a Qt child of the window
};
