// SPDX-License-Identifier: MIT
// The table's writer: columns fitted to the terminal, tints as escape sequences; see
// table_format.h.
#include "formats/table_format.h"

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

} // namespace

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

} // namespace tallowick
