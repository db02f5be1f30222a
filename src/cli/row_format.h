// SPDX-License-Identifier: MIT
#pragma once

#include "matching/lookup_pass.h"

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace tallowick::cli {

enum class RowFormat { Table, Tsv, Csv, Json };

/// The format named `name` ("table", "tsv", "csv", "json"), or nothing for an unknown name.
std::optional<RowFormat> ParseRowFormat(std::string_view name);

/// Writes the rows in `format`: ROM Name, Closest Match, New Name and the match's score. The
/// table always shows names terminal-safe (see TerminalText); TSV and CSV do so only when
/// written `toTerminal`, and are byte-exact otherwise; JSON is the same either way.
void WriteRows(std::ostream& out, std::span<const ResultRow> rows, RowFormat format,
               bool toTerminal = false);

/// The score as the shortest text that reads back as the same single-precision number; empty
/// for a row without a match.
std::string ScoreText(const ResultRow& row);

} // namespace tallowick::cli
