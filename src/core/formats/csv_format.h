// SPDX-License-Identifier: MIT
// CSV after RFC 4180, with a header line that names the columns, as spreadsheets open and save
// it. Its writer and its readers are together, so that a change to its columns is made on both
// sides at once.
#pragma once

#include "formats/row_reader.h"
#include "formats/row_writer.h"

#include <optional>
#include <string>
#include <string_view>

namespace tallowick {

/// Writes `rows` as CSV (see WriteRows): a header line, then a record per row, CR LF after each;
/// names as they are, or terminal-safe when the options say so.
void WriteCsv(std::ostream& out, std::span<const ResultRow> rows, const RowFormatOptions& options);

/// Whether `line` is a CSV header that names the columns ROM Name, Closest Match and New Name,
/// separated by ',' or ';', quoted or not.
bool IsCsvHeader(std::string_view line);

/// Reads the names of each row of CSV, decoded in `text` itself: the columns are taken by the
/// header's names, the fields separated by ',' or by ';' as the header is, quoted or not. A
/// quote left open ends the reading, as the rest of the text cannot be told apart: gives where,
/// or nothing when the text was read to its end.
std::optional<PlanProblem> ReadCsvNames(std::string& text, NameRowSink& sink);

/// Reads each row of a list saved as CSV whole, decoded in `text` itself: besides the names,
/// the columns "Score", "Candidate n", "Score n" and "Decided by hand" where the header has
/// them. Gives where a quote left open ended the reading, as ReadCsvNames does.
std::optional<PlanProblem> ReadCsvList(std::string& text, ListRowSink& sink);

} // namespace tallowick
