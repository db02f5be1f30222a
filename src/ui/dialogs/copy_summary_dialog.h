// SPDX-License-Identifier: MIT
// The report after "Go!" or "Rename". Its title and text are functions of their own, so that
// their wording can be tested without a window; the dialog shows them, with its Undo button.
#pragma once

#include "copy/copy_run.h"
#include "runs/replaced_files.h"

#include <cstddef>
#include <optional>
#include <vector>

#include <QDialog>
#include <QString>

/// What a summary tells of a run besides its counts.
struct CopyRunNotes {
    /// Where the files the run replaced went, if it kept any.
    const tallowick::KeepingPlace* kept = nullptr;
    /// The rows the layout had no place for, each with its source and why (no target).
    std::vector<tallowick::CopyFailure> skippedByLayout = {};
    /// The gamelists the run was asked to update (a system's each), once it copied something.
    std::vector<tallowick::GamelistOutcome> gamelists = {};
};

/// The summary's title: whether the run was done, done with failures, stopped by the user, or
/// failed because the destination folder took no more files.
QString CopySummaryTitle(const tallowick::CopySummary& summary);

/// What a copy run did, in a few sentences: where and why a stopped run stopped, the files
/// copied, how many of them replaced files that were there and how many were converted to PNG,
/// the rows skipped for want of a match or of a place in the layout, the copies that replaced an
/// earlier one, the gamelist updated, pointing at the copies already or left as it was and why
/// (with how many of its games kept their media or could not be written), and how many copies
/// failed.
/// `rowCount` is the number of rows the run was given.
QString CopySummaryText(const tallowick::CopySummary& summary, std::size_t rowCount,
                        const CopyRunNotes& notes = {});

/// Every failed copy with its source, its target and why it failed, a line each.
QString CopyFailuresText(const tallowick::CopySummary& summary);

/// Every row the layout skipped, with its source and why, a line each.
QString SkippedByLayoutText(const CopyRunNotes& notes);

/// The games of the gamelists that kept the media the user set, and those whose entry (or one
/// of whose elements) could not be written, with why, a line each.
QString GamelistEntriesText(const CopyRunNotes& notes);

/// Tells the user what "Go!" or "Rename" did; lists every failed copy, every row the layout
/// skipped and every game of a gamelist kept or refused, when there is any. With `undoable`, its
/// "Undo" button ends it with kUndoAsked.
class CopySummaryDialog : public QDialog {
    Q_OBJECT

public:
    /// What exec() gives when the user asked to undo the run.
    static constexpr int kUndoAsked = 2;

    CopySummaryDialog(const tallowick::CopySummary& summary, std::size_t rowCount,
                      const CopyRunNotes& notes = {}, bool undoable = false,
                      QWidget* parent = nullptr);
};
