// SPDX-License-Identifier: MIT
// The saved list's side of the format readers: which rows it takes; see list_file_reader.h.
#include "plan/list_file_reader.h"

#include "formats/csv_format.h"
#include "formats/json_format.h"
#include "formats/tsv_format.h"
#include "plan/plan_reader.h"

#include <utility>

namespace tallowick {

namespace {

// Takes the rows a reader gives into the list, unless their names or what of them could not be
// read refuse them.
class ListRows final : public ListRowSink {
public:
    explicit ListRows(ListFile& list) : m_list(list) {}

    void Row(std::size_t line, ListedRow row, std::optional<std::string> problem) override {
        if (!problem) {
            problem = UnusableRow(row.row.closestMatch, row.row.newName);
        }
        if (problem) {
            Problem(line, std::move(*problem));
            return;
        }
        m_list.rows.push_back(std::move(row));
    }

    void Problem(std::size_t line, std::string reason) override {
        m_list.problems.push_back({line, std::move(reason)});
    }

private:
    ListFile& m_list;
};

} // namespace

ListFile ReadListFile(std::string text, RowFormat format) {
    ListFile list;
    ListRows rows(list);
    switch (format) {
    case RowFormat::Tsv:
        ReadTsvList(text, rows);
        break;
    case RowFormat::Csv:
        // Cut short by a quote left open, the rows read may not be what they seem: none is shown.
        if (auto error = ReadCsvList(text, rows)) {
            list.rows.clear();
            list.problems = {std::move(*error)};
        }
        break;
    case RowFormat::Json:
        ReadJsonList(text, rows, list.sourceFolder);
        break;
    case RowFormat::JsonLines:
        ReadJsonLinesList(text, rows, list.sourceFolder);
        break;
    case RowFormat::Table:
        // Written for a person only: DetectRowFormat never tells it.
        rows.Problem(1, "a table is no list: save it as tsv, csv or json");
        break;
    }
    return list;
}

} // namespace tallowick
