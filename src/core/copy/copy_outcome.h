// SPDX-License-Identifier: MIT
// The words a copy reports in: how one copy ended, how far a failure reaches, and the options
// every copy takes. Apart from the copier, so that a front end can read outcomes without taking
// in the machinery that makes them.
#pragma once

#include <cerrno>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace tallowick {

class RunJournal;

/// Why a copy was given up that was asked to stop at once (see CopyControl::abandonRequested).
inline constexpr std::string_view kCopyStoppedReason =
    "the copy was stopped before it was finished";

/// What became of one copy, or of one row of the copy loop.
enum class CopyStatus {
    Copied,          ///< the target now holds the source's content (in a dry run: it would)
    SkippedNoMatch,  ///< the row has no Closest Match, so there is nothing to copy
    SkippedByLayout, ///< the layout has no place for the row's source; `reason` says why
    SkippedExisting, ///< the target already existed and was kept, as asked
    AlreadyInPlace,  ///< the target is the source file itself: it has its new name already
    Failed,          ///< nothing was written; `reason` says why
    Abandoned,       ///< given up unfinished when asked to stop at once; nothing was written
};

/// How far a failure reaches beyond its own copy.
enum class FailureReach {
    ThisCopy,    ///< the next copy may well succeed
    Destination, ///< the destination folder takes no more files (full, read-only, removed)
    Process,     ///< this process may open no more files
};

/// The result of one copy, made by one of the functions below, one for each way a copy ends.
class CopyOutcome {
public:
    /// The target holds the copy; `replaced` when a file was there before.
    static CopyOutcome Copied(bool replaced) {
        CopyOutcome outcome(CopyStatus::Copied);
        outcome.replacedExisting = replaced;
        return outcome;
    }
    static CopyOutcome NoMatch() { return CopyOutcome(CopyStatus::SkippedNoMatch); }
    static CopyOutcome NoPlace(std::string why) {
        CopyOutcome outcome(CopyStatus::SkippedByLayout);
        outcome.reason = std::move(why);
        return outcome;
    }
    static CopyOutcome KeptExisting() { return CopyOutcome(CopyStatus::SkippedExisting); }
    static CopyOutcome InPlace() { return CopyOutcome(CopyStatus::AlreadyInPlace); }
    /// Nothing was written, because of `why`: a step that failed with the errno `errorNumber`,
    /// or one of our own checks (errorNumber 0).
    static CopyOutcome Failed(std::string why, int errorNumber = 0,
                              FailureReach reaches = FailureReach::ThisCopy) {
        CopyOutcome outcome(CopyStatus::Failed);
        outcome.reason = std::move(why);
        outcome.error = errorNumber;
        outcome.reach = reaches;
        return outcome;
    }
    static CopyOutcome Abandoned() {
        CopyOutcome outcome(CopyStatus::Abandoned);
        outcome.reason = kCopyStoppedReason;
        outcome.error = ECANCELED;
        return outcome;
    }

    CopyStatus status;
    int error = 0;      ///< errno of the step that failed; 0 when one of our own checks refused
    std::string reason; ///< for a person to read; empty unless the copy failed or was skipped
                        ///< by the layout
    bool replacedExisting = false; ///< copied over a file that was there (in a dry run: would)
    /// Whether a later copy can succeed where this one failed.
    FailureReach reach = FailureReach::ThisCopy;

private:
    explicit CopyOutcome(CopyStatus how) : status(how) {}
};

/// How a copy treats existing targets, whether it writes at all, and what it must never replace.
struct CopyOptions {
    bool keepExisting = false; ///< leave a target that already exists as it is
    bool dryRun = false;       ///< make every check, write nothing
    /// Full paths of the files to rename and of the ROM files: the job only reads them, so a
    /// target that is one of them (the same entry, a link counting as itself) is refused.
    std::span<const std::string> sourceFiles = {};
    std::span<const std::string> romFiles = {};
    /// Names of ROM files whose folder is not known (those a plan names): a target of one of
    /// these names that exists in the destination folder may be that ROM, and is refused.
    std::span<const std::string_view> romNames = {};
    /// Pictures converted to PNG (rows with CopyRow::convertToPng) wider than this are scaled
    /// down to it; 0 keeps their width.
    std::uint32_t maxPictureWidth = 0;
    /// Records every copy before it is named, and keeps every file a copy replaces (in the
    /// trash, see RunJournal::Keeper); without one, a replaced file is gone.
    RunJournal* journal = nullptr;
};

} // namespace tallowick
