// SPDX-License-Identifier: MIT
// The encoders of every name tallowick-cli prints, over arbitrary bytes. The input is three
// names separated by NUL bytes. TSV must read back to the bytes, a CSV line must parse to its
// four fields, JSON must be valid UTF-8 with no raw control character, and the terminal text
// must hold no control byte at all.
#include "fuzz_check.h"
#include "output/text_encoders.h"

#include <array>
#include <string>
#include <vector>

using tallowick::fuzz::AsText;
using tallowick::fuzz::Require;

namespace {

// Reads back a name written by EscapeTsv; written apart from it, to check it.
std::string DecodeTsv(std::string_view field) {
    std::string name;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            name += field[i];
            continue;
        }
        Require(i + 1 < field.size(), "no lone backslash at the end of a TSV field");
        const char next = field[++i];
        Require(next == 't' || next == 'n' || next == 'r' || next == '\\',
                "a TSV escape is one of \\t \\n \\r \\\\");
        name += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : '\\';
    }
    return name;
}

// The fields of one CSV record after RFC 4180.
std::vector<std::string> ParseCsvRecord(std::string_view record) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < record.size(); ++i) {
        const char c = record[i];
        if (quoted) {
            if (c == '"' && i + 1 < record.size() && record[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            Require(fields.back().empty(), "a quote opens a CSV field only at its start");
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            Require(c != '\r' && c != '\n', "line breaks stand only inside quotes");
            fields.back() += c;
        }
    }
    Require(!quoted, "every quoted CSV field is closed");
    return fields;
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80U ? 1 : lead >= 0xF0U ? 4 : lead >= 0xE0U ? 3 : 2;
        if ((lead >= 0x80U && lead < 0xC2U) || lead > 0xF4U || i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0U) != 0x80U) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

void CheckName(std::string_view name) {
    const std::string tsv = tallowick::EscapeTsv(name);
    Require(tsv.find_first_of("\t\n\r") == std::string::npos, "a TSV field holds no separator");
    Require(DecodeTsv(tsv) == name, "a TSV field reads back to its bytes");

    const std::string json = tallowick::JsonString(name);
    Require(IsValidUtf8(json), "JSON is valid UTF-8");
    Require(json.size() >= 2 && json.front() == '"' && json.back() == '"', "a JSON string");
    for (const char c : json) {
        Require(static_cast<unsigned char>(c) >= 0x20U, "no raw control byte in JSON");
    }

    for (const char c : tallowick::TerminalText(name)) {
        const auto byte = static_cast<unsigned char>(c);
        Require(byte >= 0x20U && byte != 0x7FU, "no control byte reaches the terminal");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text = AsText(data, size);
    std::array<std::string_view, 3> names{};
    for (std::string_view& name : names) {
        const std::size_t end = std::min(text.find('\0'), text.size());
        name = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    for (const std::string_view name : names) {
        CheckName(name);
    }
    const std::string record = tallowick::CsvField(names[0]) + ',' + tallowick::CsvField(names[1]) +
                               ',' + tallowick::CsvField(names[2]) + ",1.5";
    const auto fields = ParseCsvRecord(record);
    Require(fields.size() == 4, "a CSV record has four fields");
    for (std::size_t i = 0; i < names.size(); ++i) {
        Require(fields[i] == names[i], "a CSV field reads back to its bytes");
    }
    return 0;
}
