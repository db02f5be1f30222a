// SPDX-License-Identifier: MIT
// The formats rows are written in and read back from, by name and by content, for both front
// ends. Kept apart from every format's reader and writer: a caller that only names or detects a
// format needs none of them.
#pragma once

#include <optional>
#include <string_view>

namespace tallowick {

/// The formats of rows. Not every use takes all of them: a table is only written, never read
/// back; JSON Lines (an object per line, as jq -c writes them) is only read.
enum class RowFormat { Table, Tsv, Csv, Json, JsonLines };

/// The format named `name` ("table", "tsv", "csv", "json", "jsonl"), or nothing for an unknown
/// name.
std::optional<RowFormat> ParseRowFormat(std::string_view name);

/// The format of rows to read by their text, told by its first line that is not blank (after a
/// UTF-8 byte order mark): TSV when it holds a tab (every row tallowick-cli writes in TSV does,
/// and no line of the others), JSON when it begins with '[', JSON Lines with '{', CSV when it
/// is a header that names the columns ROM Name, Closest Match and New Name, separated by ','
/// or ';'. Else the extension of `path` tells (.tsv, .csv, .json, .jsonl), else TSV. Never a
/// table.
RowFormat DetectRowFormat(std::string_view text, std::string_view path = {});

} // namespace tallowick
