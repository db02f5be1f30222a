// SPDX-License-Identifier: MIT
#include "output/row_format.h"

#include "output/text_encoders.h"
#include "rows/score_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace tallowick {

namespace {

// The text of one name in a row format: byte-exact for a file, terminal-safe for a person.
using NameEncoder = std::string (*)(std::string_view);

std::string Verbatim(std::string_view name) {
    return std::string(name);
}

// The score column of a row: empty for a row without a match.
std::string RowScore(const ResultRow& row) {
    return row.closestMatch.empty() ? std::string() : ScoreText(row.score);
}

// The escape sequence that starts a tint at a terminal (green, yellow, red), and the one that
// ends it.
std::string_view TintStart(RowTint tint) {
    switch (tint) {
    case RowTint::Strong:
        return "\x1b[32m";
    case RowTint::Fair:
        return "\x1b[33m";
    case RowTint::Doubtful:
        return "\x1b[31m";
    case RowTint::None:
        break;
    }
    return {};
}
constexpr std::string_view kTintEnd = "\x1b[0m";
constexpr std::size_t kColumnGap = 2;
constexpr std::size_t kNameColumns = 3; // ROM Name, Closest Match, New Name
constexpr std::size_t kNarrowestName = 8;

// Narrows the name columns among `widths` (the widest first, all to one cap) until a line of
// `columns` columns takes no more than `tableWidth`; never below kNarrowestName.
void FitNameColumns(std::array<std::size_t, 5>& widths, std::size_t columns,
                    std::size_t tableWidth) {
    std::size_t fixed = kColumnGap * (columns - 1);
    for (std::size_t i = kNameColumns; i < columns; ++i) {
        fixed += widths[i];
    }
    const std::size_t room = tableWidth > fixed ? tableWidth - fixed : 0;
    const auto widthUnder = [&](std::size_t cap) {
        std::size_t total = 0;
        for (std::size_t i = 0; i < kNameColumns; ++i) {
            total += std::min(widths[i], cap);
        }
        return total;
    };
    std::size_t cap = *std::max_element(widths.begin(), widths.begin() + kNameColumns);
    while (cap > kNarrowestName && widthUnder(cap) > room) {
        --cap;
    }
    for (std::size_t i = 0; i < kNameColumns; ++i) {
        widths[i] = std::min(widths[i], cap);
    }
}

void WriteTable(std::ostream& out, std::span<const ResultRow> rows,
                const RowFormatOptions& options) {
    using Line = std::array<std::string, 5>;
    const std::size_t columns = options.matchField ? 5 : 4;
    std::vector<Line> lines;
    lines.reserve(rows.size() + 1);
    lines.push_back({"ROM Name", "Closest Match", "New Name", "Score", "Match"});
    for (const ResultRow& row : rows) {
        lines.push_back({TerminalText(row.romName), TerminalText(row.closestMatch),
                         TerminalText(row.newName), RowScore(row),
                         std::string(MatchKindText(row.matchedBy))});
    }
    std::array<std::size_t, 5> widths{};
    for (const Line& line : lines) {
        for (std::size_t i = 0; i < columns; ++i) {
            widths[i] = std::max(widths[i], DisplayWidth(line[i]));
        }
    }
    if (options.tableWidth > 0) {
        FitNameColumns(widths, columns, options.tableWidth);
    }
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const std::string_view tint =
            l > 0 && options.tint ? TintStart(options.tint(rows[l - 1])) : std::string_view();
        std::string text;
        for (std::size_t i = 0; i < columns; ++i) {
            const std::string cell = ElideMiddle(lines[l][i], widths[i]);
            const bool tinted = i == 1 && !tint.empty();
            text += tinted ? std::string(tint) + cell + std::string(kTintEnd) : cell;
            text.append(widths[i] - DisplayWidth(cell) + kColumnGap, ' ');
        }
        text.erase(text.find_last_not_of(' ') + 1);
        out << text << '\n';
        // Under its row, a line per candidate, indented so that the rows stand out.
        const auto& candidates = l == 0 ? std::vector<Candidate>() : rows[l - 1].candidates;
        for (std::size_t c = 0; c < candidates.size(); ++c) {
            out << "    " << c + 1 << ". " << TerminalText(candidates[c].fileName) << "  "
                << ScoreText(candidates[c].score) << '\n';
        }
    }
}

// Every row has as many fields as the others: a row with fewer candidates than asked for gets
// empty ones, so that tools that read columns by position (cut, awk, spreadsheets) line up.
// What of row `i` was decided by hand, as a saved list writes it; empty without one.
std::string_view DecidedWord(const ListExtras* list, std::size_t i) {
    return list != nullptr && i < list->decidedByHand.size()
               ? DecidedByHandWord(list->decidedByHand[i])
               : std::string_view();
}

// Each line is put together first and written whole: a write to the stream costs more than
// the text of a field does.
void WriteTsv(std::ostream& out, std::span<const ResultRow> rows, NameEncoder name,
              std::size_t candidateColumns, bool matchField, const ListExtras* list) {
    std::string line;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ResultRow& row = rows[i];
        line.clear();
        line += name(row.romName);
        line += '\t';
        line += name(row.closestMatch);
        line += '\t';
        line += name(row.newName);
        line += '\t';
        line += RowScore(row);
        if (matchField) {
            line += '\t';
            line += MatchKindText(row.matchedBy);
        }
        for (std::size_t c = 0; c < std::max(candidateColumns, row.candidates.size()); ++c) {
            if (c < row.candidates.size()) {
                line += '\t';
                line += name(row.candidates[c].fileName);
                line += '\t';
                line += ScoreText(row.candidates[c].score);
            } else {
                line += "\t\t";
            }
        }
        // After the pairs of candidate fields: an odd field out says what was decided by hand.
        if (list != nullptr) {
            line += '\t';
            line += DecidedWord(list, i);
        }
        line += '\n';
        out.write(line.data(), static_cast<std::streamsize>(line.size()));
    }
}

void WriteCsv(std::ostream& out, std::span<const ResultRow> rows, NameEncoder name,
              std::size_t candidateColumns, bool matchField, const ListExtras* list) {
    const auto field = [&](std::string_view text) { return CsvField(name(text)); };
    out << "ROM Name,Closest Match,New Name,Score";
    if (matchField) {
        out << ",Match";
    }
    for (std::size_t c = 1; c <= candidateColumns; ++c) {
        out << ",Candidate " << c << ",Score " << c;
    }
    out << (list != nullptr ? ",Decided by hand\r\n" : "\r\n");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ResultRow& row = rows[i];
        out << field(row.romName) << ',' << field(row.closestMatch) << ',' << field(row.newName)
            << ',' << RowScore(row);
        if (matchField) {
            out << ',' << MatchKindText(row.matchedBy);
        }
        for (std::size_t c = 0; c < candidateColumns; ++c) {
            if (c < row.candidates.size()) {
                out << ',' << field(row.candidates[c].fileName) << ','
                    << ScoreText(row.candidates[c].score);
            } else {
                out << ",,";
            }
        }
        if (list != nullptr) {
            out << ',' << DecidedWord(list, i);
        }
        out << "\r\n";
    }
}

void WriteJson(std::ostream& out, std::span<const ResultRow> rows, bool withCandidates,
               bool matchField, const ListExtras* list) {
    out << '[';
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ResultRow& row = rows[i];
        const std::string score = RowScore(row);
        out << (i == 0 ? "\n" : ",\n") << "  {\"romName\": " << JsonString(row.romName)
            << ", \"closestMatch\": " << JsonString(row.closestMatch)
            << ", \"newName\": " << JsonString(row.newName)
            << ", \"score\": " << (score.empty() ? "null" : score);
        if (matchField) {
            const std::string_view match = MatchKindText(row.matchedBy);
            out << ", \"match\": " << (match.empty() ? "null" : JsonString(match));
        }
        if (withCandidates) {
            out << ", \"candidates\": [";
            for (std::size_t c = 0; c < row.candidates.size(); ++c) {
                out << (c == 0 ? "" : ", ")
                    << "{\"name\": " << JsonString(row.candidates[c].fileName)
                    << ", \"score\": " << ScoreText(row.candidates[c].score) << '}';
            }
            out << ']';
        }
        if (list != nullptr) {
            out << ", \"decidedByHand\": " << JsonString(DecidedWord(list, i));
            if (!list->sourceFolder.empty()) {
                out << ", \"sourceFolder\": " << JsonString(list->sourceFolder);
            }
            if (i < list->romFolders.size()) {
                out << ", \"romFolder\": " << JsonString(list->romFolders[i]);
            }
        }
        out << '}';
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

void WriteRows(std::ostream& out, std::span<const ResultRow> rows, RowFormat format,
               const RowFormatOptions& options) {
    switch (format) {
    case RowFormat::Table:
        WriteTable(out, rows, options);
        break;
    case RowFormat::Tsv:
        WriteTsv(out, rows, options.toTerminal ? TerminalText : EscapeTsv, options.candidates,
                 options.matchField, options.list);
        break;
    case RowFormat::Csv:
        WriteCsv(out, rows, options.toTerminal ? TerminalText : Verbatim, options.candidates,
                 options.matchField, options.list);
        break;
    case RowFormat::Json:
        WriteJson(out, rows, options.candidates > 0, options.matchField, options.list);
        break;
    }
}

} // namespace tallowick
