// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tallowick {

/// Why a copy failed that was asked to stop at once (see CopyControl::abandonRequested).
inline constexpr std::string_view kCopyStoppedReason =
    "the copy was stopped before it was finished";

/// What became of one copy, or of one row of the copy loop.
enum class CopyStatus {
    Copied,          ///< the target now holds the source's content (in a dry run: it would)
    SkippedNoMatch,  ///< the row has no Closest Match, so there is nothing to copy
    SkippedExisting, ///< the target already existed and was kept, as asked
    Failed,          ///< nothing was written; `reason` says why
};

/// The result of one copy.
struct CopyOutcome {
    CopyStatus status = CopyStatus::Failed;
    int error = 0;      ///< errno of the step that failed; 0 when one of our own checks refused
    std::string reason; ///< for a person to read; empty unless the copy failed
    bool replacedExisting = false; ///< copied over a file that was there (in a dry run: would)
    /// The destination folder cannot take any file (full, read-only, gone): no later copy into
    /// it can succeed either.
    bool destinationFailed = false;
};

/// How a copy treats existing targets, whether it writes at all, and what it must never replace.
struct CopyOptions {
    bool keepExisting = false; ///< leave a target that already exists as it is
    bool dryRun = false;       ///< make every check, write nothing
    /// Full paths of the files to rename and of the ROM files: the job only reads them, so a
    /// target that is one of them (the same entry, a link counting as itself) is refused.
    std::span<const std::string> sourceFiles = {};
    std::span<const std::string> romFiles = {};
};

} // namespace tallowick
