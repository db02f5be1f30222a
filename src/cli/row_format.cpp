// SPDX-License-Identifier: MIT
#include "cli/row_format.h"

#include "cli/text_encoders.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace tallowick::cli {

namespace {

// The text of one name in a row format: byte-exact for a file, terminal-safe for a person.
using NameEncoder = std::string (*)(std::string_view);

// CSV written to a file keeps each name as it is; any quoting is left to CsvField in WriteCsv.
std::string Verbatim(std::string_view name) {
    return std::string(name);
}

// All lines are built before any is written, because each column's width is the widest cell in it,
// header included. Widths come from DisplayWidth of the terminal-safe text, not from byte counts.
// Each cell is padded to its column's width plus a two-space gap: with cells "ab" and "abcd" in
// one column, the width is 4 and "ab" gets 4 - 2 + 2 = 4 spaces.
void WriteTable(std::ostream& out, std::span<const ResultRow> rows) {
    using Line = std::array<std::string, 4>;
    std::vector<Line> lines;
    lines.reserve(rows.size() + 1);
    lines.push_back({"ROM Name", "Closest Match", "New Name", "Score"});
    for (const ResultRow& row : rows) {
        lines.push_back({TerminalText(row.romName), TerminalText(row.closestMatch),
                         TerminalText(row.newName), ScoreText(row)});
    }
    std::array<std::size_t, 4> widths{};
    for (const Line& line : lines) {
        for (std::size_t i = 0; i < widths.size(); ++i) {
            widths[i] = std::max(widths[i], DisplayWidth(line[i]));
        }
    }
    for (const Line& line : lines) {
        std::string text;
        for (std::size_t i = 0; i < line.size(); ++i) {
            text += line[i];
            text.append(widths[i] - DisplayWidth(line[i]) + 2, ' ');
        }
        // This drops the padding after the last cell, and after an empty score for a row without a
        // match. On a line of spaces only, npos + 1 wraps to 0 and everything is erased.
        text.erase(text.find_last_not_of(' ') + 1);
        out << text << '\n';
    }
}

// TSV has no header line. `name` is chosen by WriteRows: escaped for a file, terminal-safe for a
// screen.
void WriteTsv(std::ostream& out, std::span<const ResultRow> rows, NameEncoder name) {
    for (const ResultRow& row : rows) {
        out << name(row.romName) << '\t' << name(row.closestMatch) << '\t' << name(row.newName)
            << '\t' << ScoreText(row) << '\n';
    }
}

void WriteCsv(std::ostream& out, std::span<const ResultRow> rows, NameEncoder name) {
    const auto field = [&](std::string_view text) { return CsvField(name(text)); };
    // The header names the columns that ReadPlan picks out by name. Lines end in CRLF, header
    // included.
    out << "ROM Name,Closest Match,New Name,Score\r\n";
    for (const ResultRow& row : rows) {
        out << field(row.romName) << ',' << field(row.closestMatch) << ',' << field(row.newName)
            << ',' << ScoreText(row) << "\r\n";
    }
}

// Each object is on its own line, and a comma comes before every object but the first. With no
// rows the output is "[]\n". A row without a match has an empty score, which is written as null.
void WriteJson(std::ostream& out, std::span<const ResultRow> rows) {
    out << '[';
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ResultRow& row = rows[i];
        const std::string score = ScoreText(row);
        out << (i == 0 ? "\n" : ",\n") << "  {\"romName\": " << JsonString(row.romName)
            << ", \"closestMatch\": " << JsonString(row.closestMatch)
            << ", \"newName\": " << JsonString(row.newName)
            << ", \"score\": " << (score.empty() ? "null" : score) << '}';
    }
    out << (rows.empty() ? "]\n" : "\n]\n");
}

} // namespace

std::optional<RowFormat> ParseRowFormat(std::string_view name) {
    if (name == "table") {
        return RowFormat::Table;
    }
    if (name == "tsv") {
        return RowFormat::Tsv;
    }
    if (name == "csv") {
        return RowFormat::Csv;
    }
    if (name == "json") {
        return RowFormat::Json;
    }
    return std::nullopt;
}

// `toTerminal` changes only TSV and CSV: the table is always terminal-safe, and JSON ignores it.
void WriteRows(std::ostream& out, std::span<const ResultRow> rows, RowFormat format,
               bool toTerminal) {
    switch (format) {
    case RowFormat::Table:
        WriteTable(out, rows);
        break;
    case RowFormat::Tsv:
        // The escapes written here (\t \n \r \\) are the ones ReadPlan's TSV reading decodes, so a
        // file written this way reads back byte for byte.
        WriteTsv(out, rows, toTerminal ? TerminalText : EscapeTsv);
        break;
    case RowFormat::Csv:
        WriteCsv(out, rows, toTerminal ? TerminalText : Verbatim);
        break;
    case RowFormat::Json:
        WriteJson(out, rows);
        break;
    }
}

// to_chars given a value and no format or precision writes the shortest text that reads back as
// the same value. 32 bytes is more than any float needs. The score is not shown when there is no
// closest match.
std::string ScoreText(const ResultRow& row) {
    if (row.closestMatch.empty()) {
        return {};
    }
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), row.score);
    return {buffer.data(), result.ptr};
}

} // namespace tallowick::cli
