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
using Line = std::array<std::string, kColumns>;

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
    std::vector<Line> lines;
    lines.reserve(rows.size() + 1);
    lines.push_back({"ROM Name", "Closest Match", "New Name", std::string(kTargetColumn), "Score",
                     "Match", "System", "Media"});
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ResultRow& row = rows[i];
        lines.push_back({TerminalText(row.romName), TerminalText(row.closestMatch),
                         TerminalText(row.newName), TerminalText(TargetOf(options.layout, i)),
                         RowScore(row), std::string(MatchKindText(row.matchedBy)),
                         TerminalText(row.system), TerminalText(row.media)});
    }
    std::array<std::size_t, kColumns> widths{};
    for (const Line& line : lines) {
        for (const std::size_t column : shown) {
            widths[column] = std::max(widths[column], DisplayWidth(line[column]));
        }
    }
    if (options.tableWidth > 0) {
        FitNameColumns(widths, shown, options.tableWidth);
    }
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const std::string_view tint =
            l > 0 && options.tint ? TintStart(options.tint(rows[l - 1])) : std::string_view();
        std::string text;
        for (const std::size_t column : shown) {
            const std::string cell = ElideMiddle(lines[l][column], widths[column]);
            const bool tinted = column == kClosestMatch && !tint.empty();
            text += tinted ? std::string(tint) + cell + std::string(kTintEnd) : cell;
            text.append(widths[column] - DisplayWidth(cell) + kColumnGap, ' ');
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

} // namespace tallowick
