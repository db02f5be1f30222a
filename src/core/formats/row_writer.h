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

/// What a listing laid out for a front end holds besides its rows (see LaidOutRows): each row's
/// copy relative to the destination after its New Name (the column "Target" in the table, TSV
/// and CSV, "target" in JSON), and what each row was laid out by (the last columns "Layout",
/// "System" and "Media" in TSV and CSV, "layout", "system" and "media" in JSON): the layout, the
/// same on every row, and the row's own system and media type where it carries them (the rows
/// of a collection, whose table then shows them in its first columns), else the listing's. TSV,
/// which has no header line otherwise, then begins with one that names its columns, so that a
/// plan read back knows them.
struct LayoutExtras {
    std::span<const std::string> targets; ///< one per row; empty where the row has no copy
    std::string_view layout;              ///< the layout's name: "retroarch"
    std::string_view system;              ///< the system's id: "mastersystem"; see SystemOf
    std::string_view media;               ///< the media type's name: "screenshot"; see MediaOf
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
    /// For a listing laid out for a front end; none for the plain layout.
    const LayoutExtras* layout = nullptr;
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

/// Row `i`'s target as a listing laid out writes it; empty without one.
std::string_view TargetOf(const LayoutExtras* layout, std::size_t i);

/// The system a listing laid out writes for `row`: the row's own, else the listing's.
std::string_view SystemOf(const LayoutExtras& layout, const ResultRow& row);

/// The media type a listing laid out writes for `row`: the row's own, else the listing's.
std::string_view MediaOf(const LayoutExtras& layout, const ResultRow& row);

} // namespace tallowick
