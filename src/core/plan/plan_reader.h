// SPDX-License-Identifier: MIT
// The plan: the rows of a list read back to be copied, their names only. A driver over the
// readers of formats/: what it adds is what a plan makes of the names, whatever the format.
#pragma once

#include "formats/row_format.h"
#include "formats/row_reader.h"
#include "layouts/layout.h"
#include "layouts/media_type.h"
#include "rows/copy_row.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallowick {

/// The most bytes a plan or a saved list may hold, all of which is read into memory: a list of
/// the largest collections of ROM files, with their candidates, holds far less.
inline constexpr std::uint64_t kLargestPlan = std::uint64_t{1} << 30;
/// The longest line of a plan read from a stream, which has no size to be looked at before it
/// is read and may never end: long enough for a JSON array written on one line (as jq -c
/// writes it) of many thousand rows.
inline constexpr std::uint64_t kLongestPlanLine = std::uint64_t{16} << 20;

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

struct System;

/// What a plan's rows say they were laid out by: a listing written for a front end names its
/// layout, its system and its media type on every row.
struct PlanLayout {
    Layout layout = Layout::Plain;
    const System* system = nullptr;                ///< from BuiltInSystems(); none when not named
    std::optional<MediaType> media = std::nullopt; ///< none when not named

    bool operator==(const PlanLayout&) const = default;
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
    /// The text cannot be read to its end (a JSON syntax error, a CSV quote left open): no row
    /// is given, and the one problem says where and why.
    bool refusedWhole = false;
    NameStore names; ///< what the names are views of
    /// What the rows say they were laid out by; none for a plan whose rows say nothing of it.
    /// Read with PlanLayouts::PerRow, the first row's that says it.
    std::optional<PlanLayout> layout;
    /// Read with PlanLayouts::PerRow, what each row says it was laid out by (its system and
    /// media type none where it says nothing of them), beside `copies`; else empty.
    std::vector<PlanLayout> rowLayouts;

    std::size_t RowCount() const { return copies.size(); }
};

/// How the rows of a plan may say they were laid out.
enum class PlanLayouts {
    One,    ///< all one way: the plan of one pair of folders
    PerRow, ///< each by its own system and media type, one layout for all: a collection's plan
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
/// valid JSON, or a CSV plan with a quote left open, is refused whole (Plan::refusedWhole) and
/// says where and why, a line of JSON Lines that is none is refused alone. Rows may be removed or
/// reordered and columns added; blank lines are passed over. The names of TSV and CSV are decoded
/// in the text itself, which the plan keeps. A table is no plan: read as one, it gives no row, only
/// a problem. What rows say they were laid out by (the columns Layout, System and Media, named by
/// a header in TSV and CSV, or "layout", "system" and "media" in JSON) is the plan's layout: a row
/// that names a layout, system or media type this program does not know, or is laid out otherwise
/// than the rows before it, is refused; a row that says nothing of it is laid out as the others.
/// With PlanLayouts::PerRow, rows may name other systems and media types than the rows before
/// them (Plan::rowLayouts), but no other layout.
Plan ReadPlan(std::string text, RowFormat format, PlanLayouts layouts = PlanLayouts::One);

/// Why a row that was read cannot be copied, whatever the folders: its names would lead out of
/// them. Or nothing; a row without a Closest Match has nothing to copy, and is never refused.
std::optional<std::string> UnusableRow(std::string_view closestMatch, std::string_view newName);

} // namespace tallowick
