// SPDX-License-Identifier: MIT
// The CSV reader and writer, the separator (',' or ';') told from the header; see csv_format.h.
#include "formats/csv_format.h"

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

std::string Verbatim(std::string_view name) {
    return std::string(name);
}

// One CSV record (after RFC 4180), its fields decoded in place in the text; how many bytes and
// line ends it took.
struct CsvRecord {
    std::vector<std::string_view> fields;
    std::size_t length = 0;
    std::size_t lineEnds = 0;
    bool closed = true; ///< false when a quote is left open
};

// The separator of a CSV header line: ';' where it is used more than ',' outside quotes (as
// spreadsheets save CSV where the comma is the decimal point), else ','.
char CsvSeparator(std::string_view header) {
    std::size_t commas = 0;
    std::size_t semicolons = 0;
    bool quoted = false;
    for (const char c : header.substr(0, header.find('\n'))) {
        quoted = c == '"' ? !quoted : quoted;
        commas += !quoted && c == ',' ? 1 : 0;
        semicolons += !quoted && c == ';' ? 1 : 0;
    }
    return semicolons > commas ? ';' : ',';
}

// The fields of a CSV header line, unquoted; enough to tell a header from other lines.
std::vector<std::string> CsvHeaderFields(std::string_view line) {
    const char separator = CsvSeparator(line);
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') {
            fields.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == separator && !quoted) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

} // namespace

bool IsCsvHeader(std::string_view line) {
    const std::vector<std::string> fields = CsvHeaderFields(line);
    return std::all_of(kColumnNames.begin(), kColumnNames.end(), [&](std::string_view name) {
        return std::find(fields.begin(), fields.end(), name) != fields.end();
    });
}

namespace {

// Reads the record that starts at `start` of `text` into `record`, its fields separated by
// `separator`.
void ReadCsvRecord(std::string& text, std::size_t start, char separator, CsvRecord& record) {
    record.fields.clear();
    record.lineEnds = 0;
    char* const data = text.data();
    const std::size_t end = text.size();
    std::size_t fieldStart = start; // decoded bytes are written from here on
    std::size_t out = start;
    bool quoted = false;
    std::size_t i = start;
    const auto endField = [&] { record.fields.emplace_back(data + fieldStart, out - fieldStart); };
    for (; i < end; ++i) {
        const char c = data[i];
        if (quoted) {
            if (c == '"' && i + 1 < end && data[i + 1] == '"') {
                data[out++] = '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                record.lineEnds += c == '\n' ? 1 : 0;
                data[out++] = c;
            }
        } else if (c == '"' && out == fieldStart) {
            quoted = true;
        } else if (c == separator) {
            endField();
            fieldStart = out = i + 1;
        } else if (c == '\n' || (c == '\r' && i + 1 < end && data[i + 1] == '\n')) {
            i += c == '\r' ? 2 : 1;
            ++record.lineEnds;
            break;
        } else {
            data[out++] = c;
        }
    }
    endField();
    record.closed = !quoted;
    record.length = i - start;
}

// Reads `text` as CSV, its separator told by its header line: gives each record that is not
// blank to `take`, with the line it starts on, until `take` says to stop. A quote left open ends
// the reading: gives where, or nothing.
template <typename Take> std::optional<PlanProblem> ReadCsvRecords(std::string& text, Take take) {
    DropByteOrderMark(text);
    const std::size_t headerStart = std::min(text.find_first_not_of(" \r\n"), text.size());
    const char separator = CsvSeparator(std::string_view(text).substr(headerStart));
    std::size_t line = 1;
    CsvRecord record;
    for (std::size_t start = 0; start < text.size(); start += record.length) {
        ReadCsvRecord(text, start, separator, record);
        if (!record.closed) {
            // Whatever follows the quote is one field up to the end: no row after it is read.
            return PlanProblem{line, "a quote opened in the row on this line is never closed, so "
                                     "nothing after it can be read"};
        }
        const std::size_t recordLine = line;
        line += record.lineEnds;
        if (record.fields.size() == 1 && record.fields[0].empty()) {
            continue; // a blank line
        }
        if (!take(recordLine, record.fields)) {
            break;
        }
    }
    return std::nullopt;
}

// Where the header `fields` has the column `name`, or nothing.
std::optional<std::size_t> ColumnOf(const std::vector<std::string_view>& fields,
                                    std::string_view name) {
    const auto found = std::find(fields.begin(), fields.end(), name);
    return found == fields.end() ? std::nullopt
                                 : std::optional(static_cast<std::size_t>(found - fields.begin()));
}

// Where the header `fields` has ROM Name, Closest Match and New Name; else nothing, and the
// column it lacks said to `problems`.
std::optional<std::array<std::size_t, 3>> NameColumns(const std::vector<std::string_view>& fields,
                                                      std::size_t line, ProblemSink& problems) {
    std::array<std::size_t, 3> columns{};
    for (std::size_t c = 0; c < kColumnNames.size(); ++c) {
        const auto found = ColumnOf(fields, kColumnNames[c]);
        if (!found) {
            problems.Problem(line,
                             "the header names no column \"" + std::string(kColumnNames[c]) + '"');
            return std::nullopt;
        }
        columns[c] = *found;
    }
    return columns;
}

// Whether `fields` reach every one of the name columns.
bool HoldsNameColumns(const std::vector<std::string_view>& fields,
                      const std::array<std::size_t, 3>& columns) {
    return fields.size() > *std::max_element(columns.begin(), columns.end());
}

} // namespace

std::optional<PlanProblem> ReadCsvNames(std::string& text, NameRowSink& sink) {
    std::optional<std::array<std::size_t, 3>> columns;
    std::array<std::optional<std::size_t>, kLayoutColumnNames.size()> layoutColumns;
    return ReadCsvRecords(text, [&](std::size_t line, const std::vector<std::string_view>& fields) {
        if (!columns) {
            columns = NameColumns(fields, line, sink);
            for (std::size_t c = 0; c < layoutColumns.size(); ++c) {
                layoutColumns[c] = ColumnOf(fields, kLayoutColumnNames[c]);
            }
            return columns.has_value();
        }
        if (!HoldsNameColumns(fields, *columns)) {
            sink.Problem(line, "the row has too few fields");
            return true;
        }
        const auto field = [&](std::optional<std::size_t> at) {
            return at && *at < fields.size() ? fields[*at] : std::string_view();
        };
        sink.Row(line, fields[(*columns)[0]], fields[(*columns)[1]], fields[(*columns)[2]],
                 {field(layoutColumns[0]), field(layoutColumns[1]), field(layoutColumns[2])});
        return true;
    });
}

std::optional<PlanProblem> ReadCsvList(std::string& text, ListRowSink& sink) {
    std::optional<std::array<std::size_t, 3>> names;
    std::optional<std::size_t> scoreColumn;
    std::optional<std::size_t> decidedColumn;
    std::optional<std::size_t> systemColumn;
    std::optional<std::size_t> mediaColumn;
    std::vector<std::pair<std::size_t, std::size_t>> candidateColumns; // name, score
    return ReadCsvRecords(text, [&](std::size_t line, const std::vector<std::string_view>& fields) {
        if (!names) {
            names = NameColumns(fields, line, sink);
            scoreColumn = ColumnOf(fields, "Score");
            decidedColumn = ColumnOf(fields, "Decided by hand");
            systemColumn = ColumnOf(fields, kLayoutColumnNames[1]);
            mediaColumn = ColumnOf(fields, kLayoutColumnNames[2]);
            for (std::size_t c = 1;; ++c) {
                const auto name = ColumnOf(fields, "Candidate " + std::to_string(c));
                const auto score = ColumnOf(fields, "Score " + std::to_string(c));
                if (!name || !score) {
                    break;
                }
                candidateColumns.emplace_back(*name, *score);
            }
            return names.has_value();
        }
        const auto field = [&](std::optional<std::size_t> at) {
            return at && *at < fields.size() ? fields[*at] : std::string_view();
        };
        if (!HoldsNameColumns(fields, *names)) {
            sink.Problem(line, "the row has too few fields");
            return true;
        }
        ListedRow row;
        row.row = {std::string(fields[(*names)[0]]), std::string(fields[(*names)[1]]),
                   std::string(fields[(*names)[2]])};
        row.row.system = field(systemColumn);
        row.row.media = field(mediaColumn);
        std::optional<std::string> problem =
            ReadScoreAndDecision(field(scoreColumn), field(decidedColumn), row);
        for (const auto& [nameAt, scoreAt] : candidateColumns) {
            if (problem || field(nameAt).empty()) {
                break;
            }
            const auto score = ParseScore(field(scoreAt));
            if (!score) {
                problem = NotAScore(field(scoreAt));
                break;
            }
            row.row.candidates.push_back({std::string(field(nameAt)), *score});
        }
        sink.Row(line, std::move(row), std::move(problem));
        return true;
    });
}

void WriteCsv(std::ostream& out, std::span<const ResultRow> rows, const RowFormatOptions& options) {
    // As they are for a file, terminal-safe for a person.
    const auto name = options.toTerminal ? TerminalText : Verbatim;
    const std::size_t candidateColumns = options.candidates;
    const ListExtras* const list = options.list;
    const LayoutExtras* const layout = options.layout;
    const auto field = [&](std::string_view text) { return CsvField(name(text)); };
    out << "ROM Name,Closest Match,New Name" << (layout != nullptr ? ",Target" : "") << ",Score";
    if (options.matchField) {
        out << ",Match";
    }
    for (std::size_t c = 1; c <= candidateColumns; ++c) {
        out << ",Candidate " << c << ",Score " << c;
    }
    if (list != nullptr) {
        out << ",Decided by hand";
    }
    if (layout != nullptr) {
        for (const std::string_view column : kLayoutColumnNames) {
            out << ',' << column;
        }
    }
    out << "\r\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ResultRow& row = rows[i];
        out << field(row.romName) << ',' << field(row.closestMatch) << ',' << field(row.newName);
        if (layout != nullptr) {
            out << ',' << field(TargetOf(layout, i));
        }
        out << ',' << RowScore(row);
        if (options.matchField) {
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
        if (layout != nullptr) {
            out << ',' << field(layout->layout) << ',' << field(SystemOf(*layout, row)) << ','
                << field(MediaOf(*layout, row));
        }
        out << "\r\n";
    }
}

} // namespace tallowick
