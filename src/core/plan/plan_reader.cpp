// SPDX-License-Identifier: MIT
#include "plan/plan_reader.h"

#include "output/text_encoders.h"
#include "rows/name_parts.h"
#include "rows/plain_name.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <nlohmann/json.hpp>
#include <utility>

namespace tallowick {

namespace {

constexpr std::array<std::string_view, 3> kColumnNames = {"ROM Name", "Closest Match", "New Name"};
constexpr std::size_t kNameBlockBytes = std::size_t{1} << 20;
// What spreadsheets and editors on some systems put before the text of a UTF-8 file.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view WithoutByteOrderMark(std::string_view text) {
    return text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size()) : text;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// Why a row that was read cannot be copied, whatever the folders: its names would lead out of
// them. Or nothing.
std::optional<std::string> UnusableRow(std::string_view closestMatch, std::string_view newName) {
    if (closestMatch.empty()) {
        return std::nullopt; // no match: passed over like any such row
    }
    if (const auto problem = PlainFileNameError(closestMatch)) {
        return "the closest match '" + MessageText(closestMatch) + "' cannot be used: " + *problem;
    }
    if (const auto problem = PlainFileNameError(newName)) {
        return "the new name '" + MessageText(newName) + "' cannot be used: " + *problem;
    }
    return std::nullopt;
}

// Adds a row, its New Name proposed as a lookup would when the plan leaves it empty.
void AddRow(Plan& plan, std::size_t line, std::string_view romName, std::string_view closestMatch,
            std::string_view newName) {
    if (newName.empty() && !closestMatch.empty()) {
        newName = plan.names.Keep(std::string(BaseNameOf(romName)) +
                                  std::string(ExtensionOf(closestMatch)));
    } else if (!closestMatch.empty() &&
               !EqualIgnoringAsciiCase(ExtensionOf(newName), ExtensionOf(closestMatch))) {
        plan.warnings.push_back({line, "the new name '" + MessageText(newName) +
                                           "' does not end as its closest match '" +
                                           MessageText(closestMatch) +
                                           "' does; it is copied as written"});
    }
    if (auto problem = UnusableRow(closestMatch, newName)) {
        plan.problems.push_back({line, std::move(*problem)});
        return;
    }
    plan.lines.push_back(line);
    plan.romNames.push_back(romName);
    plan.copies.push_back({closestMatch, newName});
}

// A line with no more than blanks; one with a tab is a row of TSV, if of names of blanks only.
bool IsBlank(std::string_view line) {
    return line.find_first_not_of(" \r") == std::string_view::npos;
}

// Gives the lines of `text` one by one, with their numbers from 1; a line's end ("\n", or
// "\r\n" from an editor) is not part of it.
class Lines {
public:
    explicit Lines(std::string_view text) : m_rest(text) {}

    bool Next(std::string_view& line) {
        if (m_rest.empty()) {
            return false;
        }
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

// Decodes one TSV field of `text` in place, where it stands (decoded, it is never longer); gives
// the decoded name, or nothing when it holds an escape that tallowick-cli never writes.
std::optional<std::string_view> DecodeTsvField(std::string& text, std::string_view encoded) {
    char* field = text.data() + (encoded.data() - text.data());
    const std::size_t size = encoded.size();
    std::size_t out = 0;
    for (std::size_t in = 0; in < size; ++in) {
        if (field[in] != '\\') {
            field[out++] = field[in];
            continue;
        }
        if (++in == size) {
            return std::nullopt;
        }
        switch (field[in]) {
        case 't':
            field[out++] = '\t';
            break;
        case 'n':
            field[out++] = '\n';
            break;
        case 'r':
            field[out++] = '\r';
            break;
        case '\\':
            field[out++] = '\\';
            break;
        default:
            return std::nullopt;
        }
    }
    return std::string_view(field, out);
}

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

// Gives each line of TSV that is not blank, nor a header line at the start, to `take`, with its
// number and its tab-separated fields as they stand in `text`, still encoded.
template <typename Take> void ReadTsvRecords(std::string& text, Take take) {
    Lines lines(text);
    std::vector<std::string_view> fields;
    bool firstLine = true;
    for (std::string_view line; lines.Next(line);) {
        if (IsBlank(line)) {
            continue;
        }
        if (std::exchange(firstLine, false) && IsTsvHeader(line)) {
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
        take(lines.Number(), fields);
    }
}

void ReadTsv(std::string& text, Plan& plan) {
    ReadTsvRecords(text, [&](std::size_t line, const std::vector<std::string_view>& fields) {
        if (fields.size() < 3) {
            plan.problems.push_back(
                {line, "expected ROM Name, Closest Match and New Name, tab-separated"});
            return;
        }
        std::array<std::optional<std::string_view>, 3> names;
        for (std::size_t i = 0; i < names.size(); ++i) {
            names[i] = DecodeTsvField(text, fields[i]);
        }
        if (!names[0] || !names[1] || !names[2]) {
            plan.problems.push_back(
                {line, "a backslash must be followed by t, n, r or another backslash"});
            return;
        }
        AddRow(plan, line, *names[0], *names[1], *names[2]);
    });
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

bool IsCsvHeader(std::string_view line) {
    const std::vector<std::string> fields = CsvHeaderFields(line);
    return std::all_of(kColumnNames.begin(), kColumnNames.end(), [&](std::string_view name) {
        return std::find(fields.begin(), fields.end(), name) != fields.end();
    });
}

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
// the reading, said in `problems`.
template <typename Take>
void ReadCsvRecords(std::string& text, std::vector<PlanProblem>& problems, Take take) {
    const std::size_t headerStart = std::min(text.find_first_not_of(" \r\n"), text.size());
    const char separator = CsvSeparator(std::string_view(text).substr(headerStart));
    std::size_t line = 1;
    CsvRecord record;
    for (std::size_t start = 0; start < text.size(); start += record.length) {
        ReadCsvRecord(text, start, separator, record);
        if (!record.closed) {
            problems.push_back({line, "a quoted field is not closed"});
            return;
        }
        const std::size_t recordLine = line;
        line += record.lineEnds;
        if (record.fields.size() == 1 && record.fields[0].empty()) {
            continue; // a blank line
        }
        if (!take(recordLine, record.fields)) {
            return;
        }
    }
}

// Where the header `fields` has the column `name`, or nothing.
std::optional<std::size_t> ColumnOf(const std::vector<std::string_view>& fields,
                                    std::string_view name) {
    const auto found = std::find(fields.begin(), fields.end(), name);
    return found == fields.end() ? std::nullopt
                                 : std::optional(static_cast<std::size_t>(found - fields.begin()));
}

// Where the header `fields` has ROM Name, Closest Match and New Name; else nothing, and the
// column it lacks said in `problems`.
std::optional<std::array<std::size_t, 3>> NameColumns(const std::vector<std::string_view>& fields,
                                                      std::size_t line,
                                                      std::vector<PlanProblem>& problems) {
    std::array<std::size_t, 3> columns{};
    for (std::size_t c = 0; c < kColumnNames.size(); ++c) {
        const auto found = ColumnOf(fields, kColumnNames[c]);
        if (!found) {
            problems.push_back(
                {line, "the header names no column \"" + std::string(kColumnNames[c]) + '"'});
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

void ReadCsv(std::string& text, Plan& plan) {
    std::optional<std::array<std::size_t, 3>> columns;
    ReadCsvRecords(
        text, plan.problems, [&](std::size_t line, const std::vector<std::string_view>& fields) {
            if (!columns) {
                columns = NameColumns(fields, line, plan.problems);
                return columns.has_value();
            }
            if (!HoldsNameColumns(fields, *columns)) {
                plan.problems.push_back({line, "the row has too few fields"});
                return true;
            }
            AddRow(plan, line, fields[(*columns)[0]], fields[(*columns)[1]], fields[(*columns)[2]]);
            return true;
        });
}

// The line on which each element of the top-level array begins, in order; the text is valid
// JSON wherever these are used.
std::vector<std::size_t> ElementLines(std::string_view text) {
    std::vector<std::size_t> lines;
    std::size_t line = 1;
    int depth = 0;
    bool inString = false;
    bool elementNext = false; // after the array's '[' or a ',' between its elements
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
            continue;
        }
        if (elementNext && c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            elementNext = false;
            if (c != ']') {
                lines.push_back(line);
            }
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            elementNext = depth == 0;
            ++depth;
        } else if (c == ']' || c == '}') {
            --depth;
        } else if (c == ',' && depth == 1) {
            elementNext = true;
        }
    }
    return lines;
}

constexpr std::array<std::string_view, 3> kJsonKeys = {"romName", "closestMatch", "newName"};
constexpr std::string_view kExpectedObject =
    "expected an object with the strings romName, closestMatch and newName";

// Reads a JSON plan event by event, so that no document is built: the rows' names go straight
// into the plan's store.
class JsonPlanReader : public nlohmann::json_sax<nlohmann::json> {
public:
    JsonPlanReader(std::string_view text, Plan& plan)
        : m_text(text), m_plan(plan), m_elementLines(ElementLines(text)) {}

    bool null() override { return OtherValue(); }
    bool boolean(bool) override { return OtherValue(); }
    bool number_integer(number_integer_t) override { return OtherValue(); }
    bool number_unsigned(number_unsigned_t) override { return OtherValue(); }
    bool number_float(number_float_t, const string_t&) override { return OtherValue(); }
    bool binary(binary_t&) override { return OtherValue(); }

    bool string(string_t& value) override {
        if (m_depth == 2 && m_key) {
            m_names[*m_key] = m_plan.names.Keep(value);
            m_key.reset();
            return true;
        }
        return OtherValue();
    }

    bool start_object(std::size_t) override {
        if (m_depth == 1) {
            m_elementLine = NextElementLine();
            m_names = {};
        } else if (!OtherValue()) {
            return false;
        }
        ++m_depth;
        return true;
    }

    bool key(string_t& key) override {
        if (m_depth == 2) {
            m_key.reset();
            for (std::size_t i = 0; i < kJsonKeys.size(); ++i) {
                if (key == kJsonKeys[i]) {
                    m_key = i;
                }
            }
        }
        return true;
    }

    bool end_object() override {
        if (--m_depth == 1) {
            if (m_names[0] && m_names[1] && m_names[2]) {
                AddRow(m_plan, m_elementLine, *m_names[0], *m_names[1], *m_names[2]);
            } else {
                m_plan.problems.push_back({m_elementLine, std::string(kExpectedObject)});
            }
        }
        return true;
    }

    bool start_array(std::size_t) override {
        if (m_depth > 0 && !OtherValue()) {
            return false;
        }
        ++m_depth;
        return true;
    }

    bool end_array() override {
        --m_depth;
        return true;
    }

    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& error) override {
        m_syntaxError = PlanProblem{LineAt(position), "not valid JSON at column " +
                                                          std::to_string(ColumnAt(position)) +
                                                          ": " + MessageText(Description(error))};
        return false;
    }

    /// Where and why the text is no valid JSON, or nothing.
    const std::optional<PlanProblem>& SyntaxError() const { return m_syntaxError; }

private:
    // A value that is no string (or a string that is none of the names): at the top, the plan
    // is no array; as an element, no row; as one of the names, it leaves the name unset.
    bool OtherValue() {
        if (m_depth == 0) {
            return NotAnArray();
        }
        if (m_depth == 1) {
            m_plan.problems.push_back({NextElementLine(), std::string(kExpectedObject)});
        } else if (m_depth == 2 && m_key) {
            m_names[*m_key].reset();
            m_key.reset();
        }
        return true;
    }

    bool NotAnArray() {
        m_plan.problems.push_back({1, "not a JSON array of rows"});
        return false;
    }

    std::size_t NextElementLine() {
        const std::size_t index = m_element++;
        return index < m_elementLines.size() ? m_elementLines[index] : 1;
    }

    std::size_t LineAt(std::size_t position) const {
        const std::string_view before = m_text.substr(0, std::min(position, m_text.size()));
        return 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    }

    std::size_t ColumnAt(std::size_t position) const {
        const std::string_view before = m_text.substr(0, std::min(position, m_text.size()));
        const std::size_t lineStart = before.rfind('\n');
        return lineStart == std::string_view::npos ? before.size() : before.size() - lineStart - 1;
    }

    // The library's message without its own prefixes: "[json.exception.parse_error.101] parse
    // error at line 1, column 5: ".
    static std::string Description(const nlohmann::detail::exception& error) {
        std::string_view what = error.what();
        if (const std::size_t id = what.find("] "); id != std::string_view::npos) {
            what.remove_prefix(id + 2);
        }
        if (what.starts_with("parse error")) {
            if (const std::size_t colon = what.find(": "); colon != std::string_view::npos) {
                what.remove_prefix(colon + 2);
            }
        }
        return std::string(what);
    }

    std::string_view m_text;
    Plan& m_plan;
    std::vector<std::size_t> m_elementLines;
    std::size_t m_element = 0; ///< elements of the top array begun so far
    int m_depth = 0;           ///< 1 inside the top array, 2 inside one of its objects
    std::size_t m_elementLine = 0;
    std::optional<std::size_t> m_key; ///< which name the value that comes next is
    std::array<std::optional<std::string_view>, 3> m_names;
    std::optional<PlanProblem> m_syntaxError;
};

void ReadJson(std::string_view text, Plan& plan) {
    JsonPlanReader reader(text, plan);
    nlohmann::json::sax_parse(text.begin(), text.end(), &reader);
    if (const auto& error = reader.SyntaxError()) {
        // A plan that is no valid JSON may be cut short or garbled: none of it is copied.
        plan.lines.clear();
        plan.romNames.clear();
        plan.copies.clear();
        plan.problems = {*error};
    }
}

// Gives each line of JSON Lines that is not blank to `take`, with its number, as the value it
// holds; a line that is no valid JSON is said in `problems` and passed over, as a row of TSV
// would be.
template <typename Take>
void ReadJsonLineValues(std::string_view text, std::vector<PlanProblem>& problems, Take take) {
    Lines lines(text);
    for (std::string_view line; lines.Next(line);) {
        if (IsBlank(line)) {
            continue;
        }
        const nlohmann::json value = nlohmann::json::parse(line.begin(), line.end(), nullptr,
                                                           /*allow_exceptions=*/false);
        if (value.is_discarded()) {
            problems.push_back({lines.Number(), "not valid JSON"});
            continue;
        }
        take(lines.Number(), value);
    }
}

// One object per line; a line that is no such object is refused alone.
void ReadJsonLines(std::string_view text, Plan& plan) {
    ReadJsonLineValues(text, plan.problems, [&](std::size_t line, const nlohmann::json& object) {
        std::array<std::string_view, 3> names;
        bool complete = object.is_object();
        for (std::size_t i = 0; complete && i < names.size(); ++i) {
            const auto found = object.find(std::string(kJsonKeys[i]));
            complete = found != object.end() && found->is_string();
            if (complete) {
                names[i] = plan.names.Keep(found->get_ref<const std::string&>());
            }
        }
        if (!complete) {
            plan.problems.push_back({line, std::string(kExpectedObject)});
            return;
        }
        AddRow(plan, line, names[0], names[1], names[2]);
    });
}

// ---- Lists read whole ----

std::optional<float> ParseScore(std::string_view text) {
    float score = 0.0F;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), score);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return score;
}

// Adds a row that was read, unless its names or its decision refuse it.
void AddListedRow(ListFile& list, std::size_t line, ListedRow row,
                  std::optional<std::string> problem = std::nullopt) {
    if (!problem) {
        problem = UnusableRow(row.row.closestMatch, row.row.newName);
    }
    if (problem) {
        list.problems.push_back({line, std::move(*problem)});
        return;
    }
    list.rows.push_back(std::move(row));
}

std::string NotAScore(std::string_view text) {
    return "the score '" + MessageText(text) + "' is no number";
}

std::string NotADecision(std::string_view text) {
    return "Decided by hand '" + MessageText(text) + "' is none of match, name, both or nothing";
}

// Reads a row's score and what was decided by hand into `row`; gives why they cannot be read.
std::optional<std::string> ReadScoreAndDecision(std::string_view score, std::string_view decided,
                                                ListedRow& row) {
    if (!score.empty()) {
        const auto value = ParseScore(score);
        if (!value) {
            return NotAScore(score);
        }
        row.row.score = *value;
    }
    const auto decision = ParseDecidedByHand(decided);
    if (!decision) {
        return NotADecision(decided);
    }
    row.decided = *decision;
    return std::nullopt;
}

// Whether the fifth of a row's TSV fields says how the row matched, as a listing by title writes
// it: "exact", "title" or "fuzzy", or empty for a row without a match; an empty field is told
// from a candidate's empty name (of a row with fewer candidates) by the name that follows it.
bool HoldsMatchField(const std::vector<std::string_view>& fields) {
    if (fields.size() <= 4) {
        return false;
    }
    for (const MatchKind kind : {MatchKind::Exact, MatchKind::Title, MatchKind::Fuzzy}) {
        if (fields[4] == MatchKindText(kind)) {
            return true;
        }
    }
    return fields[4].empty() && fields.size() > 5 && !fields[5].empty();
}

void ReadTsvList(std::string& text, ListFile& list) {
    std::vector<std::string_view> fields;
    ReadTsvRecords(text, [&](std::size_t line, const std::vector<std::string_view>& encoded) {
        fields.clear();
        for (const std::string_view field : encoded) {
            const auto decoded = DecodeTsvField(text, field);
            if (!decoded) {
                fields.clear();
                break;
            }
            fields.push_back(*decoded);
        }
        if (fields.empty()) {
            list.problems.push_back({line, "a backslash must be followed by t, n, r or "
                                           "another backslash"});
            return;
        }
        if (fields.size() < 3) {
            list.problems.push_back(
                {line, "expected ROM Name, Closest Match and New Name, tab-separated"});
            return;
        }
        if (HoldsMatchField(fields)) {
            fields.erase(fields.begin() + 4);
        }
        ListedRow row;
        row.row = {std::string(fields[0]), std::string(fields[1]), std::string(fields[2])};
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
        AddListedRow(list, line, std::move(row), std::move(problem));
    });
}

void ReadCsvList(std::string& text, ListFile& list) {
    std::optional<std::array<std::size_t, 3>> names;
    std::optional<std::size_t> scoreColumn;
    std::optional<std::size_t> decidedColumn;
    std::vector<std::pair<std::size_t, std::size_t>> candidateColumns; // name, score
    ReadCsvRecords(
        text, list.problems, [&](std::size_t line, const std::vector<std::string_view>& fields) {
            if (!names) {
                names = NameColumns(fields, line, list.problems);
                scoreColumn = ColumnOf(fields, "Score");
                decidedColumn = ColumnOf(fields, "Decided by hand");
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
                list.problems.push_back({line, "the row has too few fields"});
                return true;
            }
            ListedRow row;
            row.row = {std::string(fields[(*names)[0]]), std::string(fields[(*names)[1]]),
                       std::string(fields[(*names)[2]])};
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
            AddListedRow(list, line, std::move(row), std::move(problem));
            return true;
        });
}

// The JSON row `element`, or why it is none.
std::optional<std::string> ReadJsonRow(const nlohmann::json& element, ListedRow& row,
                                       std::string& sourceFolder) {
    const auto text = [&](const char* key) -> const std::string* {
        const auto found = element.find(key);
        return found != element.end() && found->is_string() ? &found->get_ref<const std::string&>()
                                                            : nullptr;
    };
    if (!element.is_object() || !text("romName") || !text("closestMatch") || !text("newName")) {
        return std::string(kExpectedObject);
    }
    row.row = {*text("romName"), *text("closestMatch"), *text("newName")};
    if (const auto score = element.find("score"); score != element.end() && score->is_number()) {
        row.row.score = score->get<float>();
    }
    if (const auto candidates = element.find("candidates");
        candidates != element.end() && candidates->is_array()) {
        for (const nlohmann::json& candidate : *candidates) {
            const auto name = candidate.find("name");
            const auto score = candidate.find("score");
            if (candidate.is_object() && name != candidate.end() && name->is_string() &&
                score != candidate.end() && score->is_number()) {
                row.row.candidates.push_back({name->get<std::string>(), score->get<float>()});
            }
        }
    }
    if (const std::string* decided = text("decidedByHand")) {
        const auto decision = ParseDecidedByHand(*decided);
        if (!decision) {
            return NotADecision(*decided);
        }
        row.decided = *decision;
    }
    if (const std::string* folder = text("romFolder")) {
        row.romFolder = *folder;
    }
    if (const std::string* folder = text("sourceFolder"); folder && sourceFolder.empty()) {
        sourceFolder = *folder;
    }
    return std::nullopt;
}

void ReadJsonLinesList(std::string_view text, ListFile& list) {
    ReadJsonLineValues(text, list.problems, [&](std::size_t line, const nlohmann::json& element) {
        ListedRow row;
        std::optional<std::string> problem = ReadJsonRow(element, row, list.sourceFolder);
        AddListedRow(list, line, std::move(row), std::move(problem));
    });
}

void ReadJsonList(std::string_view text, ListFile& list) {
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded()) {
        // Where and why, as the plan reader tells it.
        Plan plan;
        ReadJson(text, plan);
        list.problems = std::move(plan.problems);
        return;
    }
    if (!document.is_array()) {
        list.problems.push_back({1, "not a JSON array of rows"});
        return;
    }
    const std::vector<std::size_t> lines = ElementLines(text);
    for (std::size_t i = 0; i < document.size(); ++i) {
        const std::size_t line = i < lines.size() ? lines[i] : 1;
        ListedRow row;
        std::optional<std::string> problem = ReadJsonRow(document[i], row, list.sourceFolder);
        AddListedRow(list, line, std::move(row), std::move(problem));
    }
}

// Takes away the byte order mark a spreadsheet puts before a CSV, JSON or TSV file. In TSV, the
// byte-exact format, only before a header line: else it is the start of the first ROM Name.
void DropByteOrderMark(std::string& text, PlanFormat format) {
    if (!std::string_view(text).starts_with(kByteOrderMark)) {
        return;
    }
    const std::string_view rest = std::string_view(text).substr(kByteOrderMark.size());
    if (format != PlanFormat::Tsv || IsTsvHeader(rest.substr(0, rest.find_first_of("\r\n")))) {
        text.erase(0, kByteOrderMark.size());
    }
}

} // namespace

std::string& NameStore::Adopt(std::string text) {
    m_adopted.push_back(std::make_unique<std::string>(std::move(text)));
    return *m_adopted.back();
}

std::string_view NameStore::Keep(std::string_view name) {
    // Appended within a block's capacity, a name never moves. Names go only into blocks of
    // their own: an adopted text may still be being read.
    if (m_kept.empty() || m_kept.back()->capacity() - m_kept.back()->size() < name.size()) {
        auto block = std::make_unique<std::string>();
        block->reserve(std::max(kNameBlockBytes, name.size()));
        m_kept.push_back(std::move(block));
    }
    std::string& block = *m_kept.back();
    const std::size_t at = block.size();
    block.append(name);
    return std::string_view(block).substr(at, name.size());
}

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
    if (name == "jsonl") {
        return PlanFormat::JsonLines;
    }
    return std::nullopt;
}

PlanFormat DetectPlanFormat(std::string_view text, std::string_view path) {
    Lines lines(WithoutByteOrderMark(text));
    std::string_view line;
    while (lines.Next(line) && IsBlank(line)) {
    }
    if (line.find('\t') != std::string_view::npos) {
        return PlanFormat::Tsv;
    }
    const std::string_view start = line.substr(std::min(line.find_first_not_of(' '), line.size()));
    if (start.starts_with('[')) {
        return PlanFormat::Json;
    }
    if (start.starts_with('{')) {
        return PlanFormat::JsonLines;
    }
    if (IsCsvHeader(line)) {
        return PlanFormat::Csv;
    }
    const std::string_view extension = ExtensionOf(FileNameOf(path));
    const std::array<std::pair<std::string_view, PlanFormat>, 4> byExtension = {
        {{".csv", PlanFormat::Csv},
         {".json", PlanFormat::Json},
         {".jsonl", PlanFormat::JsonLines},
         {".tsv", PlanFormat::Tsv}}};
    for (const auto& [name, format] : byExtension) {
        if (EqualIgnoringAsciiCase(extension, name)) {
            return format;
        }
    }
    return PlanFormat::Tsv;
}

Plan ReadPlan(std::string text, PlanFormat format) {
    DropByteOrderMark(text, format);
    Plan plan;
    switch (format) {
    case PlanFormat::Csv:
        ReadCsv(plan.names.Adopt(std::move(text)), plan);
        break;
    case PlanFormat::Json:
        ReadJson(text, plan); // the names are copied out of it: it goes
        break;
    case PlanFormat::JsonLines:
        ReadJsonLines(text, plan);
        break;
    case PlanFormat::Tsv:
        ReadTsv(plan.names.Adopt(std::move(text)), plan);
        break;
    }
    return plan;
}

ListFile ReadListFile(std::string text, PlanFormat format) {
    DropByteOrderMark(text, format);
    ListFile list;
    switch (format) {
    case PlanFormat::Csv:
        ReadCsvList(text, list);
        break;
    case PlanFormat::Json:
        ReadJsonList(text, list);
        break;
    case PlanFormat::JsonLines:
        ReadJsonLinesList(text, list);
        break;
    case PlanFormat::Tsv:
        ReadTsvList(text, list);
        break;
    }
    return list;
}

} // namespace tallowick
