// SPDX-License-Identifier: MIT
// The choice of writer by format, and what the writers share; see row_writer.h.
#include "formats/row_writer.h"

#include "formats/csv_format.h"
#include "formats/json_format.h"
#include "formats/table_format.h"
#include "formats/tsv_format.h"
#include "rows/score_text.h"

namespace tallowick {

// The score is left empty whenever Closest Match is empty, whatever `row.score` holds.
std::string RowScore(const ResultRow& row) {
    return row.closestMatch.empty() ? std::string() : ScoreText(row.score);
}

std::string_view DecidedWord(const ListExtras* list, std::size_t i) {
    // With no list, or with `i` past the end of a list shorter than the rows, the word is empty,
    // so the span is never read out of bounds.
    return list != nullptr && i < list->decidedByHand.size()
               ? DecidedByHandWord(list->decidedByHand[i])
               : std::string_view();
}

std::string_view TargetOf(const LayoutExtras* layout, std::size_t i) {
    // As with DecidedWord, a missing layout or an `i` past the targets gives an empty target.
    return layout != nullptr && i < layout->targets.size() ? std::string_view(layout->targets[i])
                                                           : std::string_view();
}

std::string_view SystemOf(const LayoutExtras& layout, const ResultRow& row) {
    // The row's own system wins only when it is not empty: a row with "" under a listing of
    // "mastersystem" is written as "mastersystem".
    return row.system.empty() ? layout.system : std::string_view(row.system);
}

std::string_view MediaOf(const LayoutExtras& layout, const ResultRow& row) {
    return row.media.empty() ? layout.media : std::string_view(row.media);
}

void WriteRows(std::ostream& out, std::span<const ResultRow> rows, RowFormat format,
               const RowFormatOptions& options) {
    switch (format) {
    case RowFormat::Table:
        WriteTable(out, rows, options);
        break;
    case RowFormat::Tsv:
        WriteTsv(out, rows, options);
        break;
    case RowFormat::Csv:
        WriteCsv(out, rows, options);
        break;
    case RowFormat::Json:
        WriteJson(out, rows, options);
        break;
    case RowFormat::JsonLines:
        // For JSON Lines nothing at all is written to `out`, not even an empty line.
        break; // only read: the front ends offer no other format to write than the above
    }
}

} // namespace tallowick
