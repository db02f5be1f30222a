// SPDX-License-Identifier: MIT
// The report after "Go!" or "Rename". Its title and text are functions of their own, so that
// their wording can be tested without a window; the dialog shows them, with its Undo button.
#pragma once

#include "copy/copy_rows.h"
#include "runs/replaced_files.h"

#include <cstddef>

#include <QDialog>
#include <QString>

/// The summary's title: whether the run was done, done with failures, stopped by the user, or
/// failed because the destination folder took no more files.
QString CopySummaryTitle(const tallowick::CopySummary& summary);

/// What a copy run did, in a few sentences: where and why a stopped run stopped, the files
/// copied and how many of them replaced files that were there, the rows skipped for want of a
/// match, the copies that replaced an earlier one, and how many failed. `rowCount` is the
/// number of rows the run was given; `kept` is where the files it replaced went, if it kept any.
QString CopySummaryText(const tallowick::CopySummary& summary, std::size_t rowCount,
                        const tallowick::KeepingPlace* kept = nullptr);

/// Every failed copy with its source, its target and why it failed, a line each.
QString CopyFailuresText(const tallowick::CopySummary& summary);

/// Tells the user what "Go!" or "Rename" did; lists every failed copy when there is any. With
/// `undoable`, its "Undo" button ends it with kUndoAsked.
class CopySummaryDialog : public QDialog {
    Q_OBJECT

public:
    /// What exec() gives when the user asked to undo the run.
    static constexpr int kUndoAsked = 2;

    CopySummaryDialog(const tallowick::CopySummary& summary, std::size_t rowCount,
                      const tallowick::KeepingPlace* kept = nullptr, bool undoable = false,
                      QWidget* parent = nullptr);
};
