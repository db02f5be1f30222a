// SPDX-License-Identifier: MIT
// The main window's controls, layout and wiring; see tallowick_dlg.h. The buttons and options
// stand at fixed places in dialog units; the list and the lines beside and under it follow the
// window's size.
#include "ui/window/tallowick_dlg.h"

#include "layouts/systems.h"
#include "layouts/told_job.h"
#include "ui/base/byte_names.h"
#include "ui/base/dialog_units.h"
#include "ui/collection/collection_controller.h"
#include "ui/collection/collection_filter.h"
#include "ui/commands/copy_controller.h"
#include "ui/commands/list_edits.h"
#include "ui/commands/list_file_actions.h"
#include "ui/commands/lookup_controller.h"
#include "ui/commands/review_autosave.h"
#include "ui/commands/row_decisions.h"
#include "ui/dialogs/folder_picker.h"
#include "ui/jobs/job_runner.h"
#include "ui/list/sort_header_ctrl.h"
#include "ui/list/sort_list_ctrl.h"
#include "ui/preview/preview_controller.h"
#include "ui/session/folder_path.h"
#include "ui/window/app_icon.h"
#include "ui/window/counts_line.h"
#include "ui/window/find_line.h"
#include "ui/window/folder_drops.h"
#include "ui/window/folder_lines.h"
#include "ui/window/layout_controls.h"
#include "ui/window/list_columns.h"
#include "ui/window/match_controls.h"
#include "ui/window/result_list_actions.h"

#include <algorithm>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

namespace {

// Read by DefineColumns() in OnInitDialog(), which appends the Score, ROM Folder and further
// columns after these.
constexpr std::string_view kResultColumns = "ROM Name,240; Closest Match,240;  New Name,240;";

/// A centred caption above a button; a carriage return in `text` starts a new line. Only a
/// caption without line breaks of its own is wrapped: the others would lose their last word to
/// a font a few pixels wider than expected.
QLabel* MakeCaption(const QString& text, const QRect& geometry, QWidget* parent) {
    // A caption such as "ROM folder\r(where to get target filename)" becomes two lines and is not
    // wrapped; one without a carriage return wraps within its width.
    const bool hasLineBreaks = text.contains(QLatin1Char('\r'));
    auto* label = new QLabel(QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')), parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(!hasLineBreaks);
    label->setGeometry(geometry);
    return label;
}

QPushButton* MakeButton(const QString& text, const QString& name, const QRect& geometry,
                        QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    return button;
}

} // namespace

// Controls come first because the parts and the connections take references to them;
// OnInitDialog() runs last, once everything exists.
CTallowickDlg::CTallowickDlg(QWidget* parent) : QDialog(parent), m_hIcon(AppIcon()) {
    CreateControls();
    CreateParts();
    ConnectCommands();
    OnInitDialog();
}

CTallowickDlg::~CTallowickDlg() = default;

// The autosave part answers; the window only passes the question on.
bool CTallowickDlg::OfferUnownedReview() {
    return m_autosave->OfferUnownedReview();
}

void CTallowickDlg::CreateControls() {
    setWindowTitle(QStringLiteral("Tallowick"));
    // Dialog units are measured from the window's font, so every fixed place below scales with
    // that font.
    const DialogUnits units(font());
    // The list's rectangle of 0, 48, 349 and 153 units ends at the bottom of this size (48 + 153 =
    // 201) and one unit short of its right edge; LayoutList(true) records these margins.
    resize(units.ToPixels(350, 201));
    // Never so small that a button or the option is cut off.
    setMinimumSize(units.ToPixels(345, 90));

    // Created in tab order.
    m_goButton =
        MakeButton(tr("Go!"), QStringLiteral("goButton"), units.ToPixels(312, 18, 30, 16), this);
    // The default button is the one Enter presses in the dialog.
    m_goButton->setDefault(true);
    MakeCaption(tr("Files to rename (.png's .avi's, etc)"), units.ToPixels(0, 0, 68, 20), this);
    m_browseSourceButton = MakeButton(tr("Browse"), QStringLiteral("browseSourceButton"),
                                      units.ToPixels(9, 20, 50, 14), this);
    // Between the two Browse buttons of a job of one folder: the job of a whole collection.
    m_collectionButton = MakeButton(tr("Collection"), QStringLiteral("collectionButton"),
                                    units.ToPixels(62, 20, 44, 14), this);
    m_collectionButton->setToolTip(
        tr("A whole collection in one job: a ROM root with a folder per system, and its art "
           "laid out by system and media type"));
    MakeCaption(tr("ROM folder\r(where to get target filename)"), units.ToPixels(77, 0, 113, 18),
                this);
    m_browseRomButton = MakeButton(tr("Browse"), QStringLiteral("browseRomButton"),
                                   units.ToPixels(109, 20, 50, 14), this);

    m_listResults = new CSortListCtrl(kResultListId, this);
    m_listResults->setObjectName(QStringLiteral("resultList"));
    m_listResults->setGeometry(units.ToPixels(0, 48, 349, 153));

    m_ignoreBracketsCheck = new QCheckBox(tr("Ignore everything in () and []'s"), this);
    m_ignoreBracketsCheck->setObjectName(QStringLiteral("ignoreBracketsCheck"));
    m_ignoreBracketsCheck->setGeometry(units.ToPixels(9, 35, 115, 10));
    // Nothing stands to its right: grow it where the font's text would be cut off.
    m_ignoreBracketsCheck->resize(
        std::max(m_ignoreBracketsCheck->width(), m_ignoreBracketsCheck->sizeHint().width()),
        m_ignoreBracketsCheck->height());
    // Beside it, a line's height away, as wide as its text.
    m_matchByTitleCheck = new QCheckBox(tr("Match by title"), this);
    m_matchByTitleCheck->setObjectName(QStringLiteral("matchByTitleCheck"));
    m_matchByTitleCheck->setToolTip(
        tr("A picture named after the ROM, else the picture of its title whose tags agree best, "
           "else the most similar name that is no other listed game's title, from a score of "
           "1.7. Rows matched by their title are never doubtful."));
    // Starts one pixel past the first box's right edge plus one box height, so the gap between
    // them equals a line's height.
    m_matchByTitleCheck->setGeometry(
        m_ignoreBracketsCheck->geometry().right() + 1 + m_ignoreBracketsCheck->height(),
        m_ignoreBracketsCheck->y(), m_matchByTitleCheck->sizeHint().width(),
        m_ignoreBracketsCheck->height());
    // Wires both boxes to one changed() signal; the window reads and sets the options through it,
    // not through the boxes.
    m_matchControls = new MatchControls(*m_ignoreBracketsCheck, *m_matchByTitleCheck, this);

    MakeCaption(tr("Destination Folder\r(renamed files will be copied here)"),
                units.ToPixels(189, 0, 119, 17), this);
    m_browseDestButton = MakeButton(tr("Browse"), QStringLiteral("browseDestButton"),
                                    units.ToPixels(189, 20, 50, 14), this);
    // Beside the destination's Browse, under its caption: how the copies are laid out in it.
    m_layoutControls = new LayoutControls(*this);
    QComboBox& layoutBox = m_layoutControls->LayoutBox();
    const QRect besideBrowse = units.ToPixels(243, 20, 66, 14);
    // At least as tall as the combo box needs, centred on the Browse button's middle: with a
    // 21-pixel row and a 26-pixel box the box is 26 tall, starting 13 above the centre.
    const int layoutBoxHeight = std::max(besideBrowse.height(), layoutBox.sizeHint().height());
    layoutBox.setGeometry(besideBrowse.x(), besideBrowse.center().y() - layoutBoxHeight / 2,
                          besideBrowse.width(), layoutBoxHeight);

    // In the free space right of the option, up to the list's right edge (see LayoutList).
    m_countsLine = new CountsLine(this);
    m_countsLine->setObjectName(QStringLiteral("countsLine"));
    // Under the list, which gives up a line for it.
    m_folderLines = new FolderLines(this);
    m_folderLines->setObjectName(QStringLiteral("folderLines"));
    // Hidden at first, so LayoutList() gives its height to the list.
    m_folderLines->hide();
}

void CTallowickDlg::CreateParts() {
    // The job runner and the edits are made before the context, which holds references to them.
    m_jobs = new JobRunner(*this);
    ResultListModel& model = m_listResults->RowsModel();
    RowSelection& selection = *m_listResults;
    m_edits = new ListEdits(model, selection, this);
    // The context is emplaced in a member, so the value the parts are given lives as long as the
    // window.
    const WindowContext& context = m_context.emplace(WindowContext{.window = *this,
                                                                   .session = m_session,
                                                                   .jobs = *m_jobs,
                                                                   .model = model,
                                                                   .selection = selection,
                                                                   .edits = *m_edits,
                                                                   .picker = m_folderPicker});
    m_lookups = new LookupController(context);
    m_copies = new CopyController(context);
    m_decisions = new RowDecisions(context);
    // The preview takes the row decisions, so it comes after them.
    m_preview = new PreviewController(context, *m_listResults, *m_decisions);
    m_listFiles = new ListFileActions(context);
    m_findLine = new FindLine(*m_listResults, this);
    m_findLine->setObjectName(QStringLiteral("findLine"));
    m_collection = new CollectionController(context, *m_listFiles);
    // Made after every part whose action it takes; the actions are listed in WindowActions' field
    // order: preview, find, open, save, undo copy, coverage.
    m_listActions =
        new ResultListActions(context, *m_listResults, *m_decisions,
                              {&m_preview->PreviewAction(), &m_findLine->FindAction(),
                               &m_listFiles->OpenListAction(), &m_listFiles->SaveListAction(),
                               &m_copies->UndoLastCopyAction(), &m_collection->CoverageAction()});
    m_autosave = new ReviewAutosave(context);
    // Every reference in the parts points to an object made above, so this runs last.
    m_parts.emplace(MainWindowParts{.resultListCtrl = *m_listResults,
                                    .ignoreBracketsCheck = *m_ignoreBracketsCheck,
                                    .matchByTitleCheck = *m_matchByTitleCheck,
                                    .countsLine = *m_countsLine,
                                    .findLine = *m_findLine,
                                    .folderLines = *m_folderLines,
                                    .layoutControls = *m_layoutControls,
                                    .session = m_session,
                                    .jobRunner = *m_jobs,
                                    .listEdits = *m_edits,
                                    .rowDecisions = *m_decisions,
                                    .resultListActions = *m_listActions,
                                    .listFileActions = *m_listFiles,
                                    .copyController = *m_copies,
                                    .previewController = *m_preview,
                                    .collectionController = *m_collection,
                                    .reviewAutosave = *m_autosave});
}

void CTallowickDlg::ConnectCommands() {
    // Collection starts a whole-collection job; when it has looked the collection up, the list is
    // shown as new without presetting the layout.
    connect(m_collectionButton, &QPushButton::clicked, m_collection, &CollectionController::Start);
    connect(m_collection, &CollectionController::collectionLookedUp, this,
            [this] { ShowListMadeAnew(false); });
    connect(m_browseSourceButton, &QPushButton::clicked, this, &CTallowickDlg::OnBrowseSource);
    connect(m_browseRomButton, &QPushButton::clicked, this, &CTallowickDlg::OnBrowseRom);
    connect(m_goButton, &QPushButton::clicked, this, &CTallowickDlg::OnGo);
    connect(m_browseDestButton, &QPushButton::clicked, this, &CTallowickDlg::OnBrowseDest);
    connect(m_matchControls, &MatchControls::changed, m_lookups, [this] {
        // The old options are read before they are replaced, so Rematch() can compare them with
        // the new ones.
        const tallowick::MatchOptions before = m_session.Matching();
        m_session.SetMatching(m_matchControls->Chosen(before));
        m_lookups->Rematch(before);
    });
    connect(m_lookups, &LookupController::matchingChanged, m_matchControls,
            [this] { m_matchControls->Show(m_session.Matching()); });
    connect(m_jobs, &JobRunner::runningChanged, this,
            [this](bool running) { SetJobCommandsEnabled(!running); });
    connect(m_copies, &CopyController::showRowsAsked, m_listActions, &ResultListActions::ShowRows);
    connect(m_listActions, &ResultListActions::rowsShownChanged, m_countsLine,
            &CountsLine::SetRowsShown);
    connect(m_listActions, &ResultListActions::renameAsked, m_copies,
            &CopyController::RenameSelectedRows);
    connect(m_listFiles, &ListFileActions::listOpened, this, [this] { ShowListMadeAnew(true); });
    connect(m_layoutControls, &LayoutControls::choiceChanged, this, &CTallowickDlg::UseCopyLayout);
    connect(&m_listActions->SystemMediaFilter(), &CollectionFilter::changed, m_countsLine, [this] {
        const CollectionFilter& filter = m_listActions->SystemMediaFilter();
        // System and media joined by a space and trimmed: a system with no media gives just the
        // system, and both empty give an empty text.
        m_countsLine->SetNarrowedTo(
            QString::fromUtf8(QByteArray::fromStdString(filter.System() + ' ' + filter.Media()))
                .trimmed());
    });
    connect(m_autosave, &ReviewAutosave::restored, this, [this](const QString& layout) {
        // A layout name that LayoutNamed() does not know leaves the chosen layout as it is.
        if (const auto named = tallowick::LayoutNamed(layout.toStdString())) {
            m_layoutControls->SetLayout(*named);
        }
        ShowListMadeAnew(true);
    });
    connect(m_autosave, &ReviewAutosave::failed, m_countsLine, &CountsLine::ShowNote);
    // A folder dropped on one of the three Browse buttons takes the same path as browsing for it;
    // roots dropped on Collection start a collection job.
    new FolderDrops(*this, *m_listResults,
                    {FolderField{m_browseSourceButton, [this](auto& f) { UseSourceFolder(f); }},
                     FolderField{m_browseRomButton, [this](auto& f) { UseRomFolder(f); }},
                     FolderField{m_browseDestButton, [this](auto& f) { UseDestFolder(f); }}},
                    CollectionDrop{m_collectionButton,
                                   [this](const auto& roots) { m_collection->StartWith(roots); }},
                    [this](const QString& note) { m_countsLine->ShowNote(note); });
    connect(m_findLine, &FindLine::openChanged, this, [this](bool open) {
        // While the find line is open it takes the counts line's place and the decision keys are
        // off, so typed digits go to the search.
        m_countsLine->setVisible(!open);
        m_listActions->SetReviewKeysEnabled(!open);
    });
    connect(m_edits, &ListEdits::editLetGo, m_countsLine, [this](const QString& name) {
        m_countsLine->ShowNote(
            tr("Undo no longer reaches back to “%1”: older steps let go to save memory").arg(name));
    });
}

void CTallowickDlg::OnInitDialog() {
    // Records the list's margins from the geometry CreateControls() gave, before anything moves
    // it.
    LayoutList(true);
    setWindowIcon(m_hIcon);
    m_listResults->DefineColumns(kResultColumns);
    m_listResults->AppendScoreColumn(tr("Score"), DialogUnits(font()).ToPixels(40, 0).width());
    m_listResults->AppendRomFolderColumn(tr("ROM Folder"),
                                         DialogUnits(font()).ToPixels(120, 0).width());
    m_listResults->AppendMatchedByColumn(tr("Matched by"),
                                         DialogUnits(font()).ToPixels(50, 0).width());
    m_listResults->AppendTargetColumn(tr("Target"), DialogUnits(font()).ToPixels(200, 0).width());
    m_listResults->AppendCollectionColumns(tr("System"), tr("Media"),
                                           DialogUnits(font()).ToPixels(55, 0).width());
    // Columns are defined and appended first, then given their stored widths, then the kept state
    // over those; this order lets the kept state win.
    m_listResults->RestoreColumnWidths();
    // What the user gave the window and its columns last time, over the stored widths.
    RestoreKeptColumns(*m_listResults);
    m_listResults->ShowCollectionColumnsForRows();
    connect(&m_listResults->Header(), &QHeaderView::sectionResized, this, [this] {
        // Widths set while the list fills the window's width are not kept.
        if (!m_listResults->FillsWidth()) {
            KeepColumns(*m_listResults);
        }
    });
    // An empty stored geometry leaves the size from CreateControls().
    if (const QByteArray geometry = stored_settings::WindowGeometry(); !geometry.isEmpty()) {
        restoreGeometry(geometry);
    }
    m_decisions->RestoreDoubtfulThreshold();
    // As the user left it; there are no rows yet to match anew.
    tallowick::MatchOptions matching = m_session.Matching();
    // Only the mode comes from the settings; the bracket option keeps the session's value.
    matching.mode = stored_settings::StoredMatchByTitle() ? tallowick::MatchMode::Title
                                                          : tallowick::MatchMode::Name;
    m_session.SetMatching(matching);
    m_matchControls->Show(matching);
    m_countsLine->Follow(*m_listResults);
    m_layoutControls->SetLayout(stored_settings::StoredLayout());
    UseCopyLayout(); // over the Target column's visibility that the columns kept
    // No destination is set at start, so Go stays disabled until one is picked.
    m_session.ClearDestFolder();
    m_goButton->setEnabled(false);
    // Lays the list out with the recorded margins at the window's restored size.
    LayoutList(false);
}

void CTallowickDlg::done(int result) {
    stored_settings::StoreWindowGeometry(saveGeometry());
    stored_settings::StoreMatchByTitle(m_session.Matching().mode == tallowick::MatchMode::Title);
    // Fill width is turned off first, so the column state kept is taken without it.
    m_listResults->SetFillWidth(false);
    KeepColumns(*m_listResults);
    QDialog::done(result);
}

void CTallowickDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The margins are known only after LayoutList(true) has recorded them, so a resize before that
    // lays nothing out.
    if (m_layoutRecorded) {
        LayoutList(false);
    }
    // A maximised window has the room to show the names whole.
    m_listResults->SetFillWidth(isMaximized());
}

// Either records the list's margins from its current place or lays the list, the layout line, the
// folder lines, the counts line and the find line out from them.
void CTallowickDlg::LayoutList(bool record) {
    const QRect client = rect();
    const int checkBottom = m_ignoreBracketsCheck->geometry().bottom() + 1;
    if (record) {
        const QRect list = m_listResults->geometry();
        m_listLeftMargin = list.left();
        m_listTopGap = list.top() - checkBottom;
        // The right and bottom margins are the distances from the list's far edges to the client
        // area's.
        m_listRightMargin = client.width() - (list.left() + list.width());
        m_listBottomMargin = client.height() - (list.top() + list.height());
        m_layoutRecorded = true;
    } else {
        // A client area smaller than the margins (a minimised window) gives an empty list.
        const int width = std::max(0, client.width() - m_listRightMargin - m_listLeftMargin);
        // The layout's line, while shown, takes a line from the top of the list.
        QWidget& layoutLine = m_layoutControls->SystemMediaLine();
        const int layoutHeight = layoutLine.isHidden() ? 0 : layoutLine.sizeHint().height();
        layoutLine.setGeometry(m_listLeftMargin + 2, checkBottom + m_listTopGap,
                               std::max(0, width - 4), layoutHeight);
        const int top =
            checkBottom + m_listTopGap + (layoutHeight > 0 ? layoutHeight + m_listTopGap : 0);
        // Until a folder is picked, the list has all of its room.
        const int foldersHeight =
            m_folderLines->isHidden() ? 0 : m_folderLines->sizeHint().height();
        // E.g. a 700 × 400 client, top 96, bottom margin 0 and 40-pixel folder lines give a list
        // 264 tall, with the folder lines at 360.
        const int height = std::max(0, client.height() - m_listBottomMargin - foldersHeight - top);
        m_listResults->setGeometry(m_listLeftMargin, top, width, height);
        m_folderLines->setGeometry(m_listLeftMargin + 2, top + height, std::max(0, width - 4),
                                   foldersHeight);
    }
    const QRect option = m_matchByTitleCheck->geometry();
    // The counts line starts one line height right of the title option and ends at the list's
    // right edge.
    const int countsLeft = option.right() + 1 + option.height();
    const int countsRight = client.width() - m_listRightMargin;
    m_countsLine->setGeometry(countsLeft, option.top(), std::max(0, countsRight - countsLeft),
                              option.height());
    // As tall as a line edit needs, about the middle of the counts line.
    const int findHeight = std::max(option.height(), m_findLine->sizeHint().height());
    // Centred on the option's middle, and never less tall than the option.
    m_findLine->setGeometry(countsLeft, option.center().y() - findHeight / 2,
                            std::max(0, countsRight - countsLeft), findHeight);
    update();
}

// The commands behind the buttons.

std::optional<std::string> CTallowickDlg::PickFolder(const QString& title,
                                                     stored_settings::Browse browse) {
    std::string folder;
    // Any result other than 1 means no folder was picked, and nothing is stored.
    if (BrowseForFolder(folder, title, m_folderPicker.Picker(), this,
                        stored_settings::LastFolder(browse)) != 1) {
        return std::nullopt;
    }
    // The folder is stored as ShownPath() gives it, so the next browse of the same kind opens
    // there.
    stored_settings::StoreLastFolder(browse, ShownPath(folder));
    return folder;
}

void CTallowickDlg::ShowFolders() {
    // The autosave hears of the folders before the lines show them and the list makes room.
    m_autosave->NoteFolders();
    m_folderLines->ShowFoldersOf(m_session);
    LayoutList(false); // the first folder picked takes a line from the list
}

void CTallowickDlg::ShowListMadeAnew(bool presetLayout) {
    m_listActions->SystemMediaFilter().Clear(); // the systems chosen may be none of the new rows'
    ShowFolders();
    if (presetLayout) {
        TellLayoutOfJob(true);
    }
    // Go is enabled only when a destination folder is set.
    m_goButton->setEnabled(!m_session.DestFolder().IsEmpty());
}

void CTallowickDlg::OnBrowseSource() {
    if (const auto folder =
            PickFolder(tr("Folder of files to rename..."), stored_settings::Browse::Source)) {
        UseSourceFolder(*folder);
    }
}

void CTallowickDlg::OnBrowseRom() {
    if (const auto folder = PickFolder(tr("Folder of files to get filenames from..."),
                                       stored_settings::Browse::Rom)) {
        UseRomFolder(*folder);
    }
}

void CTallowickDlg::OnBrowseDest() {
    if (const auto folder = PickFolder(tr("Destination folder for renamed files..."),
                                       stored_settings::Browse::Dest)) {
        UseDestFolder(*folder);
    }
}

void CTallowickDlg::UseSourceFolder(const std::string& folder) {
    // The session gets the folder before the lookups run, since they read it from the session.
    m_session.SetSourceFolder(FolderPath(folder));
    m_lookups->UseNewSourceFolder();
    m_listActions->SystemMediaFilter().Clear();
    ShowFolders();
    // Passing true presets the layout for a new job.
    TellLayoutOfJob(true); // the list was emptied: the rows to come are a new job's
}

void CTallowickDlg::UseRomFolder(const std::string& folder) {
    // With a collection loaded, a ROM folder is refused with a note in the counts line, and the
    // session is left unchanged.
    if (!m_session.CollectionPairs().empty()) {
        // A collection's rows each come from a pair's folders: a ROM folder of no pair has no
        // folder of files to rename to be looked up against.
        m_countsLine->ShowNote(tr("The list holds a collection: pick the files to rename first "
                                  "for a job of one folder, or Collection for another "
                                  "collection."));
        return;
    }
    m_session.SetRomFolder(FolderPath(folder));
    m_lookups->AppendLookupOfRomFolder();
    ShowFolders();
    // False: the ROM folder joins the job already in the list rather than starting a new one.
    TellLayoutOfJob(false);
}

void CTallowickDlg::TellLayoutOfJob(bool newJob) {
    // The job is told from the built-in systems, the ROM folder of the job and the source folder,
    // as bytes; `newJob` is passed on to the preset.
    m_layoutControls->PresetFromFolderNames(tallowick::TellJob(tallowick::BuiltInSystems(),
                                                               m_session.RomFolderOfJob().Bytes(),
                                                               m_session.SourceFolder().Bytes()),
                                            newJob);
}

void CTallowickDlg::UseCopyLayout() {
    // The session and the list both get the choice, and it is stored for the next run.
    const tallowick::LayoutChoice choice = m_layoutControls->Choice();
    m_session.SetCopyLayout(choice);
    m_listResults->SetCopyLayout(choice);
    stored_settings::StoreLayout(choice.layout);
    m_autosave->NoteFolders();
    if (m_layoutRecorded) {
        LayoutList(false); // the layout's line comes or goes
    }
}

void CTallowickDlg::UseDestFolder(const std::string& folder) {
    m_session.SetDestFolder(FolderPath(folder));
    ShowFolders();
    // A destination is now set, so Go can be pressed.
    m_goButton->setEnabled(true);
}

void CTallowickDlg::OnGo() {
    m_copies->CopyAllRows();
}

void CTallowickDlg::SetJobCommandsEnabled(bool enabled) {
    // Every control that could start or change a job, including both match options and the layout
    // controls.
    const std::initializer_list<QWidget*> jobStarters = {m_browseSourceButton,
                                                         m_browseRomButton,
                                                         m_browseDestButton,
                                                         m_collectionButton,
                                                         m_ignoreBracketsCheck,
                                                         m_matchByTitleCheck,
                                                         &m_layoutControls->LayoutBox(),
                                                         &m_layoutControls->SystemMediaLine()};
    for (QWidget* control : jobStarters) {
        control->setEnabled(enabled);
    }
    // Go needs both no job running and a destination folder.
    m_goButton->setEnabled(enabled && !m_session.DestFolder().IsEmpty());
}

void CTallowickDlg::reject() {
    // Escape or closing during a job stops the job and keeps the window open.
    if (m_jobs->IsRunning()) {
        m_jobs->Stop();
        return;
    }
    // The window closes only when MayClose() agrees.
    if (m_listFiles->MayClose()) {
        QDialog::reject();
    }
}
