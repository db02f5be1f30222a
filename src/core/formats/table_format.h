// SPDX-License-Identifier: MIT
// The table: the rows in aligned columns for a person at a terminal. Only written, never read
// back, so it has no reader beside its writer.
#pragma once

#include "formats/row_writer.h"

namespace tallowick {

/// Writes `rows` as a table (see WriteRows), names terminal-safe, fitted to the options' width
/// and tinted as they say.
void WriteTable(std::ostream& out, std::span<const ResultRow> rows,
                const RowFormatOptions& options);

} // namespace tallowick
