// SPDX-License-Identifier: MIT
#pragma once

#include "rows/copy_row.h"
#include "rows/listed_row.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallowick {

/// The formats a plan may come in: those tallowick-cli writes, and JSON Lines (an object per
/// line, as jq -c writes them).
enum class PlanFormat { Tsv, Csv, Json, JsonLines };

/// The format named `name` ("tsv", "csv", "json", "jsonl"), or nothing for an unknown name.
std::optional<PlanFormat> ParsePlanFormat(std::string_view name);

/// The format of a plan by its text, told by its first line that is not blank (after a UTF-8
/// byte order mark): TSV when it holds a tab (every row tallowick-cli writes in TSV does, and no
/// line of the others), JSON when it begins with '[', JSON Lines with '{', CSV when it is a
/// header that names the columns ROM Name, Closest Match and New Name, separated by ',' or ';'.
/// Else the extension of `path` tells (.tsv, .csv, .json, .jsonl), else TSV.
PlanFormat DetectPlanFormat(std::string_view text, std::string_view path = {});

/// A part of a plan that could not be read.
struct PlanProblem {
    std::size_t line = 0;
    std::string reason;
};

/// Bytes that names are views of, kept in place as long as the store lives, moves included.
class NameStore {
public:
    /// Keeps `text` and gives it back, to be read and decoded in place.
    std::string& Adopt(std::string text);
    /// Keeps a copy of `name` and gives a view of the copy.
    std::string_view Keep(std::string_view name);

private:
    std::vector<std::unique_ptr<std::string>> m_adopted;
    std::vector<std::unique_ptr<std::string>> m_kept; ///< the blocks Keep appends to
};

/// What a plan holds, and what of it could not be read. Its rows are three lists side by side,
/// so that the copies and the ROM names go on to the copy as they are; the names are views of
/// the plan's own bytes.
struct Plan {
    std::vector<std::size_t> lines;         ///< where each row starts in the plan, from 1
    std::vector<std::string_view> romNames; ///< each row's ROM Name
    std::vector<CopyRow> copies;            ///< each row's Closest Match and New Name
    std::vector<PlanProblem> problems;
    /// Rows that are copied, but not quite as their New Name may have been meant.
    std::vector<PlanProblem> warnings;
    NameStore names; ///< what the names are views of

    std::size_t RowCount() const { return copies.size(); }
};

/// Reads a plan: the rows that tallowick-cli writes in `format`, possibly edited, as a
/// spreadsheet or a script may have saved them (a UTF-8 byte order mark, CR LF line ends). A
/// row whose Closest Match or New Name is no plain file name is refused with its line (a row
/// without a Closest Match has nothing to copy and is kept as it is). An empty New Name is
/// proposed as a lookup would: the ROM's base name with the match's extension; a New Name whose
/// extension is not its match's is kept, with a warning. TSV gives the names back byte for
/// byte (its escapes \t \n \r \\ decoded) and passes over a header line of the column names;
/// CSV takes its columns by the header's names, fields separated by ',' or by ';' as the header
/// is, quoted or not; JSON and JSON Lines take "romName", "closestMatch" and "newName" of each
/// object (bytes that were not UTF-8 came out as U+FFFD and stay so); a JSON plan that is no
/// valid JSON gives no row and says where and why, a line of JSON Lines that is none is refused
/// alone. Rows may be removed or reordered and columns added; blank lines are passed over. The
/// names of TSV and CSV are decoded in the text itself, which the plan keeps.
Plan ReadPlan(std::string text, PlanFormat format);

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
/// "score", "candidates", "decidedByHand", "sourceFolder" and "romFolder". A score that is no
/// number, or a decision that is none of "", "match", "name" and "both", refuses its row.
ListFile ReadListFile(std::string text, PlanFormat format);

} // namespace tallowick
