// SPDX-License-Identifier: MIT
#include "ui/tallowick_dlg.h"

#include "copy/copy_rows.h"
#include "matching/folder_lookup.h"
#include "matching/name_parts.h"
#include "ui/app_icon.h"
#include "ui/background_job.h"
#include "ui/copy_summary_dlg.h"
#include "ui/dialog_units.h"
#include "ui/folder_picker.h"
#include "ui/new_filename_dlg.h"
#include "ui/progress_dlg.h"
#include "ui/sort_list_ctrl.h"
#include "ui/sort_list_model.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <new>
#include <optional>

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>

using tallowick::ResultRow;

namespace {

constexpr std::string_view kResultColumns = "ROM Name,240; Closest Match,240;  New Name,240;";

std::string_view BytesView(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

/// A name or path for a message; bytes that are not UTF-8 show as replacement characters.
QString ShownText(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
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
}

void CTallowickDlg::OnInitDialog() {
    LayoutList(true);
    setWindowIcon(m_hIcon);
    m_listResults->DefineColumns(kResultColumns);
    m_listResults->AppendScoreColumn(tr("Score"), DialogUnits(font()).ToPixels(40, 0).width());
    m_listResults->RestoreColumnWidths();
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
    m_listResults->DeleteAllRows();
    m_listedSourcePaths.clear();
    m_listedRomPaths.clear();
    ReportListingProblems(m_sourceListing.m_strFolder, m_sourceListing.m_problems);
}

void CTallowickDlg::OnBrowseRom() {
    if (BrowseForFolder(m_strRomFolder, tr("Folder of files to get filenames from..."),
                        *m_folderPicker, this) != 1) {
        return;
    }
    m_strRomFolder += '/';
    const auto lookup = LookUpFoldersWithProgress();
    if (!lookup) {
        return; // told already; the list and what it protects stay as they were
    }
    // The new rows go below those of earlier passes.
    AppendRows(lookup->rows);
    m_listedSourcePaths = lookup->sourcePaths;
    m_listedRomPaths.insert(m_listedRomPaths.end(), lookup->romPaths.begin(),
                            lookup->romPaths.end());
    ReportListingProblems(m_strRomFolder, lookup->romProblems);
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
    // Every row that the list holds, as it shows them. The last pass's row count would leave
    // out rows, or take rows of an earlier pass instead, once a second ROM pick has appended.
    std::vector<ResultRow> rows;
    rows.reserve(m_listResults->RowCount());
    for (int row = 0; row < m_listResults->RowCount(); ++row) {
        rows.push_back(m_listResults->ResultRowAt(row));
    }
    CopyRowsAndReport(rows);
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
            summary =
                tallowick::CopyRows(rows, m_strSourceFolder, m_strDestFolder, options, control);
        });
    if (ran) {
        CCopySummaryDlg(summary, rows.size(), this).exec();
    }
}

void CTallowickDlg::OnIgnoreBracketsToggled() {
    if (m_strRomFolder.empty()) {
        return; // the next ROM pick reads the option
    }
    // Rows found with the other setting would sit among the new ones with no telling them
    // apart, so the new pass replaces every row of the list.
    const auto lookup = LookUpFoldersWithProgress();
    if (!lookup) {
        return;
    }
    m_listResults->DeleteAllRows();
    AppendRows(lookup->rows);
    m_listedSourcePaths = lookup->sourcePaths;
    m_listedRomPaths = lookup->romPaths;
}

std::optional<tallowick::FolderLookup> CTallowickDlg::LookUpFoldersWithProgress() {
    const bool ignoreBrackets = m_checkIgnoreBrackets->isChecked();
    tallowick::FolderLookup lookup;
    // The folders are listed on the worker too: a large folder takes a moment.
    const bool ran = RunJob(
        0, tr("Looking for names, hang on..."), tr("The lookup stopped: %1"), [&](JobState& state) {
            const tallowick::LookupControl control{
                .onProgress = [&](std::size_t done) { ReportDone(state, done); },
                .cancelRequested = &state.cancelRequested,
                .onStart = [&](std::size_t total) { state.total = total; }};
            lookup = tallowick::LookUpFolders(m_strSourceFolder, m_strRomFolder, ignoreBrackets,
                                              control);
        });
    if (!ran) {
        return std::nullopt;
    }
    m_nRowCount = static_cast<int>(lookup.rows.size());
    return lookup;
}

void CTallowickDlg::AppendRows(const std::vector<ResultRow>& rows) {
    for (const ResultRow& row : rows) {
        m_listResults->AppendResultRow(row);
    }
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
    if (IsJobRunning() || m_listResults->SelectedRows().empty()) {
        return;
    }
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("rowMenu"));
    QAction* rename = menu.addAction(tr("Rename"));
    const QAction* modify = menu.addAction(tr("Modify"));
    const QAction* remove = menu.addAction(tr("Delete"));
    rename->setEnabled(!m_strDestFolder.empty());

    const QAction* chosen = menu.exec(m_listResults->viewport()->mapToGlobal(position));
    if (chosen == rename) {
        RenameSelectedRows();
    } else if (chosen == remove) {
        DeleteSelectedRows();
    } else if (chosen == modify) {
        EditSelectedNames();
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

void CTallowickDlg::EditSelectedNames() {
    CNewFilenameDlg dialog(this);
    for (const int row : m_listResults->SelectedRows()) {
        dialog.m_strName = m_listResults->CellBytes(row, kColumnNewName);
        dialog.exec(); // after Esc m_strName still holds the row's name
        m_listResults->SetCellText(row, kColumnNewName, BytesView(dialog.m_strName));
    }
}
