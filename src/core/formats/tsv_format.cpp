// SPDX-License-Identifier: MIT
// The TSV reader and writer; see tsv_format.h.
#include "formats/tsv_format.h"

#include "formats/text_lines.h"
#include "output/text_encoders.h"
#include "rows/score_text.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace tallowick {

namespace {

constexpr std::string_view kBadEscape =
    "a backslash must be followed by t, n, r or another backslash";
constexpr std::string_view kTooFewFields =
    "expected ROM Name, Closest Match and New Name, tab-separated";

// A header line that names the columns as the other formats do, as a spreadsheet adds it.
bool IsTsvHeader(std::string_view line) {
    for (const std::string_view name : kColumnNames) {
        const std::size_t tab = line.find('\t');
        if (line.substr(0, tab) != name) {
            return false;
        }
        line.remove_prefix(tab == std::string_view::npos ? line.size() : tab + 1);
    }
    return true;
}

// Takes away the byte order mark a spreadsheet puts before a file. In TSV, the byte-exact
// format, only before a header line: else it is the start of the first ROM Name.
void DropTsvByteOrderMark(std::string& text) {
    const std::string_view rest = WithoutByteOrderMark(text);
    if (rest.size() < text.size() && IsTsvHeader(rest.substr(0, rest.find_first_of("\r\n")))) {
        DropByteOrderMark(text);
    }
}

// Gives each line of TSV that is not blank, nor a header line at the start, to `take`, with its
// number and its tab-separated fields as they stand in `text`, still encoded; the fields of a
// header line to `takeHeader`.
template <typename Take, typename TakeHeader>
void ReadTsvRecords(std::string& text, Take take, TakeHeader takeHeader) {
    DropTsvByteOrderMark(text);
    Lines lines(text);
    std::vector<std::string_view> fields;
    bool firstLine = true;
    for (std::string_view line; lines.Next(line);) {
        if (IsBlank(line)) {
            continue;
        }
        fields.clear();
        for (std::string_view rest = line;;) {
            const std::size_t tab = rest.find('\t');
            fields.push_back(rest.substr(0, tab));
            if (tab == std::string_view::npos) {
                break;
            }
            rest.remove_prefix(tab + 1);
        }
        if (std::exchange(firstLine, false) && IsTsvHeader(line)) {
            takeHeader(fields);
            continue;
        }
        take(lines.Number(), fields);
    }
}

// Where a header line has the columns of a listing laid out for a front end (see LayoutExtras).
using LayoutColumns = std::array<std::optional<std::size_t>, kLayoutColumnNames.size()>;

LayoutColumns LayoutColumnsOf(const std::vector<std::string_view>& header) {
    LayoutColumns columns;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const auto found = std::find(header.begin(), header.end(), kLayoutColumnNames[c]);
        if (found != header.end()) {
            columns[c] = static_cast<std::size_t>(found - header.begin());
        }
    }
    return columns;
}

// Whether the fifth of a row's TSV fields says how the row matched, as a listing by title writes
// it: "exact", "title" or "fuzzy", or empty for a row without a match; an empty field is told
// from a candidate's empty name (of a row with fewer candidates) by the name that follows it.
bool HoldsMatchField(const std::vector<std::string_view>& fields) {
    if (fields.size() <= 4) {
        return false;
    }
    if (MatchKindNamed(fields[4])) {
        return true;
    }
    return fields[4].empty() && fields.size() > 5 && !fields[5].empty();
}

// The header line of a listing laid out for a front end, which names its columns.
void WriteTsvHeader(std::ostream& out, const RowFormatOptions& options) {
    std::string line;
    for (const std::string_view column : kColumnNames) {
        line += column;
        line += '\t';
    }
    line += kTargetColumn;
    line += "\tScore";
    if (options.matchField) {
        line += "\tMatch";
    }
    for (std::size_t c = 1; c <= options.candidates; ++c) {
        line += "\tCandidate " + std::to_string(c) + "\tScore " + std::to_string(c);
    }
    if (options.list != nullptr) {
        line += "\tDecided by hand";
    }
    for (const std::string_view column : kLayoutColumnNames) {
        line += '\t';
        line += column;
    }
    out << line << '\n';
}

} // namespace

void ReadTsvNames(std::string& text, NameRowSink& sink) {
    LayoutColumns layoutColumns;
    const auto takeHeader = [&](const std::vector<std::string_view>& header) {
        layoutColumns = LayoutColumnsOf(header);
    };
    ReadTsvRecords(
        text,
        [&](std::size_t line, const std::vector<std::string_view>& fields) {
            if (fields.size() < 3) {
                sink.Problem(line, std::string(kTooFewFields));
                return;
            }
            std::array<std::optional<std::string_view>, 3 + kLayoutColumnNames.size()> names;
            for (std::size_t i = 0; i < 3; ++i) {
                names[i] = UnescapeTsvInPlace(text, fields[i]);
            }
            for (std::size_t c = 0; c < layoutColumns.size(); ++c) {
                const auto at = layoutColumns[c];
                names[3 + c] = at && *at < fields.size() ? UnescapeTsvInPlace(text, fields[*at])
                                                         : std::optional<std::string_view>("");
            }
            if (std::find(names.begin(), names.end(), std::nullopt) != names.end()) {
                sink.Problem(line, std::string(kBadEscape));
                return;
            }
            sink.Row(line, *names[0], *names[1], *names[2], {*names[3], *names[4], *names[5]});
        },
        takeHeader);
}

// The columns of a listing laid out for a front end (its Target and what it was laid out by)
// that a saved list does not read, by their place in the header, last first; none without one.
std::vector<std::size_t> LayoutColumnsDropped(const std::vector<std::string_view>& header) {
    std::vector<std::size_t> dropped;
    for (std::size_t c = 0; c < header.size(); ++c) {
        if (header[c] == kTargetColumn ||
            std::find(kLayoutColumnNames.begin(), kLayoutColumnNames.end(), header[c]) !=
                kLayoutColumnNames.end()) {
            dropped.insert(dropped.begin(), c);
        }
    }
    return dropped;
}

void ReadTsvList(std::string& text, ListRowSink& sink) {
    std::vector<std::string_view> fields;
    std::vector<std::size_t> dropped;
    LayoutColumns layoutColumns;
    ReadTsvRecords(
        text,
        [&](std::size_t line, const std::vector<std::string_view>& encoded) {
            fields.clear();
            for (const std::string_view field : encoded) {
                const auto decoded = UnescapeTsvInPlace(text, field);
                if (!decoded) {
                    fields.clear();
                    break;
                }
                fields.push_back(*decoded);
            }
            if (fields.empty()) {
                sink.Problem(line, std::string(kBadEscape));
                return;
            }
            // The row's system and media type, before their columns are dropped.
            const auto layoutField = [&](std::size_t c) {
                const auto at = layoutColumns[c];
                return std::string(at && *at < fields.size() ? fields[*at] : std::string_view());
            };
            std::string system = layoutField(1);
            std::string media = layoutField(2);
            for (const std::size_t column : dropped) {
                if (column < fields.size()) {
                    fields.erase(fields.begin() + static_cast<std::ptrdiff_t>(column));
                }
            }
            if (fields.size() < 3) {
                sink.Problem(line, std::string(kTooFewFields));
                return;
            }
            if (HoldsMatchField(fields)) {
                fields.erase(fields.begin() + 4);
            }
            ListedRow row;
            row.row = {std::string(fields[0]), std::string(fields[1]), std::string(fields[2])};
            row.row.system = std::move(system);
            row.row.media = std::move(media);
            // ROM Name, Closest Match, New Name, Score, then pairs of fields, then the decision.
            const bool decisionWritten = fields.size() > 3 && (fields.size() - 4) % 2 == 1;
            const std::size_t pairsEnd = fields.size() - (decisionWritten ? 1 : 0);
            std::optional<std::string> problem =
                ReadScoreAndDecision(fields.size() > 3 ? fields[3] : std::string_view(),
                                     decisionWritten ? fields.back() : std::string_view(), row);
            // Pairs left empty stand for candidates a row has fewer of than others.
            for (std::size_t f = 4; !problem && f + 1 < pairsEnd && !fields[f].empty(); f += 2) {
                const auto score = ParseScore(fields[f + 1]);
                if (!score) {
                    problem = NotAScore(fields[f + 1]);
                    break;
                }
                row.row.candidates.push_back({std::string(fields[f]), *score});
            }
            sink.Row(line, std::move(row), std::move(problem));
        },
        [&](const std::vector<std::string_view>& header) {
            dropped = LayoutColumnsDropped(header);
            layoutColumns = LayoutColumnsOf(header);
        });
}

// Every row has as many fields as the others: a row with fewer candidates than asked for gets
// empty ones, so that tools that read columns by position (cut, awk, spreadsheets) line up.
// Each line is put together first and written whole: a write to the stream costs more than
// the text of a field does.
void WriteTsv(std::ostream& out, std::span<const ResultRow> rows, const RowFormatOptions& options) {
    // Byte-exact for a file, terminal-safe for a person.
    const bool toTerminal = options.toTerminal;
    std::string line;
    const auto add = [&](std::string_view name) {
        if (toTerminal) {
            AppendTerminalText(line, name);
        } else {
            AppendEscapedTsv(line, name);
        }
    };
    const std::size_t candidateColumns = options.candidates;
    const ListExtras* const list = options.list;
    const LayoutExtras* const layout = options.layout;
    if (layout != nullptr) {
        WriteTsvHeader(out, options);
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ResultRow& row = rows[i];
        line.clear();
        add(row.romName);
        line += '\t';
        add(row.closestMatch);
        line += '\t';
        add(row.newName);
        line += '\t';
        if (layout != nullptr) {
            add(TargetOf(layout, i));
            line += '\t';
        }
        line += RowScore(row);
        if (options.matchField) {
            line += '\t';
            line += MatchKindText(row.matchedBy);
        }
        for (std::size_t c = 0; c < std::max(candidateColumns, row.candidates.size()); ++c) {
            if (c < row.candidates.size()) {
                line += '\t';
                add(row.candidates[c].fileName);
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
        if (layout != nullptr) {
            for (const std::string_view field :
                 {layout->layout, SystemOf(*layout, row), MediaOf(*layout, row)}) {
                line += '\t';
                add(field);
            }
        }
        line += '\n';
        out.write(line.data(), static_cast<std::streamsize>(line.size()));
    }
}

} // namespace tallowick
