// SPDX-License-Identifier: MIT
#pragma once

#include "matching/lookup_pass.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallowick::cli {

/// The formats a plan may come in: those tallowick-cli writes.
enum class PlanFormat { Tsv, Csv, Json };

/// The format named `name` ("tsv", "csv", "json"), or nothing for an unknown name.
std::optional<PlanFormat> ParsePlanFormat(std::string_view name);

/// The format of a plan by its text: JSON when it begins with '[', CSV when its first line is
/// the CSV header tallowick-cli writes, else TSV.
PlanFormat DetectPlanFormat(std::string_view text);

/// One row of a plan: the three names of a result row.
struct PlanRow {
    std::size_t line = 0; ///< where the row starts in the plan, from 1
    ResultRow row;        ///< ROM Name, Closest Match, New Name; any other column is left out
};

/// A part of a plan that could not be read.
struct PlanProblem {
    std::size_t line = 0;
    std::string reason;
};

/// What a plan holds, and what of it could not be read.
struct Plan {
    std::vector<PlanRow> rows;
    std::vector<PlanProblem> problems;
};

/// Reads a plan: the rows that tallowick-cli writes in `format`, possibly edited. TSV gives the
/// names back byte for byte (its escapes \t \n \r \\ decoded); CSV takes its columns by the
/// header's names; JSON takes "romName", "closestMatch" and "newName" of each object (bytes that
/// were not UTF-8 came out as U+FFFD and stay so). Rows may be removed or reordered and columns
/// added; blank lines are passed over.
Plan ReadPlan(std::string_view text, PlanFormat format);

} // namespace tallowick::cli
