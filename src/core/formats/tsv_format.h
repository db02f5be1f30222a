// SPDX-License-Identifier: MIT
// TSV, the byte-exact format: one line per row, tab-separated, names with their tabs, line ends
// and backslashes escaped. Its writer and its readers are together, so that a change to what a
// line holds is made on both sides at once.
#pragma once

#include "formats/row_reader.h"
#include "formats/row_writer.h"

#include <string>

namespace tallowick {

/// Writes `rows` as TSV (see WriteRows): names byte for byte with \t \n \r \\ escaped, or
/// terminal-safe when the options say so; no header.
void WriteTsv(std::ostream& out, std::span<const ResultRow> rows, const RowFormatOptions& options);

/// Reads the names of each row of TSV, decoded in `text` itself: the first three fields of each
/// line that is not blank, nor a header line at the start. A byte order mark goes only before a
/// header line: else it is the start of the first ROM Name.
void ReadTsvNames(std::string& text, NameRowSink& sink);

/// Reads each row of a list saved as TSV whole, decoded in `text` itself: the score in its
/// fourth field (after which a field may say how the row matched), then each candidate as a
/// name and a score, and a last field left over from those pairs says what was decided by hand.
void ReadTsvList(std::string& text, ListRowSink& sink);

} // namespace tallowick
