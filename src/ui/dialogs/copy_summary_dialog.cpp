// SPDX-License-Identifier: MIT
// The report after a copy run; see copy_summary_dialog.h.
#include "ui/dialogs/copy_summary_dialog.h"

#include "ui/base/byte_names.h"
#include "ui/base/count_text.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The checks run in priority order. A destination, process or journal problem gives "failed" even
// when the run was also cancelled or had failures. Cancellation gives "stopped" ahead of any
// failures. Only a run with none of these reads as done, with or without failures.
QString CopySummaryTitle(const tallowick::CopySummary& summary) {
    if (summary.destinationProblem || summary.processProblem || summary.journalProblem) {
        return QObject::tr("Copying failed");
    }
    if (summary.cancelled) {
        return QObject::tr("Copying stopped");
    }
    return summary.failures.empty() ? QObject::tr("Copying done")
                                    : QObject::tr("Copying done, with failures");
}

namespace {

// What became of a gamelist, in a sentence or a few: written or why not, the games listed below
// the text, the version of another program set aside, what the journal could not note.
QStringList GamelistSentences(const tallowick::GamelistOutcome& gamelist) {
    // The path is made readable once and reused in every sentence about this gamelist.
    const QString path = ShownName(gamelist.path);
    QStringList sentences;
    // There is one sentence per version set aside, placed ahead of whether the gamelist was
    // written.
    for (const std::string& setAside : gamelist.setAside) {
        sentences << QObject::tr("Another program saved the gamelist %1 twice while it was "
                                 "written; the version it saved before its last is kept as %2.")
                         .arg(path, ShownName(setAside));
    }
    // A problem outranks writing. When there is neither a problem nor a write, no sentence about
    // writing is added at all.
    if (!gamelist.problem.empty()) {
        sentences << QObject::tr("Left the gamelist %1 as it was: %2.")
                         .arg(path, ShownName(gamelist.problem));
    } else if (gamelist.written) {
        // Unchanged means the gamelist already pointed at the copies. Otherwise, replaced tells an
        // update of an existing file apart from writing a new one.
        sentences << (!gamelist.changed ? QObject::tr("The gamelist %1 pointed at the copies "
                                                      "already.")
                                              .arg(path)
                      : gamelist.replaced ? QObject::tr("Updated the gamelist %1.").arg(path)
                                          : QObject::tr("Wrote the gamelist %1.").arg(path));
    }
    if (!gamelist.kept.empty()) {
        // The count picks the singular or plural wording. For example, 3 kept games give "3 games
        // kept the media the user set in it (listed below)." The games themselves are listed by
        // GamelistEntriesText.
        sentences << (gamelist.kept.size() == 1
                          ? QObject::tr("1 game kept the media the user set in it (listed "
                                        "below).")
                          : QObject::tr("%1 games kept the media the user set in it (listed "
                                        "below).")
                                .arg(CountText(gamelist.kept.size())));
    }
    if (!gamelist.refused.empty()) {
        sentences << (gamelist.refused.size() == 1
                          ? QObject::tr("1 entry could not be written in it (listed below).")
                          : QObject::tr("%1 entries could not be written in it (listed below).")
                                .arg(CountText(gamelist.refused.size())));
    }
    // This sentence is independent of whether the gamelist was written, so it can follow a "Wrote"
    // or an "Updated" sentence.
    if (!gamelist.journalProblem.empty()) {
        sentences
            << QObject::tr("The gamelist %1: %2.").arg(path, ShownName(gamelist.journalProblem));
    }
    return sentences;
}

} // namespace

// Sentences are gathered in a fixed order. At most one stop reason comes first, then the copied
// count, then each optional count, then the gamelists' sentences, and last the failures sentence.
// They are joined one per line.
QString CopySummaryText(const tallowick::CopySummary& summary, std::size_t rowCount,
                        const CopyRunNotes& notes) {
    // This may be null. The sentence on where replaced files went then never appears.
    const tallowick::KeepingPlace* kept = notes.kept;
    QStringList sentences;
    // Only one stop reason is told, chosen in the same priority as CopySummaryTitle. The summary's
    // rowsDone is set against rowCount, for example "Stopped after 4 of 10 rows".
    if (summary.destinationProblem) {
        sentences << QObject::tr("Stopped after %1 of %2 rows: the destination folder takes no "
                                 "more files (%3).")
                         .arg(CountText(summary.rowsDone))
                         .arg(CountText(rowCount))
                         .arg(ShownName(*summary.destinationProblem));
    } else if (summary.processProblem) {
        sentences << QObject::tr("Stopped after %1 of %2 rows: the program may open no more "
                                 "files (%3).")
                         .arg(CountText(summary.rowsDone))
                         .arg(CountText(rowCount))
                         .arg(ShownName(*summary.processProblem));
    } else if (summary.journalProblem) {
        sentences << QObject::tr("Stopped after %1 of %2 rows: %3. The files copied before "
                                 "can be undone.")
                         .arg(CountText(summary.rowsDone))
                         .arg(CountText(rowCount))
                         .arg(ShownName(*summary.journalProblem));
    } else if (summary.cancelled) {
        sentences << QObject::tr("Stopped after %1 of %2 rows.")
                         .arg(CountText(summary.rowsDone))
                         .arg(CountText(rowCount));
    }
    // This sentence is always present, even for a run that copied nothing ("Copied 0 files.").
    sentences << (summary.copied == 1
                      ? QObject::tr("Copied 1 file.")
                      : QObject::tr("Copied %1 files.").arg(CountText(summary.copied)));
    if (summary.replacedExisting > 0) {
        sentences << (summary.replacedExisting == 1
                          ? QObject::tr("1 of them replaced a file that was there before.")
                          : QObject::tr("%1 of them replaced files that were there before.")
                                .arg(CountText(summary.replacedExisting)));
    }
    // Both conditions are needed: there are replaced files, and a place where they were kept.
    if (summary.replacedExisting > 0 && kept != nullptr) {
        const QString files =
            summary.replacedExisting == 1
                ? QObject::tr("1 replaced file is")
                : QObject::tr("%1 replaced files are").arg(CountText(summary.replacedExisting));
        // When the place is not the Trash, the sentence names the hidden folder and the reason it
        // was not the Trash.
        sentences << (kept->IsTrash() ? QObject::tr("%1 in the Trash.").arg(files)
                                      : QObject::tr("%1 in the hidden folder %2: %3.")
                                            .arg(files, ShownName(kept->filesFolder),
                                                 ShownName(kept->whyNotTrash)));
    }
    if (summary.converted > 0) {
        sentences << (summary.converted == 1
                          ? QObject::tr("1 of them was converted to a PNG picture.")
                          : QObject::tr("%1 of them were converted to PNG pictures.")
                                .arg(CountText(summary.converted)));
    }
    if (summary.alreadyInPlace > 0) {
        sentences << (summary.alreadyInPlace == 1
                          ? QObject::tr("1 file had its New Name already.")
                          : QObject::tr("%1 files had their New Names already.")
                                .arg(CountText(summary.alreadyInPlace)));
    }
    // Skipped rows are counted as rows, while replaced copies below are counted as copies.
    if (summary.skippedNoMatch > 0) {
        sentences << QObject::tr("Skipped %1 without a match.")
                         .arg(summary.skippedNoMatch == 1
                                  ? QObject::tr("1 row")
                                  : QObject::tr("%1 rows").arg(CountText(summary.skippedNoMatch)));
    }
    if (summary.skippedByLayout > 0) {
        sentences << QObject::tr("Skipped %1 that the layout has no place for.")
                         .arg(summary.skippedByLayout == 1
                                  ? QObject::tr("1 row")
                                  : QObject::tr("%1 rows").arg(CountText(summary.skippedByLayout)));
    }
    // Only the size of the list matters here; its entries are not shown.
    if (!summary.replaced.empty()) {
        sentences
            << QObject::tr("%1 replaced the copy of an earlier row with the same New Name.")
                   .arg(summary.replaced.size() == 1
                            ? QObject::tr("1 copy")
                            : QObject::tr("%1 copies").arg(CountText(summary.replaced.size())));
    }
    // A gamelist adds no sentence when nothing was set aside, it has no problem, it was not
    // written, and nothing was kept, refused or left unnoted by the journal.
    for (const tallowick::GamelistOutcome& gamelist : notes.gamelists) {
        sentences << GamelistSentences(gamelist);
    }
    // This is always the last sentence. With failures it ends in a colon, which leads to the
    // failure list the dialog shows below the text.
    if (summary.failures.empty()) {
        sentences << QObject::tr("Nothing failed.");
    } else {
        sentences
            << (summary.failures.size() == 1
                    ? QObject::tr("1 copy failed:")
                    : QObject::tr("%1 copies failed:").arg(CountText(summary.failures.size())));
    }
    return sentences.join(QLatin1Char('\n'));
}

// Each failure is a block of three lines, and blocks are separated by an empty line. The result is
// empty when nothing failed.
QString CopyFailuresText(const tallowick::CopySummary& summary) {
    // A line each, so that long paths never push the reason out of sight.
    QStringList blocks;
    for (const tallowick::CopyFailure& failure : summary.failures) {
        blocks << QObject::tr("Source: %1\nTarget: %2\nReason: %3")
                      .arg(ShownName(failure.sourcePath), ShownName(failure.targetPath),
                           ShownName(failure.reason));
    }
    return blocks.join(QStringLiteral("\n\n"));
}

// The blocks have no Target line, since these entries are shown with only a source and a reason.
QString SkippedByLayoutText(const CopyRunNotes& notes) {
    QStringList blocks;
    for (const tallowick::CopyFailure& skipped : notes.skippedByLayout) {
        blocks << QObject::tr("Source: %1\nReason: %2")
                      .arg(ShownName(skipped.sourcePath), ShownName(skipped.reason));
    }
    return blocks.join(QStringLiteral("\n\n"));
}

// The lines go gamelist by gamelist: its kept media first, then its refused entries. An empty
// result tells the dialog to leave out the gamelist section.
QString GamelistEntriesText(const CopyRunNotes& notes) {
    QStringList lines;
    for (const tallowick::GamelistOutcome& gamelist : notes.gamelists) {
        for (const tallowick::KeptMedia& kept : gamelist.kept) {
            lines << QObject::tr("%1 keeps its <%2> %3")
                         .arg(ShownName(kept.rom), ShownName(kept.element), ShownName(kept.value));
        }
        for (const tallowick::RefusedEntry& refused : gamelist.refused) {
            // An empty element means the whole entry was refused. Otherwise only that element was
            // left as it was.
            lines << (refused.element.empty()
                          ? QObject::tr("%1 gets no entry: %2")
                                .arg(ShownName(refused.rom), ShownName(refused.why))
                          : QObject::tr("%1 keeps its <%2> as it is: %3")
                                .arg(ShownName(refused.rom), ShownName(refused.element),
                                     ShownName(refused.why)));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

// The widgets stack top to bottom: the summary text, then each list that has content, then the
// buttons. A list appears only when it has something in it.
CopySummaryDialog::CopySummaryDialog(const tallowick::CopySummary& summary, std::size_t rowCount,
                                     const CopyRunNotes& notes, bool undoable, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(CopySummaryTitle(summary));
    auto* layout = new QVBoxLayout(this);

    // Plain text keeps paths or reasons that contain '<' or '&' from being read as markup.
    auto* text = new QLabel(CopySummaryText(summary, rowCount, notes), this);
    text->setObjectName(QStringLiteral("summaryText"));
    text->setTextFormat(Qt::PlainText);
    layout->addWidget(text);

    // This list is shown exactly when the text ends with the "failed:" sentence.
    if (!summary.failures.empty()) {
        auto* failures = new QPlainTextEdit(CopyFailuresText(summary), this);
        failures->setObjectName(QStringLiteral("failureList"));
        failures->setReadOnly(true);
        // With no wrapping, the Source, Target and Reason lines each stay whole; long paths scroll
        // sideways instead.
        failures->setLineWrapMode(QPlainTextEdit::NoWrap);
        failures->setMinimumSize(640, 180);
        layout->addWidget(failures);
    }

    // The heading carries no object name; the list below it does.
    if (!notes.skippedByLayout.empty()) {
        // Below the failures, which the text's last sentence leads to.
        auto* heading = new QLabel(tr("Skipped by the layout:"), this);
        layout->addWidget(heading);
        auto* skipped = new QPlainTextEdit(SkippedByLayoutText(notes), this);
        skipped->setObjectName(QStringLiteral("skippedList"));
        skipped->setReadOnly(true);
        skipped->setLineWrapMode(QPlainTextEdit::NoWrap);
        skipped->setMinimumSize(640, 120);
        layout->addWidget(skipped);
    }

    // The check is on the built text rather than on the outcomes, so gamelists with nothing kept
    // or refused add no section.
    if (const QString games = GamelistEntriesText(notes); !games.isEmpty()) {
        layout->addWidget(new QLabel(tr("In the gamelist:"), this));
        auto* list = new QPlainTextEdit(games, this);
        list->setObjectName(QStringLiteral("gamelistList"));
        list->setReadOnly(true);
        list->setLineWrapMode(QPlainTextEdit::NoWrap);
        list->setMinimumSize(640, 120);
        layout->addWidget(list);
    }

    // Ok accepts, so exec() gives QDialog::Accepted (1), which is apart from kUndoAsked (2).
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    if (undoable) {
        // ActionRole does not close the dialog by itself. The lambda ends it with kUndoAsked, so a
        // caller can tell an Undo apart from Ok.
        QPushButton* undo = buttons->addButton(tr("&Undo"), QDialogButtonBox::ActionRole);
        undo->setObjectName(QStringLiteral("undoButton"));
        // Without this, focusing Undo could make it the default button, and Enter would then undo
        // the run.
        undo->setAutoDefault(false);
        connect(undo, &QPushButton::clicked, this, [this] { done(kUndoAsked); });
    }
    layout->addWidget(buttons);
}
