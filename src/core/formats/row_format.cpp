// SPDX-License-Identifier: MIT
// The names of the formats and the detection of a format by content; see row_format.h.
#include "formats/row_format.h"

#include "formats/csv_format.h"
#include "formats/text_lines.h"
#include "rows/name_parts.h"

#include <array>
#include <utility>

namespace tallowick {

// Matches `name` exactly and with case, so "JSON" or " json" gives nothing rather than a format.
std::optional<RowFormat> ParseRowFormat(std::string_view name) {
    constexpr std::array<std::pair<std::string_view, RowFormat>, 5> kNames = {{
        {"table", RowFormat::Table},
        {"tsv", RowFormat::Tsv},
        {"csv", RowFormat::Csv},
        {"json", RowFormat::Json},
        {"jsonl", RowFormat::JsonLines},
    }};
    for (const auto& [known, format] : kNames) {
        if (name == known) {
            return format;
        }
    }
    return std::nullopt;
}

RowFormat DetectRowFormat(std::string_view text, std::string_view path) {
    Lines lines(WithoutByteOrderMark(text));
    std::string_view line;
    // The condition does all the work: it stops on the first line that is not blank, or when no
    // line is left.
    while (lines.Next(line) && IsBlank(line)) {
    }
    // The tab is sought on the whole line before any bracket, so a line holding a tab anywhere is
    // TSV, even one that begins with '[' or '{'.
    if (line.find('\t') != std::string_view::npos) {
        return RowFormat::Tsv;
    }
    // Only leading spaces are skipped: "  [" gives "[". For a line of spaces alone
    // find_first_not_of gives npos, and the min turns it into the line's size, so `start` is empty
    // and substr is never handed a position past the end.
    const std::string_view start = line.substr(std::min(line.find_first_not_of(' '), line.size()));
    if (start.starts_with('[')) {
        return RowFormat::Json;
    }
    if (start.starts_with('{')) {
        return RowFormat::JsonLines;
    }
    // The header test gets the line as it stands, leading spaces included.
    if (IsCsvHeader(line)) {
        return RowFormat::Csv;
    }
    // The extension is compared without ASCII case, so "rows.JSONL" gives JSON Lines.
    const std::string_view extension = ExtensionOf(FileNameOf(path));
    const std::array<std::pair<std::string_view, RowFormat>, 4> byExtension = {
        {{".csv", RowFormat::Csv},
         {".json", RowFormat::Json},
         {".jsonl", RowFormat::JsonLines},
         {".tsv", RowFormat::Tsv}}};
    for (const auto& [name, format] : byExtension) {
        if (EqualIgnoringAsciiCase(extension, name)) {
            return format;
        }
    }
    return RowFormat::Tsv;
}

} // namespace tallowick
