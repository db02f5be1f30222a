// SPDX-License-Identifier: MIT
#include "ui/tallowick_dlg.h"

#include "copy/copy_rows.h"
#include "matching/match_band.h"
#include "matching/match_score.h"
#include "pipeline/folder_lookup.h"
#include "rows/name_parts.h"
#include "ui/app_icon.h"
#include "ui/background_job.h"
#include "ui/byte_names.h"
#include "ui/copy_summary_dlg.h"
#include "ui/counts_line.h"
#include "ui/dialog_units.h"
#include "ui/folder_picker.h"
#include "ui/list_file.h"
#include "ui/match_band_style.h"
#include "ui/new_filename_dlg.h"
#include "ui/preview_wnd.h"
#include "ui/progress_dlg.h"
#include "ui/sort_list_ctrl.h"
#include "ui/sort_list_model.h"

#include <algorithm>
#include <array>
#include <climits>
#include <exception>
#include <map>
#include <new>
#include <optional>
#include <sys/stat.h>

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QHash>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSettings>
#include <QSignalBlocker>
#include <QTimer>

using tallowick::ResultRow;

namespace {

constexpr std::string_view kResultColumns = "ROM Name,240; Closest Match,240;  New Name,240;";

/// Where the doubtful threshold is kept among the program's settings.
const QString kDoubtfulBelowKey = QStringLiteral("Settings/DoubtfulBelow");

/// The ranked candidates a lookup pass keeps per row, for the user to choose from: as many as
/// the number keys can pick.
constexpr std::size_t kCandidatesKept = 9;

/// A name or path for a message; bytes that are not UTF-8 show as replacement characters.
QString ShownText(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

/// True when both paths name the same folder, however they spell it.
bool IsSameFolder(const std::string& one, const std::string& other) {
    struct stat oneStat {};
    struct stat otherStat {};
    return ::stat(one.c_str(), &oneStat) == 0 && ::stat(other.c_str(), &otherStat) == 0 &&
           oneStat.st_dev == otherStat.st_dev && oneStat.st_ino == otherStat.st_ino;
}

/// The first line of the message about what of a folder could not be read.
QString ListingProblemHeadline(const std::string& folderPath,
                               const std::vector<tallowick::ListingProblem>& problems) {
    std::string stripped = folderPath;
    tallowick::StripTrailingSeparator(stripped);
    const QString folder = ShownText(stripped);
    if (tallowick::AnyFolderNotListed(problems)) {
        return CTallowickDlg::tr("The folder %1 could not be read.").arg(folder);
    }
    if (problems.size() == 1) {
        return CTallowickDlg::tr("1 file of the folder %1 could not be read and is left out.")
            .arg(folder);
    }
    return CTallowickDlg::tr("%1 files of the folder %2 could not be read and are left out.")
        .arg(problems.size())
        .arg(folder);
}

/// A centred caption above a button; a carriage return in `text` starts a new line. Only a
/// caption without line breaks of its own is wrapped: the others would lose their last word to
/// a font a few pixels wider than expected.
QLabel* MakeCaption(const QString& text, const QRect& geometry, QWidget* parent) {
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

CTallowickDlg::CTallowickDlg(QWidget* parent)
    : QDialog(parent), m_hIcon(AppIcon()),
      m_folderPicker(std::make_unique<FileDialogFolderPicker>()) {
    CreateControls();
    CreateActions();
    ConnectCommands();
    OnInitDialog();
}

CTallowickDlg::~CTallowickDlg() = default;

void CTallowickDlg::SetFolderPicker(std::unique_ptr<FolderPicker> picker) {
    m_folderPicker = std::move(picker);
}

void CTallowickDlg::CreateControls() {
    setWindowTitle(QStringLiteral("Tallowick"));
    const DialogUnits units(font());
    resize(units.ToPixels(350, 201));
    // Never so small that a button or the option is cut off.
    setMinimumSize(units.ToPixels(345, 90));

    // Created in tab order.
    m_btnGo =
        MakeButton(tr("Go!"), QStringLiteral("goButton"), units.ToPixels(312, 18, 30, 16), this);
    m_btnGo->setDefault(true);
    MakeCaption(tr("Files to rename (.png's .avi's, etc)"), units.ToPixels(0, 0, 68, 20), this);
    m_btnBrowseSource = MakeButton(tr("Browse"), QStringLiteral("browseSourceButton"),
                                   units.ToPixels(9, 20, 50, 14), this);
    MakeCaption(tr("ROM folder\r(where to get target filename)"), units.ToPixels(77, 0, 113, 18),
                this);
    m_btnBrowseRom = MakeButton(tr("Browse"), QStringLiteral("browseRomButton"),
                                units.ToPixels(109, 20, 50, 14), this);

    m_listResults = new CSortListCtrl(kResultListId, this);
    m_listResults->setObjectName(QStringLiteral("resultList"));
    m_listResults->setGeometry(units.ToPixels(0, 48, 349, 153));

    m_checkIgnoreBrackets = new QCheckBox(tr("Ignore everything in () and []'s"), this);
    m_checkIgnoreBrackets->setObjectName(QStringLiteral("ignoreBracketsCheck"));
    m_checkIgnoreBrackets->setGeometry(units.ToPixels(9, 35, 115, 10));
    // Nothing stands to its right: grow it where the font's text would be cut off.
    m_checkIgnoreBrackets->resize(
        std::max(m_checkIgnoreBrackets->width(), m_checkIgnoreBrackets->sizeHint().width()),
        m_checkIgnoreBrackets->height());

    MakeCaption(tr("Destination Folder\r(renamed files will be copied here)"),
                units.ToPixels(189, 0, 119, 17), this);
    m_btnBrowseDest = MakeButton(tr("Browse"), QStringLiteral("browseDestButton"),
                                 units.ToPixels(220, 20, 50, 14), this);

    // In the free space right of the option, up to the list's right edge (see LayoutList).
    m_countsLine = new CountsLine(this);
    m_countsLine->setObjectName(QStringLiteral("countsLine"));
}

void CTallowickDlg::CreateActions() {
    const auto makeAction = [this](const QString& text, const QKeySequence& keys) {
        auto* action = new QAction(text, this);
        action->setShortcut(keys);
        addAction(action); // the keys work wherever the focus is in the window
        return action;
    };
    m_showGroup = new QActionGroup(this);
    const auto makeShow = [&](const QString& text, int key, RowsShown rows) {
        QAction* action = makeAction(text, QKeySequence(Qt::CTRL | key));
        action->setCheckable(true);
        action->setActionGroup(m_showGroup);
        connect(action, &QAction::triggered, this, [this, rows] { ShowRows(rows); });
        return action;
    };
    m_actShowAll = makeShow(tr("All Rows"), Qt::Key_1, RowsShown::All);
    m_actShowAll->setChecked(true);
    m_actShowDoubtful = makeShow(tr("Doubtful Matches"), Qt::Key_2, RowsShown::Doubtful);
    m_actShowDoubtful->setIcon(BandSwatch(tallowick::MatchBand::Doubtful));
    m_actShowWithoutMatch =
        makeShow(tr("Rows Without a Match"), Qt::Key_3, RowsShown::WithoutMatch);
    m_actShowWithoutMatch->setIcon(BandSwatch(tallowick::MatchBand::None));
    m_actShowUsedTwice =
        makeShow(tr("New Names Used Twice"), Qt::Key_4, RowsShown::NewNameUsedTwice);
    m_actShowUnusable = makeShow(tr("Unusable New Names"), Qt::Key_5, RowsShown::UnusableNewName);
    m_actDoubtfulThreshold = makeAction(tr("Doubtful Below..."), {});
    connect(m_actDoubtfulThreshold, &QAction::triggered, this,
            &CTallowickDlg::AskDoubtfulThreshold);
    m_actPreview = makeAction(tr("Preview"), QKeySequence(Qt::Key_F3));
    m_actPreview->setCheckable(true);
    // F3 also closes the preview from the preview itself.
    m_actPreview->setShortcutContext(Qt::ApplicationShortcut);
    connect(m_actPreview, &QAction::toggled, this, &CTallowickDlg::ShowPreview);
    m_actSaveList = makeAction(tr("Save List As..."), QKeySequence::SaveAs);
    connect(m_actSaveList, &QAction::triggered, this, &CTallowickDlg::SaveListAs);
    m_actClearDoubtful = makeAction(tr("Clear Doubtful Matches..."), {});
    connect(m_actClearDoubtful, &QAction::triggered, this, &CTallowickDlg::ClearDoubtfulMatches);
}

void CTallowickDlg::ConnectCommands() {
    connect(m_btnBrowseSource, &QPushButton::clicked, this, &CTallowickDlg::OnBrowseSource);
    connect(m_btnBrowseRom, &QPushButton::clicked, this, &CTallowickDlg::OnBrowseRom);
    connect(m_btnGo, &QPushButton::clicked, this, &CTallowickDlg::OnGo);
    connect(m_btnBrowseDest, &QPushButton::clicked, this, &CTallowickDlg::OnBrowseDest);
    connect(m_listResults, &QWidget::customContextMenuRequested, this,
            &CTallowickDlg::OnListRightClick);
    connect(m_listResults, &CSortListCtrl::keyPressed, this, &CTallowickDlg::OnListKeyDown);
    connect(m_listResults, &CSortListCtrl::listDoubleClicked, this,
            &CTallowickDlg::OnListDoubleClick);
    connect(m_checkIgnoreBrackets, &QCheckBox::toggled, this,
            &CTallowickDlg::OnIgnoreBracketsToggled);
    const QAbstractItemModel* rows = m_listResults->model();
    for (const auto signal :
         {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(rows, signal, this, &CTallowickDlg::ScheduleRowsShown);
    }
    connect(rows, &QAbstractItemModel::dataChanged, this, &CTallowickDlg::ScheduleRowsShown);
    connect(rows, &QAbstractItemModel::layoutChanged, this, &CTallowickDlg::ScheduleRowsShown);
    connect(rows, &QAbstractItemModel::modelReset, this, &CTallowickDlg::ScheduleRowsShown);
    connect(m_listResults->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &CTallowickDlg::UpdatePreview);
}

void CTallowickDlg::OnInitDialog() {
    LayoutList(true);
    setWindowIcon(m_hIcon);
    m_listResults->DefineColumns(kResultColumns);
    m_listResults->AppendScoreColumn(tr("Score"), DialogUnits(font()).ToPixels(40, 0).width());
    m_listResults->RestoreColumnWidths();
    const QSettings settings;
    m_listResults->Model().SetDoubtfulBelow(
        settings.value(kDoubtfulBelowKey, tallowick::kDefaultDoubtfulBelow).toDouble());
    UpdateCounts();
    m_strDestFolder.clear();
    m_btnGo->setEnabled(false);
}

void CTallowickDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (m_bLayoutRecorded) {
        LayoutList(false);
    }
}

void CTallowickDlg::LayoutList(bool record) {
    const QRect client = rect();
    const int checkBottom = m_checkIgnoreBrackets->geometry().bottom() + 1;
    if (record) {
        const QRect list = m_listResults->geometry();
        m_nListLeftMargin = list.left();
        m_nListTopGap = list.top() - checkBottom;
        m_nListRightMargin = client.width() - (list.left() + list.width());
        m_nListBottomMargin = client.height() - (list.top() + list.height());
        m_bLayoutRecorded = true;
    } else {
        // A client area smaller than the margins (a minimised window) gives an empty list.
        const int top = checkBottom + m_nListTopGap;
        const int width = std::max(0, client.width() - m_nListRightMargin - m_nListLeftMargin);
        const int height = std::max(0, client.height() - m_nListBottomMargin - top);
        m_listResults->setGeometry(m_nListLeftMargin, top, width, height);
    }
    const QRect option = m_checkIgnoreBrackets->geometry();
    const int countsLeft = option.right() + 1 + option.height();
    const int countsRight = client.width() - m_nListRightMargin;
    m_countsLine->setGeometry(countsLeft, option.top(), std::max(0, countsRight - countsLeft),
                              option.height());
    update();
}

// The commands behind the buttons and the list.

void CTallowickDlg::OnBrowseSource() {
    if (BrowseForFolder(m_strSourceFolder, tr("Folder of files to rename..."), *m_folderPicker,
                        this) != 1) {
        return;
    }
    m_strSourceFolder += '/';
    tallowick::RelistFolder(m_sourceListing, m_strSourceFolder,
                            tallowick::EntryDetail::NamesAndTypes);
    ClearRows();
    ReportListingProblems(m_sourceListing.m_strFolder, m_sourceListing.m_problems);
}

void CTallowickDlg::OnBrowseRom() {
    if (BrowseForFolder(m_strRomFolder, tr("Folder of files to get filenames from..."),
                        *m_folderPicker, this) != 1) {
        return;
    }
    m_strRomFolder += '/';
    AppendLookupOfRomFolder();
}

void CTallowickDlg::AppendLookupOfRomFolder() {
    auto lookups = LookUpFoldersWithProgress({m_strRomFolder}, LookupStop::KeepRowsFound);
    if (!lookups) {
        return; // told already; the list and what it protects stay as they were
    }
    const tallowick::FolderLookup& lookup = lookups->front();
    m_nRowCount = static_cast<int>(lookup.rows.size());
    // The new rows go below those of earlier passes.
    m_romFolders.push_back(m_strRomFolder);
    AppendRows(lookup.rows);
    m_listedSourcePaths = lookup.sourcePaths;
    m_listedRomPaths.insert(m_listedRomPaths.end(), lookup.romPaths.begin(), lookup.romPaths.end());
    ReportListingProblems(m_strRomFolder, lookup.romProblems);
    ReportStoppedLookup(lookup);
}

void CTallowickDlg::ReportStoppedLookup(const tallowick::FolderLookup& lookup) {
    // Every ROM file listed gets a row unless the user stopped the pass.
    if (lookup.rows.size() >= lookup.romPaths.size()) {
        return;
    }
    const QLocale locale;
    QMessageBox box(QMessageBox::Information, windowTitle(),
                    tr("The lookup stopped after %1 of %2 ROM files.")
                        .arg(locale.toString(static_cast<qulonglong>(lookup.rows.size())),
                             locale.toString(static_cast<qulonglong>(lookup.romPaths.size()))),
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("lookupStopped"));
    box.setInformativeText(tr("The list holds the rows of the files it got to."));
    box.exec();
}

void CTallowickDlg::OnBrowseDest() {
    if (BrowseForFolder(m_strDestFolder, tr("Destination folder for renamed files..."),
                        *m_folderPicker, this) != 1) {
        return;
    }
    m_strDestFolder += '/';
    m_btnGo->setEnabled(true);
}

void CTallowickDlg::OnGo() {
    if (!ConfirmNewNames()) {
        return;
    }
    // Every row that the list holds, as it shows them. The last pass's row count would leave
    // out rows, or take rows of an earlier pass instead, once a second ROM pick has appended.
    CopyRowsAndReport(m_listResults->AllResultRows());
}

bool CTallowickDlg::ConfirmNewNames() {
    const ListCounts counts = m_listResults->Model().Counts();
    if (counts.rowsWithNewNameUsedTwice == 0 && counts.unusableNewNames == 0) {
        return true;
    }
    QStringList told;
    if (counts.rowsWithNewNameUsedTwice > 0) {
        told << tr("%1 rows share their New Name with another row: of each such name, the copy "
                   "made last replaces the others.")
                    .arg(QLocale().toString(counts.rowsWithNewNameUsedTwice));
    }
    if (counts.unusableNewNames == 1) {
        told << tr("1 row has a New Name that cannot be a file name: it is not copied.");
    } else if (counts.unusableNewNames > 1) {
        told << tr("%1 rows have a New Name that cannot be a file name: they are not copied.")
                    .arg(QLocale().toString(counts.unusableNewNames));
    }
    QMessageBox box(QMessageBox::Warning, windowTitle(), told.join(QLatin1Char('\n')),
                    QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("newNamesWarning"));
    QPushButton* copy = box.addButton(tr("Copy Anyway"), QMessageBox::AcceptRole);
    QPushButton* show = box.addButton(tr("Show Them"), QMessageBox::RejectRole);
    box.setDefaultButton(copy);
    box.setEscapeButton(show);
    box.exec();
    if (box.clickedButton() == copy) {
        return true;
    }
    ShowRows(counts.rowsWithNewNameUsedTwice > 0 ? RowsShown::NewNameUsedTwice
                                                 : RowsShown::UnusableNewName);
    return false;
}

void CTallowickDlg::RenameSelectedRows() {
    std::vector<ResultRow> rows;
    for (const int row : m_listResults->SelectedRows()) {
        rows.push_back(m_listResults->ResultRowAt(row));
    }
    CopyRowsAndReport(rows);
}

void CTallowickDlg::CopyRowsAndReport(const std::vector<ResultRow>& rows) {
    if (m_strDestFolder.empty()) {
        return; // "Go!" and "Rename" are off until then; an empty folder would name the root
    }
    // The files the rows were made from are only read, also when the destination is their
    // folder.
    const tallowick::CopyOptions options{.sourceFiles = m_listedSourcePaths,
                                         .romFiles = m_listedRomPaths};
    tallowick::CopySummary summary;
    const bool ran = RunJob(
        rows.size(), tr("Copying files..."), tr("The copy stopped: %1"), [&](JobState& state) {
            const tallowick::CopyControl control{
                [&](const tallowick::RowCopyReport& report) { ReportDone(state, report.rowsDone); },
                &state.cancelRequested};
            summary = tallowick::CopyRows(tallowick::CopyRowsOf(rows), m_strSourceFolder,
                                          m_strDestFolder, options, control);
        });
    if (ran) {
        CCopySummaryDlg(summary, rows.size(), this).exec();
    }
}

void CTallowickDlg::OnIgnoreBracketsToggled() {
    if (m_romFolders.empty()) {
        // An empty list after a new source pick fills again; before any ROM pick, the next
        // pick reads the option.
        if (!m_strRomFolder.empty()) {
            AppendLookupOfRomFolder();
        }
        return;
    }
    ReproposeRows();
}

void CTallowickDlg::ReproposeRows() {
    const auto lookups = LookUpFoldersWithProgress(m_romFolders, LookupStop::DropAll);
    // Half the rows found one way and half the other would be no use: when the pass was
    // stopped, or a folder could not be listed, all rows stay as they were, and so does the
    // option that found them.
    if (!lookups || !ReportFoldersNotListed(*lookups)) {
        const QSignalBlocker quiet(m_checkIgnoreBrackets);
        m_checkIgnoreBrackets->toggle();
        return;
    }
    // Each row of the list is found again by its ROM folder and name, so that rows keep their
    // places, their choices and edits, and deleted rows stay deleted.
    QHash<std::pair<int, QByteArray>, const ResultRow*> found;
    m_listedRomPaths.clear();
    for (std::size_t folder = 0; folder < lookups->size(); ++folder) {
        const tallowick::FolderLookup& lookup = (*lookups)[folder];
        for (const ResultRow& row : lookup.rows) {
            found.insert({static_cast<int>(folder), QByteArray::fromStdString(row.romName)}, &row);
        }
        m_listedRomPaths.insert(m_listedRomPaths.end(), lookup.romPaths.begin(),
                                lookup.romPaths.end());
    }
    m_listedSourcePaths = lookups->back().sourcePaths;

    const SortListModel& model = m_listResults->Model();
    std::vector<int> indexes;
    std::vector<ResultRow> proposals;
    for (int row = 0; row < model.rowCount(); ++row) {
        const RowRecord& record = *model.Record(row);
        const ResultRow* proposal =
            found.value({record.romFolder, record.Cell(kColumnRomName).bytes}, nullptr);
        if (proposal != nullptr) { // else the ROM file is gone since: the row stays as it was
            indexes.push_back(row);
            proposals.push_back(*proposal);
        }
    }
    m_listResults->Model().Repropose(indexes, proposals);
    m_nRowCount = static_cast<int>(proposals.size());
    UpdateCounts();
}

bool CTallowickDlg::ReportFoldersNotListed(const std::vector<tallowick::FolderLookup>& lookups) {
    for (std::size_t folder = 0; folder < lookups.size(); ++folder) {
        const tallowick::FolderLookup& lookup = lookups[folder];
        if (tallowick::AnyFolderNotListed(lookup.sourceProblems)) {
            ReportListingProblems(m_strSourceFolder, lookup.sourceProblems);
            return false;
        }
        if (tallowick::AnyFolderNotListed(lookup.romProblems)) {
            ReportListingProblems(m_romFolders[folder], lookup.romProblems);
            return false;
        }
    }
    return true;
}

std::optional<std::vector<tallowick::FolderLookup>>
CTallowickDlg::LookUpFoldersWithProgress(const std::vector<std::string>& romFolders,
                                         LookupStop stop) {
    const bool ignoreBrackets = m_checkIgnoreBrackets->isChecked();
    std::vector<tallowick::FolderLookup> lookups;
    bool stopped = false;
    // The folders are listed on the worker too: a large folder takes a moment.
    const bool ran = RunJob(
        0, tr("Looking for names, hang on..."), tr("The lookup stopped: %1"), [&](JobState& state) {
            const tallowick::LookupControl control{
                .onProgress = [&](std::size_t done) { ReportDone(state, done); },
                .cancelRequested = &state.cancelRequested,
                .onStart =
                    [&](std::size_t total) {
                        // Each ROM folder is counted from its start.
                        state.done = 0;
                        state.total = total;
                    }};
            for (const std::string& romFolder : romFolders) {
                lookups.push_back(tallowick::LookUpFolders(m_strSourceFolder, romFolder,
                                                           ignoreBrackets, control,
                                                           {.candidates = kCandidatesKept}));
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

void CTallowickDlg::AppendRows(const std::vector<ResultRow>& rows) {
    const int romFolder = static_cast<int>(m_romFolders.size()) - 1;
    for (const ResultRow& row : rows) {
        m_listResults->AppendResultRow(row, romFolder);
    }
}

void CTallowickDlg::ClearRows() {
    m_listResults->DeleteAllRows();
    m_listedSourcePaths.clear();
    m_listedRomPaths.clear();
    m_romFolders.clear();
}

// The time a job runs under its progress window: the commands that start jobs are off, and
// come back on when it ends however it ends, with the focus where the user left it.
class CTallowickDlg::JobScope {
public:
    JobScope(CTallowickDlg& dialog, CProgressDlg& progress)
        : m_dialog(dialog), m_progress(progress), m_focused(dialog.focusWidget()) {
        m_dialog.m_progressRunning = &progress;
        // Turning the focused button off moves the focus on; it comes back afterwards, so that
        // the keyboard goes on from the button the user pressed.
        m_dialog.SetJobCommandsEnabled(false);
    }
    ~JobScope() {
        m_dialog.SetJobCommandsEnabled(true);
        m_dialog.m_progressRunning = nullptr;
        m_progress.hide();
        m_dialog.activateWindow(); // the progress window took it when it came to the front
        if (m_focused) {
            m_focused->setFocus();
        }
    }
    JobScope(const JobScope&) = delete;
    JobScope& operator=(const JobScope&) = delete;

private:
    CTallowickDlg& m_dialog;
    CProgressDlg& m_progress;
    QPointer<QWidget> m_focused;
};

bool CTallowickDlg::RunJob(std::size_t itemCount, const QString& status, const QString& failure,
                           const std::function<void(JobState&)>& work) {
    std::optional<QString> error;
    {
        CProgressDlg progress(this);
        progress.Open(true, static_cast<int>(std::min<std::size_t>(itemCount, INT_MAX)), status,
                      {});
        const JobScope scope(*this, progress);
        try {
            RunWithProgress(progress, work);
        } catch (const std::bad_alloc&) {
            error = tr("there is not enough memory.");
        } catch (const std::exception& exception) {
            error = QString::fromLocal8Bit(exception.what());
        }
    }
    if (error) {
        QMessageBox box(QMessageBox::Critical, windowTitle(), failure.arg(*error), QMessageBox::Ok,
                        this);
        box.setObjectName(QStringLiteral("jobFailure"));
        box.exec();
        return false;
    }
    return true;
}

void CTallowickDlg::SetJobCommandsEnabled(bool enabled) {
    const std::initializer_list<QWidget*> jobStarters = {m_btnBrowseSource, m_btnBrowseRom,
                                                         m_btnBrowseDest, m_checkIgnoreBrackets};
    for (QWidget* control : jobStarters) {
        control->setEnabled(enabled);
    }
    m_btnGo->setEnabled(enabled && !m_strDestFolder.empty());
}

void CTallowickDlg::ReportListingProblems(const std::string& folder,
                                          const std::vector<tallowick::ListingProblem>& problems) {
    constexpr qsizetype kLinesShown = 10;
    if (problems.empty()) {
        return;
    }
    QStringList lines;
    for (const tallowick::ListingProblem& problem : problems) {
        // The headline names the folder; a file is named by its name alone.
        const bool isFile = problem.kind == tallowick::ListingProblem::Kind::EntryNotExamined;
        lines << ShownText(std::string(isFile ? tallowick::FileNameOf(problem.path)
                                              : std::string_view(problem.path))) +
                     QStringLiteral(": ") + QString::fromStdString(problem.Reason());
    }
    QMessageBox box(QMessageBox::Warning, windowTitle(), ListingProblemHeadline(folder, problems),
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("listingProblems"));
    QStringList shown = lines.mid(0, kLinesShown);
    if (lines.size() > kLinesShown) {
        shown << tr("… and %1 more (see the details).").arg(lines.size() - kLinesShown);
        box.setDetailedText(lines.join(QLatin1Char('\n')));
    }
    box.setInformativeText(shown.join(QLatin1Char('\n')));
    box.exec();
}

void CTallowickDlg::ReportDone(JobState& state, std::size_t done) const {
    state.done = done;
    if (m_workObserver) {
        m_workObserver(done);
    }
}

void CTallowickDlg::SetWorkObserver(std::function<void(std::size_t)> observer) {
    m_workObserver = std::move(observer);
}

void CTallowickDlg::reject() {
    if (m_progressRunning) {
        m_progressRunning->reject();
        return;
    }
    QDialog::reject();
}

// The row commands. None runs while a job does: they would start a second job or change the
// rows under it.

void CTallowickDlg::OnListRightClick(const QPoint& position) {
    if (IsJobRunning()) {
        return;
    }
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("rowMenu"));
    // What each of the menu's own actions does; the window-wide ones do it themselves.
    std::map<const QAction*, std::function<void()>> commands;
    const std::vector<int> selected = m_listResults->SelectedRows();
    if (!selected.empty()) {
        QAction* rename = menu.addAction(tr("Rename"));
        rename->setEnabled(!m_strDestFolder.empty());
        commands[rename] = [this] { RenameSelectedRows(); };
        commands[menu.addAction(tr("Modify"))] = [this] { EditSelectedNames(); };
        commands[menu.addAction(tr("Delete"))] = [this] { DeleteSelectedRows(); };
        menu.addSeparator();
        AddChooseMatchMenu(menu, selected, commands);
    }
    menu.addAction(m_actPreview);
    AddListCommands(menu);

    const QAction* chosen = menu.exec(m_listResults->viewport()->mapToGlobal(position));
    if (const auto command = commands.find(chosen); command != commands.end()) {
        command->second();
    }
}

void CTallowickDlg::AddChooseMatchMenu(QMenu& menu, const std::vector<int>& rows,
                                       std::map<const QAction*, std::function<void()>>& commands) {
    QMenu* choose = menu.addMenu(tr("Choose Match"));
    choose->setObjectName(QStringLiteral("chooseMatchMenu"));
    if (rows.size() == 1) {
        AddCandidateActions(*choose, rows.front(), commands);
    }
    commands[choose->addAction(tr("No Match"))] = [this, rows] {
        std::vector<MatchChoice> choices;
        for (const int row : rows) {
            choices.push_back({row, {}, 0.0F});
        }
        m_listResults->Model().ChooseMatches(choices);
    };
    QAction* other = choose->addAction(tr("Other File..."));
    other->setEnabled(!m_strSourceFolder.empty());
    commands[other] = [this, rows] { ChooseOtherFile(rows); };
}

void CTallowickDlg::AddCandidateActions(QMenu& menu, int row,
                                        std::map<const QAction*, std::function<void()>>& commands) {
    const SortListModel& model = m_listResults->Model();
    const RowRecord* record = model.Record(row);
    if (record == nullptr) {
        return;
    }
    const QByteArray& current = record->Cell(kColumnClosestMatch).bytes;
    const auto addChoice = [&](const QByteArray& fileName, float score) {
        // The score goes where a menu puts a shortcut: right-aligned, in a column of its own.
        QAction* action =
            menu.addAction(BandSwatch(tallowick::BandOf(true, score, model.DoubtfulBelow())),
                           // A tab would start the score's column early; an ampersand, a shortcut.
                           QString::fromUtf8(fileName)
                                   .replace(QLatin1Char('&'), QStringLiteral("&&"))
                                   .replace(QLatin1Char('\t'), QLatin1Char(' ')) +
                               QLatin1Char('\t') + ScoreString(score));
        action->setCheckable(true);
        action->setChecked(fileName == current);
        if (action->isChecked()) {
            // Next to a swatch, a style may show the check only faintly.
            QFont bold = action->font();
            bold.setBold(true);
            action->setFont(bold);
        }
        commands[action] = [this, row, fileName, score] {
            const MatchChoice choice{row, fileName, score};
            m_listResults->Model().ChooseMatches({&choice, 1});
        };
    };
    // A match chosen from elsewhere is among the choices too, so that it shows as the current.
    if (record->HasMatch() && record->MatchRank() == 0) {
        addChoice(current, record->score);
    }
    for (const tallowick::Candidate& candidate : record->candidates) {
        addChoice(QByteArray::fromStdString(candidate.fileName), candidate.score);
    }
    if (!menu.isEmpty()) {
        menu.addSeparator();
    }
}

void CTallowickDlg::ChooseOtherFile(const std::vector<int>& rows) {
    const std::optional<QString> picked = m_folderPicker->PickFile(
        tr("Choose Match"), QFile::decodeName(QByteArray::fromStdString(m_strSourceFolder)), this);
    if (!picked || picked->isEmpty()) {
        return;
    }
    const QByteArray path = QFile::encodeName(*picked);
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = path.left(slash + 1);
    const QByteArray fileName = path.mid(slash + 1);
    // "Go!" copies a match from the folder of files to rename, and from nowhere else.
    if (!IsSameFolder(folder.toStdString(), m_strSourceFolder)) {
        QMessageBox box(QMessageBox::Warning, windowTitle(),
                        tr("%1 is not in the folder of files to rename, %2.")
                            .arg(QString::fromUtf8(path), ShownText(m_strSourceFolder)),
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("otherFileRefused"));
        box.exec();
        return;
    }
    const SortListModel& model = m_listResults->Model();
    std::vector<MatchChoice> choices;
    for (const int row : rows) {
        if (const RowRecord* record = model.Record(row)) {
            choices.push_back({row, fileName, ScoreOfChoice(*record, fileName)});
        }
    }
    // The file was not listed when the rows were made; a copy must not replace it either.
    m_listedSourcePaths.push_back(m_strSourceFolder + fileName.toStdString());
    m_listResults->Model().ChooseMatches(choices);
}

void CTallowickDlg::AddListCommands(QMenu& menu) {
    QMenu* show = menu.addMenu(tr("Show"));
    show->setObjectName(QStringLiteral("showMenu"));
    show->addActions(m_showGroup->actions());
    show->addSeparator();
    show->addAction(m_actDoubtfulThreshold);
    menu.addAction(m_actClearDoubtful);
    menu.addSeparator();
    menu.addAction(m_actSaveList);
}

void CTallowickDlg::SaveListAs() {
    if (IsJobRunning()) {
        return;
    }
    // Beside the copies, where the user looks for what the program made.
    const std::string folder =
        !m_strDestFolder.empty() ? m_strDestFolder : QDir::homePath().toStdString() + '/';
    const std::optional<QString> path = m_folderPicker->PickSaveFile(
        tr("Save List As"), QFile::decodeName(QByteArray::fromStdString(folder)) + tr("list.tsv"),
        ListFileFilters(), this);
    if (!path || path->isEmpty()) {
        return;
    }
    // All rows, in the order shown, as "Go!" would copy them.
    if (const std::optional<QString> error =
            SaveListFile(*path, m_listResults->AllResultRows(), kCandidatesKept)) {
        QMessageBox box(QMessageBox::Critical, windowTitle(),
                        tr("The list could not be saved to %1: %2.").arg(*path, *error),
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("saveListFailed"));
        box.exec();
    }
}

void CTallowickDlg::OnListKeyDown(int key) {
    if (key == Qt::Key_Delete && !IsJobRunning()) {
        DeleteSelectedRows();
    }
}

void CTallowickDlg::OnListDoubleClick() {
    if (!IsJobRunning()) {
        EditSelectedNames();
    }
}

void CTallowickDlg::DeleteSelectedRows() {
    const std::vector<int> selected = m_listResults->SelectedRows();
    // Every selected row goes, in one change of the list: the selection need not follow it.
    m_listResults->clearSelection();
    m_listResults->DeleteRows(selected);
    // Where the last selected row stood once the rows above it were gone: the row after it.
    const int mark = selected.empty() ? 0 : selected.back() - static_cast<int>(selected.size() - 1);
    m_listResults->SetSelectionMark(mark);
}

void CTallowickDlg::ShowRows(RowsShown rows) {
    m_rowsShown = rows;
    const SortListModel& model = m_listResults->Model();
    struct Filter {
        QAction* action;
        CSortListCtrl::RowFilter shows; ///< empty: every row
    };
    const std::map<RowsShown, Filter> filters = {
        {RowsShown::All, {m_actShowAll, {}}},
        {RowsShown::Doubtful,
         {m_actShowDoubtful,
          [&model](const RowRecord& row) {
              return model.Band(row) == tallowick::MatchBand::Doubtful;
          }}},
        {RowsShown::WithoutMatch,
         {m_actShowWithoutMatch, [](const RowRecord& row) { return !row.HasMatch(); }}},
        {RowsShown::NewNameUsedTwice,
         {m_actShowUsedTwice,
          [&model](const RowRecord& row) { return model.IsNewNameUsedTwice(row); }}},
        {RowsShown::UnusableNewName,
         {m_actShowUnusable,
          [&model](const RowRecord& row) { return model.IsNewNameUnusable(row); }}},
    };
    const Filter& filter = filters.at(rows);
    m_listResults->SetRowFilter(filter.shows);
    filter.action->setChecked(true);
}

void CTallowickDlg::ClearDoubtfulMatches() {
    if (IsJobRunning()) {
        return;
    }
    const SortListModel& model = m_listResults->Model();
    std::vector<MatchChoice> noMatch;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.Band(*model.Record(row)) == tallowick::MatchBand::Doubtful) {
            noMatch.push_back({row, {}, 0.0F});
        }
    }
    if (noMatch.empty()) {
        QMessageBox box(QMessageBox::Information, windowTitle(),
                        tr("No proposed match scores below %1.").arg(model.DoubtfulBelow()),
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("clearDoubtful"));
        box.exec();
        return;
    }
    const QString question = noMatch.size() == 1
                                 ? tr("1 doubtful match scores below %1.")
                                 : tr("%1 doubtful matches score below %2.").arg(noMatch.size());
    QMessageBox box(QMessageBox::Question, windowTitle(), question.arg(model.DoubtfulBelow()),
                    QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("clearDoubtful"));
    box.setInformativeText(
        tr("Their rows are left without a match, and \"Go!\" copies nothing for them."));
    QPushButton* clear = box.addButton(tr("Clear Them"), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(clear);
    box.exec();
    if (box.clickedButton() == clear) {
        m_listResults->Model().ChooseMatches(noMatch);
    }
}

void CTallowickDlg::AskDoubtfulThreshold() {
    SortListModel& model = m_listResults->Model();
    bool ok = false;
    const double score = QInputDialog::getDouble(
        this, tr("Doubtful Matches"), tr("Matches that score below this are doubtful:"),
        model.DoubtfulBelow(), 0.0, 2.0, 2, &ok, Qt::WindowFlags(), 0.05);
    if (!ok) {
        return;
    }
    model.SetDoubtfulBelow(score);
    QSettings settings;
    settings.setValue(kDoubtfulBelowKey, score);
}

void CTallowickDlg::ScheduleRowsShown() {
    // A pass appends its rows one by one: count once they are all there.
    if (!m_bRowsShownScheduled) {
        m_bRowsShownScheduled = true;
        QTimer::singleShot(0, this, [this] {
            m_bRowsShownScheduled = false;
            // Whether a New Name is used twice depends on the other rows: a change to one row
            // may show or hide another.
            if (m_rowsShown == RowsShown::NewNameUsedTwice) {
                ShowRows(m_rowsShown);
            }
            UpdateCounts();
            UpdatePreview();
        });
    }
}

void CTallowickDlg::UpdateCounts() {
    const SortListModel& model = m_listResults->Model();
    m_countsLine->SetCounts(model.Counts(), model.DoubtfulBelow());
}

void CTallowickDlg::ShowPreview(bool shown) {
    if (!shown) {
        if (m_preview != nullptr) {
            m_preview->hide();
        }
        return;
    }
    if (m_preview == nullptr) {
        m_preview = new CPreviewWnd(this);
        m_preview->setObjectName(QStringLiteral("preview"));
        connect(m_preview, &CPreviewWnd::candidateChosen, this,
                &CTallowickDlg::ChooseForCurrentRow);
        connect(m_preview, &CPreviewWnd::hidden, this, [this] { m_actPreview->setChecked(false); });
        PlaceBeside(*m_preview);
    }
    m_preview->show();
    UpdatePreview();
}

void CTallowickDlg::PlaceBeside(QWidget& window) const {
    constexpr int kGap = 8;
    const QRect main = frameGeometry();
    const QScreen* screen = this->screen();
    if (screen == nullptr) {
        return;
    }
    const QRect available = screen->availableGeometry();
    const QSize size = window.frameGeometry().size();
    // Right of the main window, else left of it, else as far right as the screen goes: over
    // the main window's right edge rather than off the screen.
    int x = main.right() + 1 + kGap;
    if (x + size.width() > available.right() + 1) {
        x = main.left() - kGap - size.width();
        if (x < available.left()) {
            x = std::max(available.left(), available.right() + 1 - size.width());
        }
    }
    const int y = std::clamp(main.top(), available.top(),
                             std::max(available.top(), available.bottom() + 1 - size.height()));
    window.move(x, y);
}

void CTallowickDlg::UpdatePreview() {
    if (m_preview == nullptr || !m_preview->isVisible()) {
        return;
    }
    const int current = m_listResults->currentIndex().row();
    m_preview->ShowRow(m_strSourceFolder, m_listResults->Record(current));
    // The rows the user most likely goes to next: the one shown below, then the one above.
    const auto shownNeighbour = [this, current](int step) -> const RowRecord* {
        for (int row = current + step; row >= 0 && row < m_listResults->RowCount(); row += step) {
            if (m_listResults->IsRowShown(row)) {
                return m_listResults->Record(row);
            }
        }
        return nullptr;
    };
    const std::array neighbours = {shownNeighbour(+1), shownNeighbour(-1)};
    m_preview->Prefetch(neighbours);
}

void CTallowickDlg::ChooseForCurrentRow(const QByteArray& fileName) {
    const int row = m_listResults->currentIndex().row();
    const RowRecord* record = m_listResults->Record(row);
    if (record == nullptr || IsJobRunning()) {
        return;
    }
    const MatchChoice choice{row, fileName, ScoreOfChoice(*record, fileName)};
    m_listResults->Model().ChooseMatches({&choice, 1});
}

float CTallowickDlg::ScoreOfChoice(const RowRecord& record, const QByteArray& fileName) const {
    const auto candidate = std::ranges::find_if(record.candidates, [&](const auto& listed) {
        return BytesView(fileName) == listed.fileName;
    });
    if (candidate != record.candidates.end()) {
        return candidate->score;
    }
    return tallowick::ScoreOf(BytesView(record.Cell(kColumnRomName).bytes), BytesView(fileName),
                              m_checkIgnoreBrackets->isChecked());
}

void CTallowickDlg::EditSelectedNames() {
    const SortListModel& model = m_listResults->Model();
    const std::vector<int> rows = m_listResults->SelectedRows();
    CNewFilenameDlg dialog(this);
    for (std::size_t place = 0; place < rows.size(); ++place) {
        const int row = rows[place];
        const RowRecord& record = *model.Record(row);
        const QByteArray ownName = record.Cell(kColumnNewName).bytes;
        const bool copied = record.HasMatch();
        dialog.SetRow(record.Cell(kColumnRomName).bytes, static_cast<int>(place) + 1,
                      static_cast<int>(rows.size()), copied,
                      [&model, ownName, copied](const QByteArray& name) {
                          // The row itself counts among the rows copying to its own name.
                          const bool own = copied && name == ownName;
                          return model.RowsCopyingTo(name) > (own ? 1 : 0);
                      });
        dialog.m_strName = ownName;
        const int result = dialog.exec(); // after Esc m_strName still holds the row's name
        if (result == CNewFilenameDlg::kSkipTheRest) {
            return;
        }
        m_listResults->SetCellText(row, kColumnNewName, BytesView(dialog.m_strName));
    }
}
