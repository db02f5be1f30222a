// SPDX-License-Identifier: MIT
#include "ui/commands/copy_controller.h"

#include "copy/copy_rows.h"
#include "ui/dialogs/copy_summary_dialog.h"
#include "ui/dialogs/folder_picker.h"
#include "ui/jobs/job_runner.h"
#include "ui/list/sort_list_ctrl.h"
#include "ui/list/sort_list_model.h"
#include "ui/session/session.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

CopyController::CopyController(QWidget& window, Session& session, JobRunner& jobs,
                               CSortListCtrl& list)
    : QObject(&window), m_window(window), m_session(session), m_jobs(jobs), m_list(list) {}

void CopyController::CopyAllRows() {
    if (!ConfirmNewNames()) {
        return;
    }
    // Every row that the list holds, as it shows them. The last pass's row count would leave
    // out rows, or take rows of an earlier pass instead, once a second ROM pick has appended.
    CopyRowsAndReport(m_list.AllResultRows());
}

void CopyController::RenameSelectedRows() {
    std::vector<tallowick::ResultRow> rows;
    for (const int row : m_list.SelectedRows()) {
        rows.push_back(m_list.ResultRowAt(row));
    }
    CopyRowsAndReport(rows);
}

bool CopyController::ConfirmNewNames() {
    const ListCounts counts = m_list.Model().Counts();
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
    QMessageBox box(QMessageBox::Warning, m_window.windowTitle(), told.join(QLatin1Char('\n')),
                    QMessageBox::NoButton, &m_window);
    box.setObjectName(QStringLiteral("newNamesWarning"));
    QPushButton* copy = box.addButton(tr("Copy Anyway"), QMessageBox::AcceptRole);
    QPushButton* show = box.addButton(tr("Show Them"), QMessageBox::RejectRole);
    box.setDefaultButton(copy);
    box.setEscapeButton(show);
    box.exec();
    if (box.clickedButton() == copy) {
        return true;
    }
    emit showRowsAsked(counts.rowsWithNewNameUsedTwice > 0 ? RowsShown::NewNameUsedTwice
                                                           : RowsShown::UnusableNewName);
    return false;
}

void CopyController::CopyRowsAndReport(const std::vector<tallowick::ResultRow>& rows) {
    if (m_session.DestFolder().empty()) {
        return; // "Go!" and "Rename" are off until then; an empty folder would name the root
    }
    // The files the rows were made from are only read, also when the destination is their
    // folder.
    const tallowick::CopyOptions options = m_session.InputsToKeep();
    const std::string sourceFolder = m_session.SourceFolder();
    const std::string destFolder = m_session.DestFolder();
    tallowick::CopySummary summary;
    const bool ran = m_jobs.Run(
        rows.size(), tr("Copying files..."), tr("The copy stopped: %1"), [&](JobState& state) {
            state.total = rows.size(); // the progress window counts "n of m"
            const tallowick::CopyControl control{[&](const tallowick::RowCopyReport& report) {
                                                     m_jobs.ReportDone(state, report.rowsDone);
                                                 },
                                                 &state.cancelRequested};
            summary = tallowick::CopyRows(tallowick::CopyRowsOf(rows), sourceFolder, destFolder,
                                          options, control);
        });
    if (ran) {
        CopySummaryDialog(summary, rows.size(), &m_window).exec();
    }
}
