// SPDX-License-Identifier: MIT
// The lookup pass: a row for each ROM file, with its closest source and its new name, worked out
// on every core. What a front end calls to match names; the index and the search behind it are
// matching's own.
#pragma once

#include "matching/lcs_kernel.h"
#include "rows/result_row.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace tallowick {

/// Lets a caller follow and stop a lookup pass.
struct LookupControl {
    /// Called as ROM files are done, with the number of leading ROM files (in listing order)
    /// whose rows are complete; the number only grows. It may be called from any of the pass's
    /// threads, but never by two at once, and never after LookUpNames has returned.
    std::function<void(std::size_t done)> onProgress;
    /// When set to true, the pass stops between two ROM files and returns the rows of the
    /// leading ROM files it has completed, in listing order: at least as many as last reported.
    const std::atomic<bool>* cancelRequested = nullptr;
    /// Called once, before any ROM file is done, with the number of ROM files.
    std::function<void(std::size_t total)> onStart;
};

/// How sources are matched to ROM files.
enum class MatchMode {
    /// The most similar name: an identical base name, else the best score of at least
    /// kAcceptScore (see LookUpNames).
    Name,
    /// By title first: a source named after the ROM, else the best-agreeing source of the
    /// ROM's title, else the most similar name that is no other listed game's title (see
    /// LookUpTitles).
    Title,
};

/// How a lookup pass runs. Only `mode` changes the rows' matches.
struct LookupOptions {
    LcsKernel kernel = LcsKernel::Auto; ///< must be supported here (see IsKernelSupported)
    unsigned threads = 0;               ///< worker threads; 0 for one per processor core
    std::size_t candidates = 0;         ///< candidates to list per row, up to kMaxCandidates
    MatchMode mode = MatchMode::Name;   ///< with Title, the bracket option plays no part
};

/// The work of a lookup pass, in ROM-source pairs.
struct LookupStats {
    std::uint64_t pairsScored = 0;           ///< pairs whose LCS was computed
    std::uint64_t pairsSkippedByIndex = 0;   ///< other first byte, or an exact base name hashed
    std::uint64_t pairsSkippedByPruning = 0; ///< in the ROM's group, but could not win

    LookupStats& operator+=(const LookupStats& more) {
        pairsScored += more.pairsScored;
        pairsSkippedByIndex += more.pairsSkippedByIndex;
        pairsSkippedByPruning += more.pairsSkippedByPruning;
        return *this;
    }
};

/// Builds one row per ROM file, in the order of `romPaths`: its name, the closest source file
/// among `sourcePaths` and the proposed new name. The closest source is the first in listing
/// order whose base name is the ROM's trimmed base name; else, among the sources whose base name
/// begins with the same byte, the one of highest ScoreOf (the first of equals), when that score
/// is at least kAcceptScore. Both sequences are full
/// paths in listing order. The ROM files are shared out to one thread per processor core, and
/// the candidates are scored with the fastest kernel for the processor (LcsKernel::Auto); the rows
/// are the same whatever the threads and instructions. A cancelled pass returns the rows of the
/// leading ROM files done so far (see LookupControl).
std::vector<ResultRow> LookUpNames(std::span<const std::string> romPaths,
                                   std::span<const std::string> sourcePaths, bool ignoreBrackets,
                                   const LookupControl& control = {});

/// LookUpNames run as `options` asks, adding the work done to `stats` when it is given; with
/// MatchMode::Title, LookUpTitles.
std::vector<ResultRow> LookUpNames(std::span<const std::string> romPaths,
                                   std::span<const std::string> sourcePaths, bool ignoreBrackets,
                                   const LookupControl& control, const LookupOptions& options,
                                   LookupStats* stats = nullptr);

/// Takes the match away from every row whose score is below `minimumScore`, but for rows
/// matched by title, whose score says how alike the whole names are, not whether the title is
/// right: the row then reads as one without a match (no Closest Match, New Name or score), its
/// candidates still listed. Gives the number of rows changed.
std::size_t DropMatchesBelow(std::span<ResultRow> rows, double minimumScore);

} // namespace tallowick
