// SPDX-License-Identifier: MIT
// The copy loop: the rows of a run copied in turn, with progress, stopping, and the counts a
// summary is made of. It writes into the journal it is given; starting one is copy_run.h's job.
#pragma once

#include "copy/copy_outcome.h"
#include "rows/copy_row.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tallowick {

/// What the copy loop did with one row; the texts live only during the call that gets them.
struct RowCopyReport {
    std::size_t row = 0;      ///< index into the rows
    std::size_t rowsDone = 0; ///< rows handled so far, this one included
    CopyStatus status = CopyStatus::SkippedNoMatch;
    std::string_view sourcePath; ///< empty for a row without a match
    std::string_view targetPath; ///< empty for a row without a match
    std::string_view reason;     ///< why the copy failed or the layout skipped it; empty otherwise
};

/// Lets a caller follow and stop the copy loop, from any thread.
struct CopyControl {
    /// Called after every row, skipped ones included.
    std::function<void(const RowCopyReport&)> onProgress;
    /// When set to true, the loop stops between two rows.
    const std::atomic<bool>* cancelRequested = nullptr;
    /// When set to true, the copy in hand is given up at once (what it wrote is removed) and the
    /// loop stops.
    const std::atomic<bool>* abandonRequested = nullptr;
    /// Called once when another run into the destination holds it and the run waits for it to
    /// finish (see RunCopy); a request to stop ends the waiting.
    std::function<void()> onWaiting = nullptr;
};

/// A copy that failed.
struct CopyFailure {
    std::size_t row = 0;
    std::string sourcePath;
    std::string targetPath;
    std::string reason;
};

/// A target written by two rows: the later row's copy replaced the earlier row's.
struct ReplacedCopy {
    std::string targetPath;
    std::size_t earlierRow = 0;
    std::size_t laterRow = 0;
};

/// What the copy loop did, counted over the rows it handled.
struct CopySummary {
    std::size_t rowsDone = 0;         ///< all rows unless cancelled
    std::size_t copied = 0;           ///< in a dry run: the copies it would make
    std::size_t skippedNoMatch = 0;   ///< rows with an empty Closest Match
    std::size_t skippedByLayout = 0;  ///< rows whose source the layout has no place for
    std::size_t converted = 0;        ///< of the copies, those written as PNG pictures
    std::size_t skippedExisting = 0;  ///< targets kept because they existed (keepExisting)
    std::size_t replacedExisting = 0; ///< copies over files that were there before the run
    std::size_t alreadyInPlace = 0;   ///< sources that had their new name already
    std::vector<CopyFailure> failures;
    std::vector<ReplacedCopy> replaced;
    /// Copies given up unfinished on a request to stop at once: neither copied nor failed, nor
    /// counted in rowsDone.
    std::size_t abandoned = 0;
    bool cancelled = false;
    /// Why the loop stopped before the last row although nobody asked it to: the destination
    /// folder cannot take files (full, read-only, removed). Its row is among the failures.
    std::optional<std::string> destinationProblem;
    /// Why the loop stopped although nobody asked it to and the destination was fine: this
    /// process may open no more files. Its row is among the failures.
    std::optional<std::string> processProblem;
    /// Why the loop stopped although nobody asked it to: the run's journal cannot be written
    /// ("cannot write the run's journal in FOLDER: ..."), and no copy is named that it does not
    /// name. The copies named before stay in it, to be undone; the rows after are not tried.
    std::optional<std::string> journalProblem;
    std::size_t rowsNotTried = 0; ///< rows the loop did not reach when it stopped early
};

/// Copies, row by row in the given order, source folder + Closest Match into the destination
/// folder under New Name (see FileCopier::Copy); the files named in `options` are never
/// replaced. A row with a folder is copied into that folder below the destination, made where
/// missing (and recorded in the journal, for the undo to take away); a row with a source folder
/// of its own is copied from there. The rows are copied group by group (a source folder and a
/// destination folder), each group's rows in their order, the groups in the order they first
/// come. A row to convert is written as its picture in PNG,
/// the pictures decoded and encoded on all cores ahead of the copy; a picture that cannot be
/// decoded fails its row. Rows with an empty Closest Match or skipped by their layout are
/// skipped; a failed copy is recorded and the
/// loop goes on, unless the destination folder cannot take files at all, this process may
/// open no more files or the journal cannot be written: then the loop stops there (see
/// CopySummary::destinationProblem, processProblem and journalProblem). A file larger than the
/// process may write (RLIMIT_FSIZE) fails its copy (EFBIG) rather than end the process. Either
/// folder may end in '/' or not; an empty source folder fails every row that has a match. After the
/// last copy the destination folder's entries are flushed to disk once. Runs on any thread;
/// `control` is called on that thread.
CopySummary CopyRows(std::span<const CopyRow> rows, std::string_view sourceFolder,
                     std::string_view destFolder, const CopyOptions& options = {},
                     const CopyControl& control = {});

} // namespace tallowick
