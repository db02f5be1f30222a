// SPDX-License-Identifier: MIT
// Save List As, Open List and the question before closing; see list_file_actions.h.
#include "ui/commands/list_file_actions.h"

#include "collection/collection_rows.h"
#include "layouts/layout.h"
#include "rows/name_parts.h"
#include "ui/base/byte_names.h"
#include "ui/base/count_text.h"
#include "ui/base/message_box.h"
#include "ui/base/window_action.h"
#include "ui/commands/list_edits.h"
#include "ui/commands/replace_list_rows.h"
#include "ui/commands/window_context.h"
#include "ui/dialogs/folder_picker.h"
#include "ui/jobs/job_runner.h"
#include "ui/list/list_file.h"
#include "ui/list/result_list_model.h"
#include "ui/session/folder_path.h"
#include "ui/session/session.h"
#include "ui/settings/stored_settings.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace {

/// The ranked candidates a saved list holds per row: as many as the lookup keeps.
constexpr std::size_t kCandidatesSaved = 9;

} // namespace

ListFileActions::ListFileActions(const WindowContext& context)
    : QObject(&context.window), m_window(context.window), m_session(context.session),
      m_jobs(context.jobs), m_model(context.model), m_edits(context.edits),
      m_picker(context.picker), m_context(context),
      // Spelt out: the standard keys of "Save As" are none on some desktops.
      m_saveListAction(AddWindowAction(context.window, tr("Save List As..."),
                                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S))),
      m_openListAction(
          AddWindowAction(context.window, tr("Open List..."), QKeySequence(Qt::CTRL | Qt::Key_O))) {
    connect(m_saveListAction, &QAction::triggered, this, &ListFileActions::SaveListAs);
    connect(m_openListAction, &QAction::triggered, this, &ListFileActions::OpenList);
}

bool ListFileActions::SaveListAs() {
    if (m_jobs.IsRunning()) {
        return false;
    }
    const std::optional<QString> path = m_picker.Picker().PickSaveFile(
        tr("Save List As"), ProposedListPath(), ListFileFilters(), &m_window);
    if (!path || path->isEmpty()) {
        return false;
    }
    // All rows, in the order shown, as "Go!" would copy them, with what was decided by hand
    // and the folders they were made from, so that the list can be opened again.
    const ResultListModel& model = m_model;
    std::vector<std::string> romFolders;
    romFolders.reserve(static_cast<std::size_t>(model.rowCount()));
    for (int row = 0; row < model.rowCount(); ++row) {
        // A row of a list opened from a file may have no ROM folder (-1).
        const auto romFolder = static_cast<std::size_t>(model.Row(row)->romFolder);
        romFolders.push_back(romFolder < m_session.RomFolders().size()
                                 ? m_session.RomFolders()[romFolder].Picked()
                                 : std::string());
    }
    const std::vector<tallowick::DecidedByHand> decided = m_model.DecidedByHandOfRows();
    const std::string sourceFolder = m_session.SourceFolder().Picked();
    const tallowick::ListExtras extras{decided, sourceFolder, romFolders};
    // A collection's rows keep their system and media type, by which an Open List after the
    // collection's job finds their pairs again.
    const tallowick::LayoutExtras collection{
        .targets = {},
        .layout = tallowick::LayoutName(m_session.CopyLayout().layout),
        .system = {},
        .media = {}};
    if (const std::optional<QString> error =
            SaveListFile(*path, m_model.ResultRows(), kCandidatesSaved, &extras,
                         m_session.CollectionPairs().empty() ? nullptr : &collection)) {
        ShowMessage(m_window, QMessageBox::Critical, QStringLiteral("saveListFailed"),
                    tr("The list could not be saved to %1: %2.").arg(*path, *error));
        return false;
    }
    m_edits.MarkSaved();
    stored_settings::StoreListFolder(*path);
    return true;
}

QString ListFileActions::ProposedListPath() const {
    // Where lists were kept last; else beside the folder of files to rename, which the list
    // names; the destination fills with pictures, and is taken only when nothing else is known.
    QString folder = stored_settings::ListFolder();
    if (folder.isEmpty() && !m_session.SourceFolder().IsEmpty()) {
        folder = QFileInfo(m_session.SourceFolder().Shown()).absolutePath();
    }
    if (folder.isEmpty()) {
        folder =
            !m_session.DestFolder().IsEmpty() ? m_session.DestFolder().Shown() : QDir::homePath();
    }
    // Named after the ROM folder, whose rows it holds.
    const QString romFolder = QFileInfo(m_session.RomFolder().Shown()).fileName();
    const QString name = romFolder.isEmpty() ? tr("list") : romFolder;
    return QDir(folder).filePath(name + QStringLiteral(".tsv"));
}

bool ListFileActions::MayClose() {
    if (!m_edits.HasUnsavedHandEdits()) {
        return true;
    }
    QMessageBox box(QMessageBox::Question, m_window.windowTitle(), tr("Save the review?"),
                    QMessageBox::NoButton, &m_window);
    box.setObjectName(QStringLiteral("saveReview"));
    box.setInformativeText(tr("The list holds choices and edits made by hand since it was last "
                              "saved. Closing without saving loses them."));
    // Each with a key of its own, with or without Alt; Esc cancels too.
    QPushButton* save = box.addButton(tr("&Save"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(tr("&Discard"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(tr("&Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save) {
        return SaveListAs();
    }
    return box.clickedButton() == discard;
}

void ListFileActions::OpenList() {
    if (m_jobs.IsRunning()) {
        return;
    }
    // Where a list would be saved: where lists were saved or opened last, if anywhere.
    const std::optional<QString> path = m_picker.Picker().PickFile(
        tr("Open List"), QFileInfo(ProposedListPath()).absolutePath(), &m_window);
    if (!path || path->isEmpty()) {
        return;
    }
    auto opened = OpenListFile(*path);
    const auto* list = std::get_if<tallowick::ListFile>(&opened);
    if (list == nullptr || (list->rows.empty() && !list->problems.empty())) {
        const QString why = list == nullptr
                                ? std::get<QString>(opened)
                                : tr("line %1: %2")
                                      .arg(list->problems.front().line)
                                      .arg(QString::fromStdString(list->problems.front().reason));
        ShowMessage(m_window, QMessageBox::Critical, QStringLiteral("openListFailed"),
                    tr("The list %1 could not be opened: %2.").arg(*path, why));
        return;
    }
    if (!MayClose()) {
        return;
    }
    // A collection's list whose pairs the window holds: each row's files lie in its pair's.
    const std::vector<tallowick::CollectionPair>& pairs = m_session.CollectionPairs();
    if (!pairs.empty() &&
        std::all_of(list->rows.begin(), list->rows.end(), [&](const tallowick::ListedRow& listed) {
            return tallowick::PairOfRow(pairs, listed.row).has_value();
        })) {
        ShowOpenedCollectionList(*list);
    } else {
        std::string sourceFolder = list->sourceFolder;
        if (sourceFolder.empty() || !QFileInfo(ShownPath(sourceFolder)).isDir()) {
            if (BrowseForFolder(sourceFolder, tr("Folder of files to rename..."), m_picker.Picker(),
                                &m_window) != 1) {
                return;
            }
        }
        ShowOpenedList(*list, FolderPath(std::move(sourceFolder)));
    }
    stored_settings::StoreListFolder(*path);
    ReportRefusedRows(*path, list->problems);
}

void ListFileActions::ShowOpenedList(const tallowick::ListFile& list, FolderPath sourceFolder) {
    // The ROM folders the rows name, each once, in the order they first come.
    std::vector<FolderPath> romFolders;
    std::map<std::string, int> folderNumbers;
    // A listing laid out for a front end names its one system and media type on every row: its
    // rows are those of one pair of folders, the source folder's, not a collection's.
    const bool ofOnePair =
        std::all_of(list.rows.begin(), list.rows.end(), [&](const tallowick::ListedRow& listed) {
            return listed.row.system == list.rows.front().row.system &&
                   listed.row.media == list.rows.front().row.media;
        });
    std::vector<ListRow> rows;
    rows.reserve(list.rows.size());
    for (const tallowick::ListedRow& listed : list.rows) {
        int folder = -1; // a ROM folder the list does not name
        if (!listed.romFolder.empty()) {
            const auto [found, added] =
                folderNumbers.try_emplace(listed.romFolder, static_cast<int>(romFolders.size()));
            if (added) {
                romFolders.emplace_back(listed.romFolder);
            }
            folder = found->second;
        }
        tallowick::ResultRow row = listed.row;
        if (ofOnePair) {
            row.system.clear();
            row.media.clear();
        }
        rows.push_back(MakeListRow(std::move(row), folder, listed.decided));
    }
    ReplaceListRows(m_context,
                    {.rows = std::move(rows),
                     .folders = RowsOfOneSource{std::move(sourceFolder), std::move(romFolders)}});
    emit listOpened();
}

void ListFileActions::ShowOpenedCollectionList(const tallowick::ListFile& list) {
    std::vector<tallowick::CollectionPair> pairs = m_session.CollectionPairs();
    std::vector<ListRow> rows;
    rows.reserve(list.rows.size());
    for (const tallowick::ListedRow& listed : list.rows) {
        const std::size_t pair = *tallowick::PairOfRow(pairs, listed.row);
        rows.push_back(MakeListRow(listed.row, static_cast<int>(pair), listed.decided));
    }
    ReplaceListRows(m_context,
                    {.rows = std::move(rows), .folders = RowsOfCollection{std::move(pairs)}});
    emit listOpened();
}

void ListFileActions::ReportRefusedRows(const QString& path,
                                        const std::vector<tallowick::PlanProblem>& problems) {
    if (problems.empty()) {
        return;
    }
    QStringList lines;
    for (const tallowick::PlanProblem& problem : problems) {
        lines << tr("line %1: %2").arg(problem.line).arg(QString::fromStdString(problem.reason));
    }
    ShowMessageWithLines(m_window, QMessageBox::Warning, QStringLiteral("openListProblems"),
                         problems.size() == 1
                             ? tr("1 row of %1 could not be read and is left out.").arg(path)
                             : tr("%1 rows of %2 could not be read and are left out.")
                                   .arg(CountText(problems.size()), path),
                         lines);
}
