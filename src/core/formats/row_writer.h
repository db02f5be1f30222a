// SPDX-License-Identifier: MIT
// The one call that writes rows out, in any format that is written, and what it takes besides
// the rows. Each format's writer is beside its reader; this is where a caller picks one.
#pragma once

#include "formats/row_format.h"
#include "rows/listed_row.h"
#include "rows/result_row.h"

#include <cstddef>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace tallowick {

/// The colour of a row's match in the table, as far as it can be trusted.
enum class RowTint { None, Strong, Fair, Doubtful };
/// What a saved list holds besides its rows, for TSV, CSV and JSON: what of each row was
/// decided by hand (in TSV a last field, "" when nothing; in CSV the column "Decided by hand"; in
/// JSON "decidedByHand"), and in JSON each row's folders ("sourceFolder", "romFolder").
struct ListExtras {
    std::span<const DecidedByHand> decidedByHand; ///< one per row
    std::string_view sourceFolder;                ///< empty: not written
    std::span<const std::string> romFolders;      ///< one per row, or none: not written
};

/// How the rows are written, beyond their format.
struct RowFormatOptions {
    /// Names terminal-safe in every format (see TerminalText): the table always shows them so,
    /// TSV and CSV only when written to a terminal; JSON is the same either way.
    bool toTerminal = false;
    /// The candidates asked of the lookup pass: the CSV's candidate columns, and the TSV's
    /// (empty where a row has fewer); JSON lists each row's candidates when it is above 0. The
    /// table lists what each row holds.
    std::size_t candidates = 0;
    /// How each row matched (MatchKindText), after the score: a field in TSV, the column
    /// "Match" in CSV and in the table, "match" in JSON (null for a row without a match).
    bool matchField = false;
    /// The table's width in columns: names are cut in the middle (see ElideMiddle) so that a
    /// line fits it; 0 for no limit.
    std::size_t tableWidth = 0;
    /// The colour of each row's Closest Match in the table (ANSI escapes); none when empty.
    std::function<RowTint(const ResultRow&)> tint = nullptr;
    /// For a saved list; none for a listing.
    const ListExtras* list = nullptr;
};

/// Writes the rows in `format`: ROM Name, Closest Match, New Name and the match's score (empty
/// for a row without a match), then each candidate's name and score: in TSV as two more fields
/// each; in CSV as the columns "Candidate 1", "Score 1", …; in JSON as "candidates", a list of
/// {"name", "score"}; in the table as an indented line each under its row. JSON Lines has no
/// writer: nothing is written in it.
void WriteRows(std::ostream& out, std::span<const ResultRow> rows, RowFormat format,
               const RowFormatOptions& options = {});

// ---- For the writers of each format ----

/// The score column of a row: empty for a row without a match.
std::string RowScore(const ResultRow& row);

/// What of row `i` was decided by hand, as a saved list writes it; empty without one.
std::string_view DecidedWord(const ListExtras* list, std::size_t i);

} // namespace tallowick
