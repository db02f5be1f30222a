// SPDX-License-Identifier: MIT
#pragma once

#include "listing/file_listing.h"
#include "pipeline/folder_lookup.h"
#include "rows/result_row.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QDialog>
#include <QIcon>
#include <QPointer>

class CountsLine;
class CPreviewWnd;
class CProgressDlg;
class CSortListCtrl;
class FolderPicker;
struct JobState;
struct RowRecord;
class QAction;
class QActionGroup;
class QCheckBox;
class QMenu;
class QPushButton;

/// The main window: three folder pickers, "Go!" and the result list. Esc and the close box end
/// it (rejected); Enter and "Go!" never close it.
class CTallowickDlg : public QDialog {
    Q_OBJECT

    class JobScope;

public:
    /// The id under which the result list's column widths are stored.
    static constexpr int kResultListId = 1003;

    explicit CTallowickDlg(QWidget* parent = nullptr);
    ~CTallowickDlg() override;

    CSortListCtrl& ResultList() const { return *m_listResults; }
    /// The "Ignore everything in () and []'s" option, read by every lookup pass.
    QCheckBox& IgnoreBracketsCheck() const { return *m_checkIgnoreBrackets; }
    /// The line that counts the list's rows.
    CountsLine& Counts() const { return *m_countsLine; }

    /// Which rows the list shows; the others stay in the list, and "Go!" copies them too.
    enum class RowsShown { All, Doubtful, WithoutMatch, NewNameUsedTwice, UnusableNewName };
    void ShowRows(RowsShown rows);
    RowsShown Shown() const { return m_rowsShown; }
    void SetFolderPicker(std::unique_ptr<FolderPicker> picker);

    const std::string& SourceFolder() const { return m_strSourceFolder; }
    const std::string& RomFolder() const { return m_strRomFolder; }
    const std::string& DestFolder() const { return m_strDestFolder; }
    int LastPassRowCount() const { return m_nRowCount; }
    /// True while a lookup pass or a copy runs under the progress window.
    bool IsJobRunning() const { return !m_progressRunning.isNull(); }

    /// Called on the worker thread each time the running job has finished an item, with the
    /// number done so far; lets tests act at a known point of the work.
    void SetWorkObserver(std::function<void(std::size_t done)> observer);

    /// Deletes every selected row and marks the row that took the place of the last one.
    void DeleteSelectedRows();
    /// Lets the user edit the New Name of each selected row in turn, in a New Filename dialog.
    void EditSelectedNames();
    /// Takes the match away from every doubtful row, once the user agrees.
    void ClearDoubtfulMatches();
    /// Asks for a file and writes every row of the list to it, as TSV, CSV or JSON by the
    /// file's extension.
    void SaveListAs();
    /// Asks for the score below which proposed matches are doubtful, and keeps it in the
    /// settings.
    void AskDoubtfulThreshold();

public slots:
    /// Enter never closes the main window.
    void accept() override {}
    /// Esc and the close box end the program; while a job runs they only stop the job, so that
    /// nothing is left half done behind the user's back.
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void OnBrowseSource();
    void OnBrowseRom();
    void OnBrowseDest();
    void OnGo();
    void OnListRightClick(const QPoint& position);
    void OnListKeyDown(int key);
    void OnListDoubleClick();
    void OnIgnoreBracketsToggled();

private:
    void CreateControls();
    void CreateActions();
    void ConnectCommands();
    /// The "Choose Match" submenu for the selected `rows`; `commands` gets what its actions do.
    void AddChooseMatchMenu(QMenu& menu, const std::vector<int>& rows,
                            std::map<const QAction*, std::function<void()>>& commands);
    /// The row's ranked candidates, and its match if that is none of them, as choices.
    void AddCandidateActions(QMenu& menu, int row,
                             std::map<const QAction*, std::function<void()>>& commands);
    /// Asks for a file of the source folder and makes it the match of each of `rows`.
    void ChooseOtherFile(const std::vector<int>& rows);
    /// The list-wide commands of the row menu: what it shows, and what is done to all rows.
    void AddListCommands(QMenu& menu);
    /// Counts the rows again and shows the current row in the preview once the events at hand
    /// are done, however many changes they make.
    void ScheduleRowsShown();
    void UpdateCounts();
    /// Shows or hides the preview window, made beside the main window the first time.
    void ShowPreview(bool shown);
    void PlaceBeside(QWidget& window) const;
    /// Shows the current row in the preview window, if that is open.
    void UpdatePreview();
    /// Makes `fileName`, a file of the source folder, the current row's match.
    void ChooseForCurrentRow(const QByteArray& fileName);
    /// The score the row's match gets when the user chooses `fileName`: as a candidate if it is
    /// one, else as the lookup pass would score it with the option as it stands.
    float ScoreOfChoice(const RowRecord& record, const QByteArray& fileName) const;
    void OnInitDialog();
    /// What a lookup stopped by the user gives.
    enum class LookupStop {
        KeepRowsFound, ///< the rows found so far
        DropAll,       ///< nothing, as when it failed
    };
    /// Lists the source folder and each of `romFolders` and runs the lookup pass over them
    /// under the progress window, one result per ROM folder. Nothing when the job failed (the
    /// user has been told), or was stopped and `stop` says to drop what it found.
    std::optional<std::vector<tallowick::FolderLookup>>
    LookUpFoldersWithProgress(const std::vector<std::string>& romFolders, LookupStop stop);
    /// Tells the user of the first folder of `lookups` that could not be listed at all, if any;
    /// true when every folder was listed.
    bool ReportFoldersNotListed(const std::vector<tallowick::FolderLookup>& lookups);
    /// Runs the lookup pass over the ROM folder picked last and appends its rows.
    void AppendLookupOfRomFolder();
    /// Runs the lookup pass again over every ROM folder the list holds rows of, and gives each
    /// row its new proposal in its place; a choice or edit of the user stays. When the user
    /// stops the pass, nothing changes and the option goes back to what found the rows.
    void ReproposeRows();
    /// Appends the rows of a lookup pass over the ROM folder picked last.
    void AppendRows(const std::vector<tallowick::ResultRow>& rows);
    /// Empties the list and forgets the files and folders its rows came from.
    void ClearRows();
    /// Before "Go!" copies: when rows share a New Name or have one that cannot be a file name,
    /// says so and lets the user copy anyway (true) or see those rows instead (false).
    bool ConfirmNewNames();
    /// Copies the files of the selected rows at once, the way "Go!" copies every row.
    void RenameSelectedRows();
    /// Copies the rows' files under the progress window, then tells the user what was done.
    void CopyRowsAndReport(const std::vector<tallowick::ResultRow>& rows);
    /// Runs `work` off the user-interface thread under a progress window that shows `status`
    /// and counts up to `itemCount`. The commands that start jobs are off meanwhile, and on
    /// again afterwards whatever happened. An error that ends `work` is told to the user in
    /// `failure`, with "%1" standing for what went wrong; then the result is false.
    bool RunJob(std::size_t itemCount, const QString& status, const QString& failure,
                const std::function<void(JobState&)>& work);
    void SetJobCommandsEnabled(bool enabled);
    /// Tells the user how far the lookup got, if it was stopped before its last ROM file.
    void ReportStoppedLookup(const tallowick::FolderLookup& lookup);
    /// Tells the user what of the folder just listed could not be read, if anything.
    void ReportListingProblems(const std::string& folder,
                               const std::vector<tallowick::ListingProblem>& problems);
    /// Records `done` for the progress window and tells the work observer.
    void ReportDone(JobState& state, std::size_t done) const;
    /// Records the list's distances to the dialog's edges (`record`), or places the list by
    /// them so that it follows the dialog's size.
    void LayoutList(bool record);

    QIcon m_hIcon;
    std::string m_strSourceFolder; ///< folder of the files to rename, bytes; '/'-terminated
    std::string m_strRomFolder;    ///< folder whose file names are wanted, bytes
    std::string m_strDestFolder;   ///< folder that receives the copies, bytes
    tallowick::CFileListing m_sourceListing; ///< listed at its pick; the lookup lists it afresh
    /// The rows of the last lookup pass: those a ROM pick added, or those a rerun proposed anew.
    int m_nRowCount = 0;
    /// The ROM folders whose rows the list holds, in the order picked (see RowRecord::romFolder).
    std::vector<std::string> m_romFolders;
    /// The files the list's rows were made from: the files to rename of the last lookup pass
    /// and the ROM files of every pass since the list was last emptied. A copy never replaces
    /// them.
    std::vector<std::string> m_listedSourcePaths;
    std::vector<std::string> m_listedRomPaths;
    std::unique_ptr<FolderPicker> m_folderPicker;
    QPointer<CProgressDlg> m_progressRunning; ///< the running job's window; null when idle
    std::function<void(std::size_t)> m_workObserver;

    QPushButton* m_btnGo; ///< Qt child, as are all controls below
    QPushButton* m_btnBrowseSource;
    QPushButton* m_btnBrowseRom;
    QPushButton* m_btnBrowseDest;
    QCheckBox* m_checkIgnoreBrackets;
    CSortListCtrl* m_listResults;
    CountsLine* m_countsLine;
    CPreviewWnd* m_preview = nullptr; ///< made when first asked for

    // The commands that the row menu shares with the keyboard; Qt children.
    QActionGroup* m_showGroup;
    QAction* m_actShowAll;
    QAction* m_actShowDoubtful;
    QAction* m_actShowWithoutMatch;
    QAction* m_actShowUsedTwice;
    QAction* m_actShowUnusable;
    QAction* m_actDoubtfulThreshold;
    QAction* m_actClearDoubtful;
    QAction* m_actPreview;
    QAction* m_actSaveList;

    RowsShown m_rowsShown = RowsShown::All;
    bool m_bRowsShownScheduled = false;

    // The list's distances to the dialog's edges, in pixels, recorded once.
    int m_nListLeftMargin = 0;
    int m_nListTopGap = 0; ///< from the bottom of the option check box
    int m_nListRightMargin = 0;
    int m_nListBottomMargin = 0;
    bool m_bLayoutRecorded = false;
};
