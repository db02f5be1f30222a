// SPDX-License-Identifier: MIT
// The main window's copies and their undo; see copy_controller.h.
#include "ui/commands/copy_controller.h"

#include "copy/copy_run.h"
#include "jobs/copy_job.h"
#include "runs/run_journal.h"
#include "runs/undo_run.h"
#include "ui/base/byte_names.h"
#include "ui/base/count_text.h"
#include "ui/base/message_box.h"
#include "ui/base/window_action.h"
#include "ui/commands/unpaired_rows.h"
#include "ui/commands/window_context.h"
#include "ui/dialogs/copy_summary_dialog.h"
#include "ui/jobs/job_runner.h"
#include "ui/list/result_list_model.h"
#include "ui/list/row_selection.h"
#include "ui/session/layout_names.h"
#include "ui/session/session.h"

#include <algorithm>
#include <optional>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Gives `one` unchanged when `count` is 1; for every other count, including zero, fills the %1 of
// `many` with CountText(count). For example, Counted(3, "1 copy", "%1 copies") gives the text of 3
// followed by " copies".
QString Counted(std::size_t count, const QString& one, const QString& many) {
    return count == 1 ? one : many.arg(CountText(count));
}

// What a copy or an undo says while another run into the same folder keeps it waiting.
QString WaitingText() {
    // Translated under the "CopyController" context. Both the copy job and the undo job show this
    // through ShowStatus from their onWaiting and onWait callbacks.
    return QCoreApplication::translate(
        "CopyController", "Waiting for another copy or undo into the destination folder to "
                          "finish...");
}

} // namespace

// The controller is a Qt child of the window, so the window deletes it. The undo action is added
// to the window here, once, and lives as long as the window does.
CopyController::CopyController(const WindowContext& context)
    : QObject(&context.window), m_window(context.window), m_session(context.session),
      m_jobs(context.jobs), m_model(context.model), m_selection(context.selection),
      m_undoLastCopyAction(AddWindowAction(context.window, tr("Undo Last Copy..."))) {
    // The action calls UndoLastCopy directly. That method itself does nothing while a job is
    // running.
    connect(m_undoLastCopyAction, &QAction::triggered, this, &CopyController::UndoLastCopy);
}

void CopyController::CopyAllRows() {
    // Every row that the list holds, as it shows them. The last pass's row count would leave
    // out rows, or take rows of an earlier pass instead, once a second ROM pick has appended.
    const std::vector<tallowick::ResultRow> rows = m_model.ResultRows();
    // The checks short-circuit in order: pairs, then layout, then the New Name warning. The user
    // is asked about names only once the copy could go ahead, and any false result copies nothing.
    if (PairsHoldRows(rows) && LayoutIsComplete() && ConfirmNewNames()) {
        CopyRowsAndReport(rows);
    }
}

void CopyController::RenameSelectedRows() {
    const std::vector<tallowick::ResultRow> rows = m_model.ResultRows(m_selection.SelectedRows());
    // Unlike "Go!", this never calls ConfirmNewNames, so selected rows with shared or unusable New
    // Names are copied without a warning.
    if (PairsHoldRows(rows) && LayoutIsComplete()) {
        CopyRowsAndReport(rows);
    }
}

bool CopyController::PairsHoldRows(const std::vector<tallowick::ResultRow>& rows) {
    const auto held = [this](const tallowick::ResultRow& row) {
        return m_session.HoldsPairOf(row);
    };
    // std::all_of is true on an empty vector, so an empty list of rows passes this check.
    if (std::all_of(rows.begin(), rows.end(), held)) {
        return true;
    }
    ShowMessage(m_window, QMessageBox::Warning, QStringLiteral("rowsWithoutTheirPairs"),
                tr("Nothing was copied: %1").arg(RowsWithoutTheirPairsText()));
    return false;
}

bool CopyController::LayoutIsComplete() {
    // With collection pairs in the session, the layout choice is not looked at at all.
    if (!m_session.CollectionPairs().empty()) {
        return true; // each pair tells its own system and media type
    }
    const tallowick::LayoutChoice& layout = m_session.CopyLayout();
    const std::vector<std::string_view> missing = tallowick::MissingForLayout(layout);
    if (missing.empty()) {
        return true;
    }
    QStringList what;
    QStringList where;
    // Each missing item adds its name and the field where it is chosen. Anything other than "the
    // system" points to “Media:”. With two items missing, the message reads "them" and joins both
    // names and both fields with " and ".
    for (const std::string_view thing : missing) {
        what << ShownName(thing);
        where << (thing == "the system" ? tr("“System:”") : tr("“Media:”"));
    }
    ShowMessage(
        m_window, QMessageBox::Warning, QStringLiteral("layoutIncomplete"),
        tr("Nothing was copied: the %1 layout needs %2. Choose %3 in %4 on the line above the "
           "list.")
            .arg(LayoutShownName(layout.layout), what.join(tr(" and ")),
                 missing.size() == 1 ? tr("it") : tr("them"), where.join(tr(" and "))));
    return false;
}

bool CopyController::ConfirmNewNames() {
    const ListCounts counts = m_model.Counts();
    // The counts are of the whole model, not of the rows passed to the copy. When both counts are
    // zero, the user is asked nothing.
    if (counts.rowsWithNewNameUsedTwice == 0 && counts.unusableNewNames == 0) {
        return true;
    }
    QStringList told;
    if (counts.rowsWithNewNameUsedTwice > 0) {
        told << tr("%1 rows share their New Name with another row: of each such name, the copy "
                   "made last replaces the others.")
                    .arg(CountText(counts.rowsWithNewNameUsedTwice));
    }
    // This uses two hand-written sentences rather than Counted because the verb and the pronoun
    // also change with the count.
    if (counts.unusableNewNames == 1) {
        told << tr("1 row has a New Name that cannot be a file name: it is not copied.");
    } else if (counts.unusableNewNames > 1) {
        told << tr("%1 rows have a New Name that cannot be a file name: they are not copied.")
                    .arg(CountText(counts.unusableNewNames));
    }
    // NoButton leaves only the two buttons added below. Because Esc maps to "Show Them", closing
    // the box counts as declining the copy.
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
    // When both kinds of rows exist, the rows that share a New Name are the ones shown.
    emit showRowsAsked(counts.rowsWithNewNameUsedTwice > 0 ? RowsShown::NewNameUsedTwice
                                                           : RowsShown::UnusableNewName);
    return false;
}

void CopyController::CopyRowsAndReport(const std::vector<tallowick::ResultRow>& rows) {
    if (m_session.DestFolder().IsEmpty()) {
        return; // "Go!" and "Rename" are off until then; an empty folder would name the root
    }
    // The files the rows were made from are only read, also when the destination is their
    // folder. The session is read here, on its own thread; the rows are laid out in the job.
    const std::string destFolder = m_session.DestFolder().Bytes();
    const tallowick::CopyOptions inputs = m_session.InputsToKeep();
    const tallowick::CopyJob job = m_session.CopyJobOfList();
    tallowick::CopyRunResult run;
    CopyRunNotes notes;
    // When Run returns false, this method shows nothing more: no summary and no undo offer.
    const bool ran = m_jobs.Run(
        rows.size(), tr("Copying files..."), tr("The copy stopped: %1"), [&](JobState& state) {
            state.total = rows.size(); // the progress window counts "n of m"
            tallowick::CopyControl control{
                [&](const tallowick::RowCopyReport& report) {
                    // Only rows skipped by the layout are noted for the summary. Every report,
                    // whatever its status, advances the progress count to report.rowsDone.
                    if (report.status == tallowick::CopyStatus::SkippedByLayout) {
                        notes.skippedByLayout.push_back({report.row,
                                                         std::string(report.sourcePath),
                                                         {},
                                                         std::string(report.reason)});
                    }
                    m_jobs.ReportDone(state, report.rowsDone);
                },
                &state.cancelRequested};
            control.onWaiting = [this] { m_jobs.ShowStatus(WaitingText()); };
            const tallowick::JobCopies copies(job, rows);
            run = tallowick::RunCopy(copies.Request(destFolder, inputs), control);
        });
    if (!ran) {
        return;
    }
    // A lock problem and a journal problem each end the run with a message saying nothing was
    // copied. Both are checked before any summary is shown.
    if (run.lockProblem) {
        ShowMessage(
            m_window, QMessageBox::Critical, QStringLiteral("lockFailed"),
            tr("Nothing was copied: no other copy or undo into the destination folder can be "
               "kept out while this one runs (%1).")
                .arg(ShownName(*run.lockProblem)));
        return;
    }
    if (run.journalProblem) {
        ShowMessage(
            m_window, QMessageBox::Critical, QStringLiteral("journalFailed"),
            tr("Nothing was copied: the journal that lets the copy be undone cannot be kept "
               "(%1).")
                .arg(ShownName(*run.journalProblem)));
        return;
    }
    const tallowick::CopySummary& summary = run.summary;
    // The keeper's place is looked at only when existing files were replaced and a journal exists.
    // Otherwise notes.kept stays null.
    const tallowick::ReplacedFiles* keeper =
        summary.replacedExisting > 0 && run.journal ? run.journal->Keeper() : nullptr;
    notes.kept = keeper != nullptr ? &keeper->Place() : nullptr;
    notes.gamelists = std::move(run.gamelists);
    // The last argument offers undo only when at least one file was copied.
    CopySummaryDialog dialog(summary, rows.size(), notes, summary.copied > 0, &m_window);
    // The undo runs only when the dialog asks for it and a journal exists. It reuses the same path
    // that UndoLastCopy would find.
    if (dialog.exec() == CopySummaryDialog::kUndoAsked && run.journal) {
        UndoAndReport(run.journal->Path());
    }
}

void CopyController::UndoLastCopy() {
    // Returns silently while another job runs, so the menu command cannot start an undo in the
    // middle of a copy.
    if (m_jobs.IsRunning()) {
        return;
    }
    const std::optional<tallowick::JournalAt> last =
        tallowick::LastRunWithCopies(tallowick::RunsFolder());
    if (!last) {
        ShowMessage(m_window, QMessageBox::Information, QStringLiteral("undoNothing"),
                    tr("There is no copy to undo."));
        return;
    }
    // Looked at first, so that the question says what the undo will do.
    const std::string& journal = last->path;
    const tallowick::RunHeader& run = last->contents.header;
    // Called with true to work out the plan. Its removed and restored counts fill the question
    // below. The undo itself runs later with false, in UndoAndReport.
    const tallowick::UndoReport plan = tallowick::UndoRun(journal, true);
    if (plan.problem) {
        ShowMessage(m_window, QMessageBox::Warning, QStringLiteral("undoNothing"),
                    tr("The last copy cannot be undone: %1.").arg(ShownName(*plan.problem)));
        return;
    }
    // When the plan has nothing to remove or restore, wasUndone picks which of the two
    // explanations the user sees.
    if (plan.removed == 0 && plan.restored == 0) {
        ShowMessage(m_window, QMessageBox::Information, QStringLiteral("undoNothing"),
                    plan.wasUndone ? tr("The last copy was undone already.")
                                   : tr("The last copy left nothing to take back."));
        return;
    }
    QMessageBox box(
        QMessageBox::Question, m_window.windowTitle(),
        tr("Remove %1 and put back %2?")
            .arg(Counted(plan.removed, tr("1 copy"), tr("%1 copies")),
                 Counted(plan.restored, tr("1 replaced file"), tr("%1 replaced files"))),
        QMessageBox::NoButton, &m_window);
    box.setObjectName(QStringLiteral("undoQuestion"));
    // Which run: runs that copied nothing leave no journal, so this may be an older one.
    box.setInformativeText(
        tr("The copy of %1 into %2: %3.")
            .arg(
                QLocale().toString(QDateTime::fromSecsSinceEpoch(static_cast<qint64>(run.time)),
                                   QLocale::ShortFormat),
                ShownPath(run.destFolder),
                Counted(last->contents.copies.size(), tr("1 file copied"), tr("%1 files copied"))));
    QPushButton* undo = box.addButton(tr("Undo"), QMessageBox::AcceptRole);
    // Cancel answers Esc and Undo is the default, so Enter undoes.
    box.setEscapeButton(box.addButton(QMessageBox::Cancel));
    box.setDefaultButton(undo);
    box.exec();
    if (box.clickedButton() == undo) {
        UndoAndReport(journal);
    }
}

void CopyController::UndoAndReport(const std::string& journalPath) {
    tallowick::UndoReport report;
    // The job's size is 1: the undo reports no per-file progress. Its wait and its cancel go
    // through the same callbacks as the copy's.
    const bool ran =
        m_jobs.Run(1, tr("Undoing the copy..."), tr("The undo stopped: %1"), [&](JobState& state) {
            // Esc ends a wait for another run into the folder too.
            report = tallowick::UndoRun(journalPath, false,
                                        {.onWait = [this] { m_jobs.ShowStatus(WaitingText()); },
                                         .cancel = &state.cancelRequested});
        });
    if (!ran) {
        return;
    }
    if (report.problem) {
        ShowMessage(m_window, QMessageBox::Warning, QStringLiteral("undoResult"),
                    tr("The copy cannot be undone: %1.").arg(ShownName(*report.problem)));
        return;
    }
    // The gamelist clause appears only when the undo took back at least one gamelist entry.
    QString text =
        report.gamelistEntries > 0
            ? tr("Removed %1, put back %2 and took back %3.")
                  .arg(Counted(report.removed, tr("1 copy"), tr("%1 copies")),
                       Counted(report.restored, tr("1 replaced file"), tr("%1 replaced files")),
                       Counted(report.gamelistEntries, tr("1 gamelist entry"),
                               tr("%1 gamelist entries")))
            : tr("Removed %1 and put back %2.")
                  .arg(Counted(report.removed, tr("1 copy"), tr("%1 copies")),
                       Counted(report.restored, tr("1 replaced file"), tr("%1 replaced files")));
    // `left` gathers the details: the files and gamelist changes left as they were, then one line
    // for each damaged journal line. It becomes the detailed text of the message.
    QStringList left;
    for (const auto* lines : {&report.leftAsIs, &report.gamelistsLeftAsIs}) {
        for (const std::string& line : *lines) {
            left << ShownName(line);
        }
    }
    if (!report.leftAsIs.empty()) {
        text +=
            QLatin1Char('\n') +
            Counted(report.leftAsIs.size(), tr("1 file changed since the copy was left as it is."),
                    tr("%1 files changed since the copy were left as they are."));
    }
    if (!report.gamelistsLeftAsIs.empty()) {
        text += QLatin1Char('\n') + Counted(report.gamelistsLeftAsIs.size(),
                                            tr("1 change to a gamelist was left as it is."),
                                            tr("%1 changes to gamelists were left as they are."));
    }
    if (!report.damaged.empty()) {
        text += QLatin1Char('\n') +
                Counted(report.damaged.size(),
                        tr("1 line of the copy's journal cannot be read: what it records was left "
                           "as it is, and the copy is not marked undone."),
                        tr("%1 lines of the copy's journal cannot be read: what they record was "
                           "left as it is, and the copy is not marked undone."));
        for (const tallowick::DamagedLine& damaged : report.damaged) {
            // Each damaged line is listed by its line number in the journal and the reason it
            // cannot be read.
            left << tr("Line %1 of the journal: %2").arg(damaged.line).arg(ShownName(damaged.why));
        }
    }
    if (report.journalProblem) {
        text += QLatin1Char('\n') + tr("The copy's journal does not say it was undone: %1.")
                                        .arg(ShownName(*report.journalProblem));
    }
    // The result is shown as information only when nothing was left and the journal could be
    // marked undone. Otherwise it is shown as a warning.
    ShowMessage(m_window,
                left.empty() && !report.journalProblem ? QMessageBox::Information
                                                       : QMessageBox::Warning,
                QStringLiteral("undoResult"), text, {}, left.join(QLatin1Char('\n')));
}
