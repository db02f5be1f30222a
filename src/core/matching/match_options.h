// SPDX-License-Identifier: MIT
// The vocabulary of a lookup: how names are matched (the match options, one value for every
// front end), how a pass runs, how a caller follows and stops it, and what work it did. Apart
// from the pass and the matchers, which all speak it, so that none includes another for a type.
#pragma once

#include "matching/lcs_kernel.h"
#include "matching/match_score.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace tallowick {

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

/// Every match mode, Name first.
std::span<const MatchMode> AllMatchModes();

/// The mode's name on the command line and in settings: "name", "title".
std::string_view MatchModeName(MatchMode mode);

/// The mode of a name (as MatchModeName gives it), or nothing.
std::optional<MatchMode> MatchModeNamed(std::string_view name);

/// Whether rows matched in the mode say how each was matched (a listing's Match field, see
/// MatchKind): every mode but Name, whose rows are all matched alike.
bool SaysHowRowsMatched(MatchMode mode);

/// What decides a lookup's rows: the same options over the same files give the same rows,
/// whichever front end asks.
struct MatchOptions {
    MatchMode mode = MatchMode::Name;
    /// Names are compared without what stands in () and []; with MatchMode::Title it plays no
    /// part.
    bool ignoreBrackets = false;
    /// Candidates to list per row, up to kMaxCandidates.
    std::size_t candidates = 0;
    /// A match scoring below this is taken away, its candidates still listed (see
    /// DropMatchesBelow); from kAcceptScore, which takes none away, to 2.
    double minimumScore = kAcceptScore;

    bool operator==(const MatchOptions&) const = default;
};

/// How a lookup pass runs: what it matches, and on what. Only `match` changes the rows.
struct LookupOptions {
    MatchOptions match = {};
    LcsKernel kernel = LcsKernel::Auto; ///< must be supported here (see IsKernelSupported)
    unsigned threads = 0;               ///< worker threads; 0 for one per processor core
};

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

} // namespace tallowick
