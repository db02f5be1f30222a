// SPDX-License-Identifier: MIT
// The table's writer: columns fitted to the terminal, tints as escape sequences; see
// table_format.h.
#include "formats/table_format.h"

#include "formats/text_lines.h"
#include "output/text_encoders.h"
#include "rows/score_text.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace tallowick {

namespace {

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
constexpr std::size_t kNarrowestName = 8;

// The table's columns; Target and Match only where asked for, System and Media (shown first)
// only where the rows carry them.
enum Column : std::size_t {
    kRomName,
    kClosestMatch,
    kNewName,
    kTarget,
    kScore,
    kMatch,
    kSystem,
    kMedia,
    kColumns
};
// The texts of a line's cells as they stand in its row; each made terminal-safe as it is written.
using Cells = std::array<std::string_view, kColumns>;

constexpr Cells kHeader = {"ROM Name", "Closest Match", "New Name", kTargetColumn,
                           "Score",    "Match",         "System",   "Media"};

// The cells of a row whose Target is `target` and whose score reads `score`.
Cells CellsOf(const ResultRow& row, std::string_view target, std::string_view score) {
    return {row.romName, row.closestMatch, row.newName, target, score, MatchKindText(row.matchedBy),
            row.system,  row.media};
}

bool IsNameColumn(std::size_t column) {
    return column <= kTarget;
}

// Narrows the name columns among the `shown` columns of `widths` (the widest first, all to one
// cap) until a line takes no more than `tableWidth`; never below kNarrowestName.
void FitNameColumns(std::array<std::size_t, kColumns>& widths,
                    const std::vector<std::size_t>& shown, std::size_t tableWidth) {
    std::size_t fixed = kColumnGap * (shown.size() - 1);
    std::size_t widest = 0;
    for (const std::size_t column : shown) {
        if (IsNameColumn(column)) {
            widest = std::max(widest, widths[column]);
        } else {
            fixed += widths[column];
        }
    }
    const std::size_t room = tableWidth > fixed ? tableWidth - fixed : 0;
    const auto widthUnder = [&](std::size_t cap) {
        std::size_t total = 0;
        for (const std::size_t column : shown) {
            total += IsNameColumn(column) ? std::min(widths[column], cap) : 0;
        }
        return total;
    };
    std::size_t cap = widest;
    while (cap > kNarrowestName && widthUnder(cap) > room) {
        --cap;
    }
    for (const std::size_t column : shown) {
        if (IsNameColumn(column)) {
            widths[column] = std::min(widths[column], cap);
        }
    }
}

// Appends the cell's terminal text to `line`: cut in the middle to `width` columns where it is
// wider, in `tint` where one is given, then padded to the column's width and the gap after it.
void AppendCell(std::string& line, std::string_view cell, std::size_t width,
                std::string_view tint) {
    line += tint;
    std::size_t cellWidth = TerminalWidth(cell);
    if (cellWidth <= width) {
        AppendTerminalText(line, cell);
    } else {
        const std::string cut = ElideMiddle(TerminalText(cell), width);
        cellWidth = DisplayWidth(cut);
        line += cut;
    }
    if (!tint.empty()) {
        line += kTintEnd;
    }
    line.append(width - cellWidth + kColumnGap, ' ');
}

} // namespace

void WriteTable(std::ostream& out, std::span<const ResultRow> rows,
                const RowFormatOptions& options) {
    std::vector<std::size_t> shown;
    if (std::ranges::any_of(rows, [](const ResultRow& row) { return !row.system.empty(); })) {
        shown = {kSystem, kMedia};
    }
    shown.insert(shown.end(), {kRomName, kClosestMatch, kNewName});
    if (options.layout != nullptr) {
        shown.push_back(kTarget);
    }
    shown.push_back(kScore);
    if (options.matchField) {
        shown.push_back(kMatch);
    }
    // The names are made terminal-safe where they are measured and again where they are
    // written, not kept: a collection's table is tens of thousands of names.
    std::array<std::size_t, kColumns> widths{};
    const auto widen = [&](const Cells& cells) {
        for (const std::size_t column : shown) {
            widths[column] = std::max(widths[column], TerminalWidth(cells[column]));
        }
    };
    widen(kHeader);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string score = RowScore(rows[i]);
        widen(CellsOf(rows[i], TargetOf(options.layout, i), score));
    }
    if (options.tableWidth > 0) {
        FitNameColumns(widths, shown, options.tableWidth);
    }
    std::string line;
    const auto writeLine = [&](const Cells& cells, std::string_view tint) {
        line.clear();
        for (const std::size_t column : shown) {
            AppendCell(line, cells[column], widths[column],
                       column == kClosestMatch ? tint : std::string_view());
        }
        line.erase(line.find_last_not_of(' ') + 1);
        line += '\n';
        out.write(line.data(), static_cast<std::streamsize>(line.size()));
    };
    writeLine(kHeader, {});
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ResultRow& row = rows[i];
        const std::string score = RowScore(row);
        writeLine(CellsOf(row, TargetOf(options.layout, i), score),
                  options.tint ? TintStart(options.tint(row)) : std::string_view());
        // Under its row, a line per candidate, indented so that the rows stand out.
        for (std::size_t c = 0; c < row.candidates.size(); ++c) {
            out << "    " << c + 1 << ". " << TerminalText(row.candidates[c].fileName) << "  "
                << ScoreText(row.candidates[c].score) << '\n';
        }
    }
}

} // namespace tallowick
