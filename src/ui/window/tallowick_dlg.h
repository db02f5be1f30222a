// SPDX-License-Identifier: MIT
// The main window: its controls, where they stand, and how they are wired to the parts that do
// the work (commands/, list/, preview/, jobs/). It assembles those parts and does none of it.
#pragma once

#include "ui/commands/window_context.h"
#include "ui/dialogs/folder_picker.h"
#include "ui/session/session.h"
#include "ui/settings/stored_settings.h"
#include "ui/window/main_window_parts.h"

#include <memory>
#include <optional>

#include <QDialog>
#include <QIcon>

class CollectionController;
class CopyController;
class CountsLine;
class FindLine;
class FolderLines;
class CSortListCtrl;
class JobRunner;
class LayoutControls;
class ListEdits;
class ListFileActions;
class LookupController;
class MatchControls;
class PreviewController;
class QCheckBox;
class QPushButton;
class ResultListActions;
class ReviewAutosave;
class RowDecisions;

/// The main window: three folder pickers, the layout of the copies beside the destination's,
/// "Go!" and the result list. Esc and the close box end
/// it (rejected), once the user has saved or given up the decisions made by hand that were not
/// saved; Enter and "Go!" never close it. It holds the controls and wires them to the
/// parts that do the work: the lookups, the copies, the review of the rows and the preview, all
/// on one session and one runner of jobs.
class CTallowickDlg : public QDialog {
    Q_OBJECT

public:
    /// The id under which the result list's column widths are stored.
    static constexpr int kResultListId = 1003;

    explicit CTallowickDlg(QWidget* parent = nullptr);
    ~CTallowickDlg() override;

    /// The window's controls and parts, to drive it from outside.
    const MainWindowParts& Parts() const { return *m_parts; }

    /// When a review that no living window holds is found, offers it back over the window (see
    /// ReviewAutosave::OfferUnownedReview); true once restored.
    bool OfferUnownedReview();

    /// Every folder and file is picked with `picker` from now on.
    void SetFolderPicker(std::unique_ptr<FolderPicker> picker) {
        m_folderPicker.Replace(std::move(picker));
    }

    /// Each uses `folder` as its Browse button uses the folder it picks: the ROM folder's
    /// lookup runs at once.
    void UseSourceFolder(const std::string& folder);
    void UseRomFolder(const std::string& folder);
    void UseDestFolder(const std::string& folder);

public slots:
    /// Enter never closes the main window.
    void accept() override {}
    /// Esc and the close box end the program; while a job runs they only stop the job, so that
    /// nothing is left half done behind the user's back. With decisions made by hand that were
    /// not saved, the user is asked first: "Save the review?".
    void reject() override;
    /// Keeps the window's size and place, the list's columns and "Match by title" for the next
    /// run (the layout is kept as it is chosen).
    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void OnBrowseSource();
    void OnBrowseRom();
    void OnBrowseDest();
    void OnGo();

private:
    void CreateControls();
    void CreateParts();
    void ConnectCommands();
    void OnInitDialog();
    /// Picks a folder titled `title` with the folder picker, from where `browse` picked last;
    /// nothing when the user cancelled.
    std::optional<std::string> PickFolder(const QString& title, stored_settings::Browse browse);
    void SetJobCommandsEnabled(bool enabled);
    void ShowFolders();
    /// After the list was made anew (a list opened, a review restored, a collection looked up):
    /// every row is shown, of every system and media type, with the folders they came from, and
    /// "Go!" waits for a destination. `presetLayout`: the layout's system and media type are
    /// preset from the folders' names, as for a new job.
    void ShowListMadeAnew(bool presetLayout);
    /// Presets the layout's system and media type from the folders' names; `newJob` after a new
    /// source folder or a list opened.
    void TellLayoutOfJob(bool newJob);
    /// Passes the layout chosen on to the copies and the list, and keeps it for the next run.
    void UseCopyLayout();
    /// Records the list's distances to the dialog's edges (`record`), or places the list by
    /// them so that it follows the dialog's size.
    void LayoutList(bool record);

    QIcon m_hIcon;
    Session m_session;
    FolderPickerSlot m_folderPicker;
    std::optional<WindowContext> m_context; ///< made once the parts it names are
    std::optional<MainWindowParts> m_parts; ///< made once every part is

    QPushButton* m_goButton; ///< Qt child, as are all controls and parts below
    QPushButton* m_browseSourceButton;
    QPushButton* m_browseRomButton;
    QPushButton* m_browseDestButton;
    QPushButton* m_collectionButton; ///< beside the source's Browse: a whole collection's job
    QCheckBox* m_ignoreBracketsCheck;
    QCheckBox* m_matchByTitleCheck; ///< beside the bracket option
    MatchControls* m_matchControls; ///< the two options as the session's match options
    CSortListCtrl* m_listResults;
    CountsLine* m_countsLine;
    FindLine* m_findLine; ///< in the counts line's place while open
    FolderLines* m_folderLines;
    LayoutControls* m_layoutControls; ///< its line above the list, shown for a front end's layout

    JobRunner* m_jobs;
    ListEdits* m_edits;
    LookupController* m_lookups;
    CopyController* m_copies;
    RowDecisions* m_decisions;
    ResultListActions* m_listActions;
    ListFileActions* m_listFiles;
    PreviewController* m_preview;
    CollectionController* m_collection;
    ReviewAutosave* m_autosave;

    // The list's distances to the dialog's edges, in pixels, recorded once.
    int m_listLeftMargin = 0;
    int m_listTopGap = 0; ///< from the bottom of the option check box, or of the layout's line
    int m_listRightMargin = 0;
    int m_listBottomMargin = 0;
    bool m_layoutRecorded = false;
};
