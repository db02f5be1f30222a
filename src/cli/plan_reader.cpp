// SPDX-License-Identifier: MIT
#include "cli/plan_reader.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

namespace tallowick::cli {

namespace {

// DetectPlanFormat takes a text as CSV only when it begins with these exact bytes, while ReadCsv
// looks for kColumnNames anywhere in the header and in any order.
constexpr std::string_view kCsvHeader = "ROM Name,Closest Match,New Name";
constexpr std::array<std::string_view, 3> kColumnNames = {"ROM Name", "Closest Match", "New Name"};

// Gives the lines of `text` one by one, with their numbers from 1; a line's end ("\n", or
// "\r\n" from an editor) is not part of it.
class Lines {
public:
    explicit Lines(std::string_view text) : m_rest(text) {}

    // Gives "a" then "b" for "a\r\nb\n", numbered 1 and 2: a final line end yields no empty last
    // line, while a blank line between others is given as an empty one and still counted.
    bool Next(std::string_view& line) {
        if (m_rest.empty()) {
            return false;
        }
        // find gives npos for a last line without '\n'; the min turns that into the text's size,
        // and the min below keeps remove_prefix within the text.
        const std::size_t end = std::min(m_rest.find('\n'), m_rest.size());
        line = m_rest.substr(0, end);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        m_rest.remove_prefix(std::min(end + 1, m_rest.size()));
        ++m_number;
        return true;
    }
    std::size_t Number() const { return m_number; }

private:
    std::string_view m_rest;
    std::size_t m_number = 0;
};

// One TSV field read back; nothing when it holds an escape that tallowick-cli never writes.
std::optional<std::string> DecodeTsvField(std::string_view field) {
    // Every byte but a backslash is kept as it is, so a name comes back byte for byte: the field
    // a\tb, written with a real backslash and t, decodes to a, a tab and b.
    std::string name;
    name.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            name += field[i];
            continue;
        }
        // A backslash at the field's very end, or before any byte but t, n, r or another
        // backslash, makes the whole field unreadable instead of being kept.
        if (++i == field.size()) {
            return std::nullopt;
        }
        switch (field[i]) {
        case 't':
            name += '\t';
            break;
        case 'n':
            name += '\n';
            break;
        case 'r':
            name += '\r';
            break;
        case '\\':
            name += '\\';
            break;
        default:
            return std::nullopt;
        }
    }
    return name;
}

// A line with n tabs gives n + 1 fields, empty ones included: an empty line gives one empty field,
// and a, tab, tab, b gives a, an empty field and b.
std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) {
            return fields;
        }
        line.remove_prefix(tab + 1);
    }
}

Plan ReadTsv(std::string_view text) {
    Plan plan;
    Lines lines(text);
    for (std::string_view line; lines.Next(line);) {
        // Lines of only spaces and tabs are skipped, but Lines still counts them, so later rows
        // keep the numbers of their own lines.
        if (line.find_first_not_of(" \t") == std::string_view::npos) {
            continue;
        }
        const std::vector<std::string_view> fields = SplitTabs(line);
        // Fields past the third are ignored, so a listing with more columns reads as its first
        // three.
        if (fields.size() < 3) {
            plan.problems.push_back(
                {lines.Number(), "expected ROM Name, Closest Match and New Name, tab-separated"});
            continue;
        }
        const auto romName = DecodeTsvField(fields[0]);
        const auto closestMatch = DecodeTsvField(fields[1]);
        const auto newName = DecodeTsvField(fields[2]);
        if (!romName || !closestMatch || !newName) {
            plan.problems.push_back({lines.Number(), "a backslash must be followed by t, n, r or "
                                                     "another backslash"});
            continue;
        }
        plan.rows.push_back({lines.Number(), {*romName, *closestMatch, *newName}});
    }
    return plan;
}

// The fields of the CSV record that starts at `text` (after RFC 4180), and how many bytes and
// line ends it took; nothing when a quote is left open.
struct CsvRecord {
    std::vector<std::string> fields;
    std::size_t length = 0;
    std::size_t lineEnds = 0;
};

std::optional<CsvRecord> ReadCsvRecord(std::string_view text) {
    CsvRecord record;
    record.fields.emplace_back();
    // A quote opens a quoted field only at a field's start; elsewhere it is an ordinary byte.
    // Inside quotes, a doubled quote is one quote, and commas and line ends belong to the field,
    // their line ends counted so that later records keep their line numbers.
    bool quoted = false;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                record.fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                record.lineEnds += c == '\n' ? 1 : 0;
                record.fields.back() += c;
            }
        } else if (c == '"' && record.fields.back().empty()) {
            quoted = true;
        } else if (c == ',') {
            record.fields.emplace_back();
        } else if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            i += c == '\r' ? 2 : 1;
            ++record.lineEnds;
            break;
        } else {
            record.fields.back() += c;
        }
    }
    if (quoted) {
        return std::nullopt;
    }
    record.length = i;
    return record;
}

Plan ReadCsv(std::string_view text) {
    Plan plan;
    // The number of the line each record starts on, advanced by every line end the record took,
    // quoted ones included.
    std::size_t line = 1;
    std::array<std::size_t, 3> columns{};
    bool headerRead = false;
    while (!text.empty()) {
        const auto record = ReadCsvRecord(text);
        if (!record) {
            // Reading stops here: the rows before the open quote are kept, and the rest of the
            // text is not read.
            plan.problems.push_back({line, "a quoted field is not closed"});
            break;
        }
        text.remove_prefix(record->length);
        const std::size_t recordLine = line;
        line += record->lineEnds;
        const auto& fields = record->fields;
        // One empty field is a blank line; a line holding only "" reads the same and is skipped
        // too.
        if (fields.size() == 1 && fields[0].empty()) {
            continue; // a blank line
        }
        if (!headerRead) {
            headerRead = true;
            // The header is the first record that is not blank; each column is found by exact
            // name, the first of duplicates winning, so the columns may come in any order: "New
            // Name,ROM Name,Closest Match" gives the columns 1, 2 and 0. A column not found ends
            // the reading with no rows.
            for (std::size_t c = 0; c < kColumnNames.size(); ++c) {
                const auto found = std::find(fields.begin(), fields.end(), kColumnNames[c]);
                if (found == fields.end()) {
                    plan.problems.push_back({recordLine, "the header names no column \"" +
                                                             std::string(kColumnNames[c]) + '"'});
                    return plan;
                }
                columns[c] = static_cast<std::size_t>(found - fields.begin());
            }
            continue;
        }
        // A row must reach the furthest column the header placed: with the columns 1, 2 and 0, a
        // row needs at least three fields.
        if (fields.size() <= *std::max_element(columns.begin(), columns.end())) {
            plan.problems.push_back({recordLine, "the row has too few fields"});
            continue;
        }
        plan.rows.push_back(
            {recordLine, {fields[columns[0]], fields[columns[1]], fields[columns[2]]}});
    }
    return plan;
}

// The line on which each object of the top-level array begins, in order.
std::vector<std::size_t> ObjectLines(std::string_view text) {
    std::vector<std::size_t> lines;
    std::size_t line = 1;
    int depth = 0;
    bool inString = false;
    // Tracks the nesting depth outside strings and notes the line of each '{' met at depth 1,
    // directly inside the top-level array: "[\n {..},\n {..}\n]" gives 2 and 3. Brackets inside
    // strings do not count, and a backslash in a string skips the byte it escapes, so \" does not
    // end the string.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
        }
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (c == '{' && depth == 1) {
                lines.push_back(line);
            }
            ++depth;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return lines;
}

Plan ReadJson(std::string_view text) {
    Plan plan;
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_array()) {
        plan.problems.push_back({1, "not a JSON array of rows"});
        return plan;
    }
    const std::vector<std::size_t> lines = ObjectLines(text);
    for (std::size_t i = 0; i < json.size(); ++i) {
        const std::size_t line = i < lines.size() ? lines[i] : 1;
        const nlohmann::json& object = json[i];
        // Nothing for an element that is no object, a missing key or a value that is no string;
        // keys other than the three are ignored.
        const auto name = [&](const char* key) -> std::optional<std::string> {
            if (!object.is_object() || !object.contains(key) || !object[key].is_string()) {
                return std::nullopt;
            }
            return object[key].get<std::string>();
        };
        const auto romName = name("romName");
        const auto closestMatch = name("closestMatch");
        const auto newName = name("newName");
        if (!romName || !closestMatch || !newName) {
            plan.problems.push_back(
                {line, "expected an object with the strings romName, closestMatch and newName"});
            continue;
        }
        plan.rows.push_back({line, {*romName, *closestMatch, *newName}});
    }
    return plan;
}

} // namespace

std::optional<PlanFormat> ParsePlanFormat(std::string_view name) {
    if (name == "tsv") {
        return PlanFormat::Tsv;
    }
    if (name == "csv") {
        return PlanFormat::Csv;
    }
    if (name == "json") {
        return PlanFormat::Json;
    }
    return std::nullopt;
}

PlanFormat DetectPlanFormat(std::string_view text) {
    // Leading spaces, tabs and line ends are skipped before looking for '[', but the CSV header
    // must start at byte 0; anything else, an empty text included, reads as TSV.
    const std::size_t start = std::min(text.find_first_not_of(" \t\r\n"), text.size());
    if (text.substr(start).starts_with('[')) {
        return PlanFormat::Json;
    }
    if (text.starts_with(kCsvHeader)) {
        return PlanFormat::Csv;
    }
    return PlanFormat::Tsv;
}

// Any format but Csv and Json leaves the switch and reaches the TSV reader.
Plan ReadPlan(std::string_view text, PlanFormat format) {
    switch (format) {
    case PlanFormat::Csv:
        return ReadCsv(text);
    case PlanFormat::Json:
        return ReadJson(text);
    case PlanFormat::Tsv:
        break;
    }
    return ReadTsv(text);
}

} // namespace tallowick::cli
