// SPDX-License-Identifier: MIT
// A saved list read back whole, for the desktop program to show again. A driver over the
// readers of formats/, as the plan is: it refuses the rows a plan refuses.
#pragma once

#include "formats/row_format.h"
#include "formats/row_reader.h"
#include "rows/listed_row.h"

#include <string>
#include <vector>

namespace tallowick {

/// A list read back whole: its rows, what of it could not be read, and the source folder it
/// names.
struct ListFile {
    std::vector<ListedRow> rows;
    std::vector<PlanProblem> problems;
    std::string sourceFolder; ///< as the list says (JSON only); empty when it does not
};

/// Reads a list that the desktop program's Save List As or tallowick-cli wrote in `format`,
/// possibly edited, with all it holds: besides the names as ReadPlan reads them (and refuses
/// them), each row's score, its candidates, what was decided by hand, and in JSON the folders.
/// TSV gives the score in its fourth field, then each candidate as a name and a score, and a
/// last field left over from those pairs says what was decided by hand; CSV takes the columns
/// "Score", "Candidate n", "Score n" and "Decided by hand" where the header has them; JSON takes
/// "score", "candidates", "decidedByHand", "sourceFolder" and "romFolder". Each row's system
/// and media type, where a listing laid out names them (the columns "System" and "Media", in
/// TSV named by a header line; "system" and "media" in JSON), go to ResultRow::system and
/// ResultRow::media as written. A score that is no
/// number, or a decision that is none of "", "match", "name" and "both", refuses its row. A
/// text that cannot be read to its end (no valid JSON, a CSV quote left open) gives no row, only
/// the problem. A table is no list: read as one, it gives no row, only a problem.
ListFile ReadListFile(std::string text, RowFormat format);

} // namespace tallowick
