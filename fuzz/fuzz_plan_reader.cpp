// SPDX-License-Identifier: MIT
// The plan and list readers, over arbitrary bytes and over plans written by the program itself.
// Read as each format, any text must be read without a crash, and every row a plan or a list
// gives must name plain files. Rows made of the input's names (separated by NUL bytes, three to a
// row) and written as TSV, CSV and JSON must be read back as the format they were written in, with
// the same names (an empty New Name proposed from the others): byte for byte in TSV and CSV, and in
// JSON where the names are valid UTF-8.
#include "formats/row_writer.h"
#include "fuzz_check.h"
#include "plan/list_file_reader.h"
#include "plan/plan_reader.h"
#include "rows/name_parts.h"
#include "rows/plain_name.h"

#include <array>
#include <sstream>
#include <string>
#include <vector>

using tallowick::fuzz::AsText;
using tallowick::fuzz::Require;

namespace {

using tallowick::Plan;
using tallowick::ResultRow;
using tallowick::RowFormat;

bool IsPlainFileName(std::string_view name) {
    return !tallowick::PlainFileNameError(name).has_value();
}

void CheckAcceptedRows(const Plan& plan) {
    Require(plan.lines.size() == plan.RowCount() && plan.romNames.size() == plan.RowCount(),
            "a plan's three lists have a place for every row");
    for (const tallowick::CopyRow& row : plan.copies) {
        Require(row.source.empty() || (IsPlainFileName(row.source) && IsPlainFileName(row.newName)),
                "every row that copies names a plain file and gives it a plain file name");
    }
}

void CheckAcceptedRows(const tallowick::ListFile& list) {
    for (const tallowick::ListedRow& row : list.rows) {
        Require(
            row.row.closestMatch.empty() ||
                (IsPlainFileName(row.row.closestMatch) && IsPlainFileName(row.row.newName)),
            "every row of a list that copies names a plain file and gives it a plain file name");
    }
}

std::vector<std::string> NamesOf(std::string_view text) {
    std::vector<std::string> names;
    for (;;) {
        const std::size_t nul = text.find('\0');
        names.emplace_back(text.substr(0, nul));
        if (nul == std::string_view::npos) {
            return names;
        }
        text.remove_prefix(nul + 1);
    }
}

bool IsValidUtf8(std::string_view text) {
    std::string_view rest = text;
    while (!rest.empty()) {
        const auto lead = static_cast<unsigned char>(rest[0]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if ((lead >= 0x80 && lead < 0xC2) || lead > 0xF4 || rest.size() < length) {
            return false;
        }
        for (std::size_t i = 1; i < length; ++i) {
            if ((static_cast<unsigned char>(rest[i]) & 0xC0U) != 0x80U) {
                return false;
            }
        }
        const auto second = length > 1 ? static_cast<unsigned char>(rest[1]) : 0U;
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
            (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
            return false;
        }
        rest.remove_prefix(length);
    }
    return true;
}

// The New Name a row is copied under: an empty one is proposed as a lookup would.
std::string NewNameRead(const ResultRow& row) {
    if (!row.newName.empty() || row.closestMatch.empty()) {
        return row.newName;
    }
    return std::string(tallowick::BaseNameOf(row.romName)) +
           std::string(tallowick::ExtensionOf(row.closestMatch));
}

// The rows the plan gives back must be the rows written, less those a reader refuses.
void CheckRoundTrip(const std::vector<ResultRow>& rows, RowFormat format) {
    std::ostringstream out;
    tallowick::WriteRows(out, rows, format);
    const std::string text = out.str();
    Require(tallowick::DetectRowFormat(text) == format,
            "a plan the program wrote is read as the format it was written in");
    const Plan plan = tallowick::ReadPlan(text, format);
    CheckAcceptedRows(plan);
    std::size_t read = 0;
    for (const ResultRow& row : rows) {
        const std::string newName = NewNameRead(row);
        const bool usable = row.closestMatch.empty() ||
                            (IsPlainFileName(row.closestMatch) && IsPlainFileName(newName));
        if (!usable) {
            continue;
        }
        Require(read < plan.RowCount(), "every usable row written is read back");
        const bool exact =
            format != RowFormat::Json ||
            (IsValidUtf8(row.romName) && IsValidUtf8(row.closestMatch) && IsValidUtf8(row.newName));
        if (exact) {
            Require(plan.romNames[read] == row.romName &&
                        plan.copies[read].source == row.closestMatch &&
                        plan.copies[read].newName == newName,
                    "a row read back holds the names written");
        }
        ++read;
    }
    Require(read == plan.RowCount(), "no row is read back that was not written");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = AsText(data, size);
    for (const RowFormat format :
         {RowFormat::Tsv, RowFormat::Csv, RowFormat::Json, RowFormat::JsonLines}) {
        CheckAcceptedRows(tallowick::ReadPlan(std::string(text), format));
        CheckAcceptedRows(tallowick::ReadListFile(std::string(text), format));
    }

    const std::vector<std::string> names = NamesOf(text);
    std::vector<ResultRow> rows;
    for (std::size_t i = 0; i + 2 < names.size(); i += 3) {
        rows.push_back({names[i], names[i + 1], names[i + 2], 1.5F});
    }
    for (const RowFormat format : {RowFormat::Tsv, RowFormat::Csv, RowFormat::Json}) {
        CheckRoundTrip(rows, format);
    }
    return 0;
}
