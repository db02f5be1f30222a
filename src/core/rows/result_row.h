// SPDX-License-Identifier: MIT
// The row of the result list: a ROM file, its closest match, its new name and its score. The
// one shape every part of the program passes rows in, from the lookup to the writers.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallowick {

/// A source file that could be the match of a ROM file.
struct Candidate {
    std::string fileName; ///< the source's file name, no folder
    float score = 0.0F;   ///< stored score (2 for an exact base name)

    bool operator==(const Candidate&) const = default;
};

/// How a row's match was found.
enum class MatchKind {
    None,  ///< the row has no match
    Exact, ///< the source is named after the ROM
    Title, ///< the source has the ROM's title, with other tags (matching by title only)
    Fuzzy, ///< the source's name is the most similar one
};

/// Every kind, in the order of their values; a new kind goes last, as saved reviews keep the
/// kinds as their numbers.
inline constexpr std::array kMatchKinds = {MatchKind::None, MatchKind::Exact, MatchKind::Title,
                                           MatchKind::Fuzzy};

/// "exact", "title", "fuzzy", or empty for None: the word the command line writes.
std::string_view MatchKindText(MatchKind kind);

/// The kind a listing's word names (as MatchKindText gives it), or nothing; never None, which
/// has no word.
std::optional<MatchKind> MatchKindNamed(std::string_view text);

/// The most candidates a lookup pass lists per row.
inline constexpr std::size_t kMaxCandidates = 10;

/// One row of the result list, in column order, and what the pass knows of it.
struct ResultRow {
    std::string romName;      ///< the ROM file's name, extension included, no folder
    std::string closestMatch; ///< the chosen source file's name, or empty when none was found
    std::string newName;      ///< ROM base name + the match's extension; empty without a match
    float score = 0.0F;       ///< stored score of the match (2 for an exact base name), 0 if none
    /// The best candidates in ranking order, as many as LookupOptions::candidates asks for:
    /// exact base names first, in listing order, then the others by score descending and
    /// listing position; none that scores 0. The first is the closest match when there is one.
    std::vector<Candidate> candidates = {};
    MatchKind matchedBy = MatchKind::None; ///< None exactly when closestMatch is empty
    /// In a collection's job, the system ("mastersystem") and media type ("screenshot") of the
    /// pair of folders the row was looked up in, by their command-line names; empty in a job of
    /// one pair of folders.
    std::string system = {};
    std::string media = {};

    bool operator==(const ResultRow&) const = default;
};

/// The row for one ROM file name and the closest source name (empty when there is none),
/// matched Exact when the source's base name is the ROM's trimmed base name, else Fuzzy.
ResultRow MakeResultRow(std::string_view romName, std::string_view closestMatch, float score);

} // namespace tallowick
