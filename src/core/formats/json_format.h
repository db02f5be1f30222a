// SPDX-License-Identifier: MIT
// JSON, an array of an object per row, and JSON Lines, an object per line (as jq -c writes
// them): they name their fields alike, so their writer and their readers are together.
#pragma once

#include "formats/row_reader.h"
#include "formats/row_writer.h"

#include <optional>
#include <string>
#include <string_view>

namespace tallowick {

/// Writes `rows` as JSON (see WriteRows): an array of objects, an object per line, bytes that
/// are not UTF-8 as U+FFFD.
void WriteJson(std::ostream& out, std::span<const ResultRow> rows, const RowFormatOptions& options);

/// Reads "romName", "closestMatch" and "newName" of each object of a JSON array, event by event
/// without a document, each row with the line its object begins on; an element that is no such
/// object is refused with its line. Gives where and why `text` is no valid JSON, or nothing:
/// the rows given before it may then be cut short or garbled.
std::optional<PlanProblem> ReadJsonNames(std::string_view text, NameRowSink& sink);

/// Reads the names of each line of JSON Lines as ReadJsonNames reads an object; a line that is
/// no such object is refused alone.
void ReadJsonLinesNames(std::string_view text, NameRowSink& sink);

/// Reads each row of a list saved as JSON whole: besides the names, "score", "candidates" and
/// "decidedByHand" of each object, and "romFolder"; the first "sourceFolder" that is not empty
/// goes to `sourceFolder`. A text that is no valid JSON, or no array, gives no row: only where
/// and why, as ReadJsonNames says it.
void ReadJsonList(std::string_view text, ListRowSink& sink, std::string& sourceFolder);

/// Reads each line of JSON Lines as ReadJsonList reads an object; a line that is no such
/// object is refused alone.
void ReadJsonLinesList(std::string_view text, ListRowSink& sink, std::string& sourceFolder);

} // namespace tallowick
