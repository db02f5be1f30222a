// SPDX-License-Identifier: MIT
#include "ui/commands/list_file_actions.h"

#include "ui/commands/list_edits.h"
#include "ui/dialogs/folder_picker.h"
#include "ui/jobs/job_runner.h"
#include "ui/list/list_file.h"
#include "ui/list/sort_list_ctrl.h"
#include "ui/session/session.h"

#include <optional>
#include <string>

#include <QDir>
#include <QFile>
#include <QMessageBox>

namespace {

/// The ranked candidates a saved list holds per row: as many as the lookup keeps.
constexpr std::size_t kCandidatesSaved = 9;

} // namespace

ListFileActions::ListFileActions(QWidget& window, const Session& session, const JobRunner& jobs,
                                 CSortListCtrl& list, ListEdits& edits)
    : QObject(&window), m_window(window), m_session(session), m_jobs(jobs), m_list(list),
      m_edits(edits) {}

bool ListFileActions::SaveListAs() {
    if (m_jobs.IsRunning()) {
        return false;
    }
    // Beside the copies, where the user looks for what the program made.
    const std::string folder = !m_session.DestFolder().empty()
                                   ? m_session.DestFolder()
                                   : QDir::homePath().toStdString() + '/';
    const std::optional<QString> path = m_picker->PickSaveFile(
        tr("Save List As"), QFile::decodeName(QByteArray::fromStdString(folder)) + tr("list.tsv"),
        ListFileFilters(), &m_window);
    if (!path || path->isEmpty()) {
        return false;
    }
    // All rows, in the order shown, as "Go!" would copy them.
    if (const std::optional<QString> error =
            SaveListFile(*path, m_list.AllResultRows(), kCandidatesSaved)) {
        QMessageBox box(QMessageBox::Critical, m_window.windowTitle(),
                        tr("The list could not be saved to %1: %2.").arg(*path, *error),
                        QMessageBox::Ok, &m_window);
        box.setObjectName(QStringLiteral("saveListFailed"));
        box.exec();
        return false;
    }
    m_edits.MarkSaved();
    return true;
}

bool ListFileActions::MayClose() {
    if (!m_edits.HasUnsavedHandEdits()) {
        return true;
    }
    QMessageBox box(QMessageBox::Question, m_window.windowTitle(), tr("Save the review?"),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, &m_window);
    box.setObjectName(QStringLiteral("saveReview"));
    box.setInformativeText(tr("The list holds choices and edits made by hand since it was last "
                              "saved. Closing without saving loses them."));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return SaveListAs();
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}
