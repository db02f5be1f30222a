// SPDX-License-Identifier: MIT
// The JSON and JSON Lines readers and the JSON writer; see json_format.h.
#include "formats/json_format.h"

#include "formats/text_lines.h"
#include "output/text_encoders.h"
#include "rows/score_text.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

namespace tallowick {

namespace {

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

// The names a plan's row must have, then what it says it was laid out by, which it may have.
constexpr std::array<std::string_view, 6> kJsonKeys = {"romName", "closestMatch", "newName",
                                                       "layout",  "system",       "media"};

// What the row says it was laid out by: empty where it says nothing.
LayoutFields LayoutFieldsOf(const std::array<std::optional<std::string_view>, 6>& names) {
    return {names[3].value_or(""), names[4].value_or(""), names[5].value_or("")};
}
constexpr std::string_view kExpectedObject =
    "expected an object with the strings romName, closestMatch and newName";

// The library's message without its own prefixes: "[json.exception.parse_error.101] parse
// error at line 1, column 5: ".
std::string Description(const nlohmann::detail::exception& error) {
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

// Where and why `text` is no valid JSON, for the error the parser met at byte `position`.
PlanProblem SyntaxProblem(std::string_view text, std::size_t position,
                          const nlohmann::detail::exception& error) {
    const std::string_view before = text.substr(0, std::min(position, text.size()));
    const std::size_t line =
        1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t lineStart = before.rfind('\n');
    const std::size_t column =
        lineStart == std::string_view::npos ? before.size() : before.size() - lineStart - 1;
    return {line, "not valid JSON at column " + std::to_string(column) + ": " +
                      MessageText(Description(error))};
}

PlanProblem NotAnArray() {
    return {1, "not a JSON array of rows"};
}

// Reads a JSON plan event by event, so that no document is built: the rows' names go straight
// to the sink, kept by it where they are decoded.
class JsonNameReader : public nlohmann::json_sax<nlohmann::json> {
public:
    JsonNameReader(std::string_view text, NameRowSink& sink)
        : m_text(text), m_sink(sink), m_elementLines(ElementLines(text)) {}

    bool null() override { return OtherValue(); }
    bool boolean(bool) override { return OtherValue(); }
    bool number_integer(number_integer_t) override { return OtherValue(); }
    bool number_unsigned(number_unsigned_t) override { return OtherValue(); }
    bool number_float(number_float_t, const string_t&) override { return OtherValue(); }
    bool binary(binary_t&) override { return OtherValue(); }

    bool string(string_t& value) override {
        if (m_depth == 2 && m_key) {
            m_names[*m_key] = m_sink.Keep(value);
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
                m_sink.Row(m_elementLine, *m_names[0], *m_names[1], *m_names[2],
                           LayoutFieldsOf(m_names));
            } else {
                m_sink.Problem(m_elementLine, std::string(kExpectedObject));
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
        m_syntaxError = SyntaxProblem(m_text, position, error);
        return false;
    }

    /// Where and why the text is no valid JSON, or nothing.
    const std::optional<PlanProblem>& SyntaxError() const { return m_syntaxError; }

private:
    // A value that is no string (or a string that is none of the names): at the top, the plan
    // is no array; as an element, no row; as one of the names, it leaves the name unset.
    bool OtherValue() {
        if (m_depth == 0) {
            const PlanProblem problem = NotAnArray();
            m_sink.Problem(problem.line, problem.reason);
            return false;
        }
        if (m_depth == 1) {
            m_sink.Problem(NextElementLine(), std::string(kExpectedObject));
        } else if (m_depth == 2 && m_key) {
            m_names[*m_key].reset();
            m_key.reset();
        }
        return true;
    }

    std::size_t NextElementLine() {
        const std::size_t index = m_element++;
        return index < m_elementLines.size() ? m_elementLines[index] : 1;
    }

    std::string_view m_text;
    NameRowSink& m_sink;
    std::vector<std::size_t> m_elementLines;
    std::size_t m_element = 0; ///< elements of the top array begun so far
    int m_depth = 0;           ///< 1 inside the top array, 2 inside one of its objects
    std::size_t m_elementLine = 0;
    std::optional<std::size_t> m_key; ///< which name the value that comes next is
    std::array<std::optional<std::string_view>, kJsonKeys.size()> m_names;
    std::optional<PlanProblem> m_syntaxError;
};

// Gives each line of JSON Lines that is not blank to `take`, with its number, as the value it
// holds; a line that is no valid JSON is said to `problems` and passed over, as a row of TSV
// would be.
template <typename Take>
void ReadJsonLineValues(std::string_view text, ProblemSink& problems, Take take) {
    Lines lines(WithoutByteOrderMark(text));
    for (std::string_view line; lines.Next(line);) {
        if (IsBlank(line)) {
            continue;
        }
        const nlohmann::json value = nlohmann::json::parse(line.begin(), line.end(), nullptr,
                                                           /*allow_exceptions=*/false);
        if (value.is_discarded()) {
            problems.Problem(lines.Number(), "not valid JSON");
            continue;
        }
        take(lines.Number(), value);
    }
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
    if (const std::string* system = text("system")) {
        row.row.system = *system;
    }
    if (const std::string* media = text("media")) {
        row.row.media = *media;
    }
    if (const std::string* folder = text("sourceFolder"); folder && sourceFolder.empty()) {
        sourceFolder = *folder;
    }
    return std::nullopt;
}

// Builds the document of a JSON list in one pass, and tells of a text that is none what the
// reader of plans tells: that the top is no array (as soon as it begins otherwise), or where and
// why it is no valid JSON. The library's own builder makes the document.
class JsonListParser : public nlohmann::detail::json_sax_dom_parser<nlohmann::json> {
public:
    JsonListParser(std::string_view text, nlohmann::json& document)
        : json_sax_dom_parser(document, /*allow_exceptions_=*/false), m_text(text) {}

    bool null() { return Begun(false) && json_sax_dom_parser::null(); }
    bool boolean(bool value) { return Begun(false) && json_sax_dom_parser::boolean(value); }
    bool number_integer(number_integer_t value) {
        return Begun(false) && json_sax_dom_parser::number_integer(value);
    }
    bool number_unsigned(number_unsigned_t value) {
        return Begun(false) && json_sax_dom_parser::number_unsigned(value);
    }
    bool number_float(number_float_t value, const string_t& text) {
        return Begun(false) && json_sax_dom_parser::number_float(value, text);
    }
    bool string(string_t& value) { return Begun(false) && json_sax_dom_parser::string(value); }
    bool binary(binary_t& value) { return Begun(false) && json_sax_dom_parser::binary(value); }
    bool start_object(std::size_t elements) {
        return Begun(false) && json_sax_dom_parser::start_object(elements);
    }
    bool start_array(std::size_t elements) {
        return Begun(true) && json_sax_dom_parser::start_array(elements);
    }

    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& error) {
        m_problem = SyntaxProblem(m_text, position, error);
        return false;
    }

    /// Why the text is no list, or nothing.
    const std::optional<PlanProblem>& Problem() const { return m_problem; }

private:
    // Whether the value that begins may go on: anything inside the top array, and only an array
    // at the top.
    bool Begun(bool array) {
        if (std::exchange(m_begun, true) || array) {
            return true;
        }
        m_problem = NotAnArray();
        return false;
    }

    std::string_view m_text;
    bool m_begun = false;
    std::optional<PlanProblem> m_problem;
};

} // namespace

std::optional<PlanProblem> ReadJsonNames(std::string_view text, NameRowSink& sink) {
    text = WithoutByteOrderMark(text);
    JsonNameReader reader(text, sink);
    nlohmann::json::sax_parse(text.begin(), text.end(), &reader);
    return reader.SyntaxError();
}

void ReadJsonLinesNames(std::string_view text, NameRowSink& sink) {
    ReadJsonLineValues(text, sink, [&](std::size_t line, const nlohmann::json& object) {
        if (!object.is_object()) {
            sink.Problem(line, std::string(kExpectedObject));
            return;
        }
        std::array<std::optional<std::string_view>, kJsonKeys.size()> names;
        for (std::size_t i = 0; i < names.size(); ++i) {
            const auto found = object.find(std::string(kJsonKeys[i]));
            if (found != object.end() && found->is_string()) {
                names[i] = sink.Keep(found->get_ref<const std::string&>());
            }
        }
        if (!names[0] || !names[1] || !names[2]) {
            sink.Problem(line, std::string(kExpectedObject));
            return;
        }
        sink.Row(line, *names[0], *names[1], *names[2], LayoutFieldsOf(names));
    });
}

void ReadJsonList(std::string_view text, ListRowSink& sink, std::string& sourceFolder) {
    text = WithoutByteOrderMark(text);
    nlohmann::json document;
    JsonListParser parser(text, document);
    nlohmann::json::sax_parse(text.begin(), text.end(), &parser);
    if (const auto& problem = parser.Problem()) {
        sink.Problem(problem->line, problem->reason);
        return;
    }
    // Read whole, the text is an array: the parser lets nothing else begin.
    const std::vector<std::size_t> lines = ElementLines(text);
    for (std::size_t i = 0; i < document.size(); ++i) {
        const std::size_t line = i < lines.size() ? lines[i] : 1;
        ListedRow row;
        std::optional<std::string> problem = ReadJsonRow(document[i], row, sourceFolder);
        sink.Row(line, std::move(row), std::move(problem));
    }
}

void ReadJsonLinesList(std::string_view text, ListRowSink& sink, std::string& sourceFolder) {
    ReadJsonLineValues(text, sink, [&](std::size_t line, const nlohmann::json& element) {
        ListedRow row;
        std::optional<std::string> problem = ReadJsonRow(element, row, sourceFolder);
        sink.Row(line, std::move(row), std::move(problem));
    });
}

void WriteJson(std::ostream& out, std::span<const ResultRow> rows,
               const RowFormatOptions& options) {
    const bool withCandidates = options.candidates > 0;
    const ListExtras* const list = options.list;
    const LayoutExtras* const layout = options.layout;
    out << '[';
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ResultRow& row = rows[i];
        const std::string score = RowScore(row);
        out << (i == 0 ? "\n" : ",\n") << "  {\"romName\": " << JsonString(row.romName)
            << ", \"closestMatch\": " << JsonString(row.closestMatch)
            << ", \"newName\": " << JsonString(row.newName);
        if (layout != nullptr) {
            out << ", \"target\": " << JsonString(TargetOf(layout, i));
        }
        out << ", \"score\": " << (score.empty() ? "null" : score);
        if (options.matchField) {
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
        if (layout != nullptr) {
            out << ", \"layout\": " << JsonString(layout->layout)
                << ", \"system\": " << JsonString(SystemOf(*layout, row))
                << ", \"media\": " << JsonString(MediaOf(*layout, row));
        }
        out << '}';
    }
    out << (rows.empty() ? "]\n" : "\n]\n");
}

} // namespace tallowick
