// SPDX-License-Identifier: MIT
// The typed rows of the result list behind its view; see result_list_model.h.
#include "ui/list/result_list_model.h"

#include "ui/base/byte_names.h"
#include "ui/list/match_band_style.h"
#include "ui/list/row_target.h"
#include "ui/list/row_tooltip.h"

#include <algorithm>
#include <utility>

#include <QBrush>
#include <QFont>

namespace {

/// How a New Name typed by hand stands out in the list.
QFont EditedFont() {
    // A default QFont is the application's default font, so the only thing that sets an edited New
    // Name apart is italics.
    QFont font;
    font.setItalic(true);
    return font;
}

/// How many texts a row keeps beyond its three names in a list of `textColumns` text columns.
std::size_t MoreTextsOf(int textColumns) {
    // Text columns past New Name are the extra ones: textColumns - kColumnNewName - 1. The max
    // clamps this at zero, so a list whose text columns stop before New Name keeps no extra texts.
    // For example, were New Name at index 2, five text columns would give 5 - 2 - 1 = 2.
    return static_cast<std::size_t>(std::max(0, textColumns - kColumnNewName - 1));
}

} // namespace

int ResultListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat, so a valid parent (a cell) has no child rows.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ResultListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_headings.size());
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
    // Row gives nullptr for a row index outside the list, so stale or foreign indexes get an empty
    // QVariant. The column is checked against every column, own columns included, not just the
    // text ones.
    const ListRow* row = Row(index.row());
    if (row == nullptr || index.column() < 0 || index.column() >= columnCount()) {
        return {};
    }
    // These roles are answered the same way in every column, because the score, band and tooltip
    // belong to the row as a whole.
    switch (role) {
    case ScoreRole:
        return row->HasMatch() ? QVariant(row->result.score) : QVariant();
    case BandRole:
        return static_cast<int>(Band(*row));
    case Qt::ToolTipRole:
        // QStringList::value gives an empty string when the row's folder number lies outside the
        // list, so a row with no known folder still gets a tooltip. The target is left out while
        // the layout is Plain.
        return RowToolTip(*row, m_romFolders.value(row->romFolder), Band(*row), DoubtfulBelow(),
                          m_layout.layout == tallowick::Layout::Plain ? QString()
                                                                      : TargetText(*row, m_layout));
    case Qt::BackgroundRole:
        // Only the Closest Match cell is tinted, by the band of the row's match.
        return index.column() == kColumnClosestMatch ? QVariant(QBrush(BandTint(Band(*row))))
                                                     : QVariant();
    case Qt::FontRole:
        return index.column() == kColumnNewName && row->newNameOrigin == NewNameOrigin::Edited
                   ? QVariant(EditedFont())
                   : QVariant();
    default:
        break;
    }
    // The own columns are recognised by their stored indexes. An absent one holds -1, which never
    // equals a column that passed the check above.
    if (index.column() == m_scoreColumn) {
        return ScoreCellData(*row, role);
    }
    if (index.column() == m_romFolderColumn) {
        return role == Qt::DisplayRole ? QVariant(m_romFolders.value(row->romFolder)) : QVariant();
    }
    if (index.column() == m_matchedByColumn) {
        return role == Qt::DisplayRole ? QVariant(MatchedByText(*row)) : QVariant();
    }
    if (index.column() == m_targetColumn) {
        return role == Qt::DisplayRole ? QVariant(TargetText(*row, m_layout)) : QVariant();
    }
    if (index.column() == m_systemColumn || index.column() == m_mediaColumn) {
        const std::string& text =
            index.column() == m_systemColumn ? row->result.system : row->result.media;
        return role == Qt::DisplayRole ? QVariant(ShownName(text)) : QVariant();
    }
    // Any column left over is a text column, because own columns are appended after the text
    // columns.
    const std::string& text = row->Text(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return ShownName(text);
    // BytesRole gives the stored bytes exactly, while DisplayRole gives them as ShownName renders
    // them.
    case BytesRole:
        return ToBytes(text);
    default:
        return {};
    }
}

QVariant ResultListModel::ScoreCellData(const ListRow& row, int role) const {
    if (role == Qt::DisplayRole) {
        // A row without a match shows an empty score cell rather than a zero.
        return row.HasMatch() ? ShortScoreString(row.result.score) : QString();
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only the horizontal display headings come from the model; every other request gets an empty
    // QVariant.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columnCount()) {
        return {};
    }
    return m_headings[section];
}

void ResultListModel::AppendColumn(const QString& heading) {
    // data() treats any column that is not an own column as a text column, so text columns must
    // come before own ones. The assertion checks this against the score column only.
    Q_ASSERT(m_scoreColumn < 0);
    const int column = columnCount();
    beginInsertColumns({}, column, column);
    m_headings.push_back(heading);
    ++m_textColumns;
    // Rows already present grow their extra texts, so Text() of the new column yields an empty
    // string instead of reading past the end.
    for (ListRow& row : m_rows) {
        row.moreTexts.resize(MoreTextsOf(m_textColumns));
    }
    endInsertColumns();
}

int ResultListModel::AppendColumnOfOurOwn(const QString& heading, int& column) {
    // The index is stored in the member passed by reference so that data() can recognise the
    // column. m_textColumns and the rows are left alone.
    column = columnCount();
    beginInsertColumns({}, column, column);
    m_headings.push_back(heading);
    endInsertColumns();
    return column;
}

int ResultListModel::AppendRomFolderColumn(const QString& heading) {
    return AppendColumnOfOurOwn(heading, m_romFolderColumn);
}

void ResultListModel::SetRomFolders(QStringList folders) {
    m_romFolders = std::move(folders);
    // With no rows there is no valid index to name, so the signal is skipped. Folder names appear
    // only in the ROM folder column and the tooltips, so only those two roles are named.
    if (rowCount() > 0) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::DisplayRole, Qt::ToolTipRole});
    }
}

int ResultListModel::AppendMatchedByColumn(const QString& heading) {
    return AppendColumnOfOurOwn(heading, m_matchedByColumn);
}

int ResultListModel::AppendTargetColumn(const QString& heading) {
    return AppendColumnOfOurOwn(heading, m_targetColumn);
}

void ResultListModel::AppendCollectionColumns(const QString& systemHeading,
                                              const QString& mediaHeading) {
    // System and Media are appended one after the other, so they stand side by side.
    AppendColumnOfOurOwn(systemHeading, m_systemColumn);
    AppendColumnOfOurOwn(mediaHeading, m_mediaColumn);
}

void ResultListModel::SetCopyLayout(const tallowick::LayoutChoice& choice) {
    m_layout = choice;
    // Every target may change, and the tooltips that name them.
    if (rowCount() > 0) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::DisplayRole, Qt::ToolTipRole});
    }
}

int ResultListModel::AppendScoreColumn(const QString& heading) {
    return AppendColumnOfOurOwn(heading, m_scoreColumn);
}

int ResultListModel::AppendRow(ListRow content) {
    // Texts for name columns the list lacks are cleared. For example, a list with only the ROM
    // Name column (m_textColumns == 1) clears every name column from 1 through kColumnNewName.
    for (int column = m_textColumns; column <= kColumnNewName; ++column) {
        content.TextToChange(column)->clear();
    }
    content.moreTexts.resize(MoreTextsOf(m_textColumns));
    const int row = rowCount();
    // An id is the count of ids given out so far. m_rowOfId only grows (until RemoveAllRows), so
    // an id is never given to a second row while the list lives.
    const auto id = static_cast<RowId>(m_rowOfId.size());
    beginInsertRows({}, row, row);
    // The row enters the tally under its id before it is stored. The tally keeps each row's
    // contribution keyed by that id.
    m_tally.Add(id, content);
    m_rows.push_back(std::move(content));
    m_ids.push_back(id);
    m_rowOfId.push_back(row);
    endInsertRows();
    // A New Name the row shares may change how another row shows.
    EmitRowsChanged({});
    return row;
}

template <typename Change>
void ResultListModel::ChangeRow(int row, std::vector<int>& changed, Change change) {
    // The row's old content leaves the tally before the change and its new content enters after
    // it. This keeps the counts exact, and lets the tally note rows whose New Name became shared
    // or stopped being shared.
    ListRow& content = m_rows[static_cast<std::size_t>(row)];
    const RowId id = m_ids[static_cast<std::size_t>(row)];
    m_tally.Remove(id, content);
    change(content);
    m_tally.Add(id, content);
    changed.push_back(row);
}

bool ResultListModel::SetText(int row, int column, std::string_view text) {
    if (!HasCell(row, column)) {
        return false;
    }
    std::vector<int> changed;
    // The leading :: calls the free SetText on the row, not this member.
    ChangeRow(row, changed, [&](ListRow& content) { ::SetText(content, column, text); });
    EmitRowsChanged(std::move(changed));
    return true;
}

bool ResultListModel::RemoveRow(int row) {
    if (row < 0 || row >= rowCount()) {
        return false;
    }
    // Qt requires beginRemoveRows before the data changes. Marking the id -1 lets RowOfId report
    // the row as gone, and IndexRowIds renumbers the rows that moved up.
    beginRemoveRows({}, row, row);
    const RowId id = m_ids[static_cast<std::size_t>(row)];
    m_tally.Remove(id, m_rows[static_cast<std::size_t>(row)]);
    m_rows.erase(m_rows.begin() + row);
    m_ids.erase(m_ids.begin() + row);
    m_rowOfId[id] = -1;
    IndexRowIds();
    endRemoveRows();
    EmitRowsChanged({});
    return true;
}

std::vector<ResultListModel::RemovedRow> ResultListModel::RemoveRows(const std::vector<int>& rows) {
    // A removal signal per row would cost the view work in proportion to the whole list each
    // time; a layout change lets it catch up once. Removed rows' indexes become invalid.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<RemovedRow> removedRows;
    removedRows.reserve(rows.size());
    // newRowOf maps each old row to its new row, or -1 if it is removed. For example, with five
    // rows and rows {1, 3} removed it is [0, -1, 1, -1, 2].
    std::vector<int> newRowOf(m_rows.size());
    std::size_t kept = 0;
    auto removed = rows.begin();
    for (std::size_t row = 0; row < m_rows.size(); ++row) {
        // Because `rows` is ascending, one cursor walks it alongside the list. Indexes below the
        // current row, including negative ones and repeats, are skipped, and indexes past the end
        // are never reached.
        while (removed != rows.end() && *removed < static_cast<int>(row)) {
            ++removed;
        }
        if (removed != rows.end() && *removed == static_cast<int>(row)) {
            newRowOf[row] = -1;
            m_tally.Remove(m_ids[row], m_rows[row]);
            m_rowOfId[m_ids[row]] = -1;
            // The content is moved out, and the slot it leaves is later overwritten by a kept row
            // or cut off by the resize.
            removedRows.push_back({static_cast<int>(row), m_ids[row], std::move(m_rows[row])});
            continue;
        }
        newRowOf[row] = static_cast<int>(kept);
        if (kept != row) {
            // kept never exceeds row, so compacting in place only moves rows toward the front,
            // onto slots already emptied or passed.
            m_rows[kept] = std::move(m_rows[row]);
            m_ids[kept] = m_ids[row];
        }
        ++kept;
    }
    m_rows.resize(kept);
    m_ids.resize(kept);
    IndexRowIds();
    // Persistent indexes, such as the view's selection, are still numbered by the old rows here.
    // Those of removed rows become invalid.
    MovePersistentIndexes(newRowOf);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    EmitRowsChanged({});
    return removedRows;
}

void ResultListModel::PutBackRows(std::vector<RemovedRow> rows) {
    // One change of the layout, as for the removal: the rows put back and those they come
    // between are merged in one walk, from the end, in place, so that no row moves twice.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // kept is the row count before anything is put back, which is what the old numbering of the
    // persistent indexes refers to.
    const std::size_t kept = m_rows.size();
    std::vector<int> newRowOf(kept);
    m_rows.resize(kept + rows.size());
    m_ids.resize(kept + rows.size());
    // Where the i-th row put back goes: where it stood, or, when the rows that stay are too few
    // to reach that far, right after them and the rows put back before it.
    const auto placeOf = [&](std::size_t i) {
        // For example, with kept rows [A, B, C] and X put back at 1 and Y at 3, the places are 1
        // and min(3, 4) = 3, giving A X B Y C. With one kept row and rows at 5 and 7, the places
        // clamp to 1 and 2.
        return std::min(static_cast<std::size_t>(rows[i].row), kept + i);
    };
    std::size_t backLeft = rows.size(); // the rows yet to put back are the first ones
    std::size_t keptLeft = kept;
    // Walking down from the end, a kept row only ever moves to a slot at or above its own, and
    // every slot above `at` is already final. So no row is overwritten before it is moved.
    for (std::size_t at = m_rows.size(); at-- > 0;) {
        if (backLeft > 0 && at == placeOf(backLeft - 1)) {
            RemovedRow& row = rows[--backLeft];
            // The row re-enters the tally under its old id. IndexRowIds then restores its entry in
            // m_rowOfId.
            m_tally.Add(row.id, row.content);
            m_rows[at] = std::move(row.content);
            m_ids[at] = row.id;
            continue;
        }
        --keptLeft;
        // Only kept rows get an entry in newRowOf, because rows put back had no persistent indexes
        // while they were out.
        newRowOf[keptLeft] = static_cast<int>(at);
        if (keptLeft != at) {
            m_rows[at] = std::move(m_rows[keptLeft]);
            m_ids[at] = m_ids[keptLeft];
        }
    }
    IndexRowIds();
    MovePersistentIndexes(newRowOf);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    EmitRowsChanged({});
}

void ResultListModel::SwapRows(std::span<std::pair<RowId, ListRow>> rows) {
    std::vector<int> changed;
    for (auto& [id, content] : rows) {
        // Ids of rows removed since the span was filled map to -1 and are skipped.
        if (const int row = RowOfId(id); row >= 0) {
            // After the swap, each pair in the span holds what its row held before. Calling again
            // with the same span therefore swaps back.
            ChangeRow(row, changed, [&](ListRow& now) { std::swap(now, content); });
        }
    }
    EmitRowsChanged(std::move(changed));
}

void ResultListModel::MovePersistentIndexes(const std::vector<int>& newRowOf) {
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before) {
        // newRowOf is indexed by the old row, so it must cover every row a persistent index could
        // refer to before the move.
        const int row = newRowOf[static_cast<std::size_t>(old.row())];
        after.append(row < 0 ? QModelIndex() : index(row, old.column()));
    }
    changePersistentIndexList(before, after);
}

void ResultListModel::RemoveAllRows() {
    // Clearing m_rowOfId starts ids again from 0. m_reorders is not reset.
    beginResetModel();
    m_rows.clear();
    m_ids.clear();
    m_rowOfId.clear();
    m_tally.Clear();
    endResetModel();
}

void ResultListModel::Reorder(const std::vector<int>& order) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);

    // order must be a permutation of 0..rowCount()-1. For example, order [2, 0, 1] puts old row 2
    // first and gives newRowOf [1, 2, 0].
    std::vector<int> newRowOf(order.size());
    std::vector<ListRow> reordered;
    std::vector<RowId> reorderedIds;
    reordered.reserve(m_rows.size());
    reorderedIds.reserve(m_rows.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        newRowOf[order[i]] = static_cast<int>(i);
        reordered.push_back(std::move(m_rows[order[i]]));
        reorderedIds.push_back(m_ids[order[i]]);
    }
    m_rows = std::move(reordered);
    m_ids = std::move(reorderedIds);
    IndexRowIds();
    MovePersistentIndexes(newRowOf);
    // No content changes, so the tally is left alone and no dataChanged is sent.
    ++m_reorders;

    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ResultListModel::SetMatches(std::span<const MatchChoice> choices) {
    std::vector<int> changed;
    for (const MatchChoice& choice : choices) {
        // A match is skipped for a missing row or for a list whose text columns do not reach New
        // Name.
        if (Row(choice.row) == nullptr || m_textColumns <= kColumnNewName) {
            continue;
        }
        ChangeRow(choice.row, changed, [&](ListRow& row) {
            ChooseMatch(row, BytesView(choice.fileName), choice.score);
        });
    }
    EmitRowsChanged(std::move(changed));
}

void ResultListModel::Repropose(std::span<const int> indexes,
                                std::span<const tallowick::ResultRow> rows) {
    std::vector<int> changed;
    // Indexes and rows are paired by position, and only as far as the shorter span goes.
    for (std::size_t i = 0; i < indexes.size() && i < rows.size(); ++i) {
        const int row = indexes[i];
        if (Row(row) == nullptr || m_textColumns <= kColumnNewName) {
            continue;
        }
        ChangeRow(row, changed, [&](ListRow& content) { ::Repropose(content, rows[i]); });
    }
    EmitRowsChanged(std::move(changed));
}

void ResultListModel::SetDoubtfulBelow(double score) {
    // Every row's band may change: counted again, and every row told.
    m_tally.SetDoubtfulBelow(score, m_rows);
    if (rowCount() > 0) {
        // No roles are named because the band, the tint, the tooltip and the counts of every row
        // may all change.
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
}

void ResultListModel::EmitRowsChanged(std::vector<int> rows) {
    // Rows whose New Name sharing flipped are added to the changed rows. An id whose row is gone
    // maps to -1 and is dropped.
    for (const RowId id : m_tally.TakeCrossed()) {
        if (const int row = m_rowOfId[id]; row >= 0) {
            rows.push_back(row);
        }
    }
    // For example, {7, 2, 3, 3, 9, 8} sorts and dedupes to {2, 3, 7, 8, 9}, which the loop below
    // sends as two signals: 2–3 and 7–9.
    std::ranges::sort(rows);
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (std::size_t first = 0; first < rows.size();) {
        std::size_t last = first;
        while (last + 1 < rows.size() && rows[last + 1] == rows[last] + 1) {
            ++last;
        }
        emit dataChanged(index(rows[first], 0), index(rows[last], columnCount() - 1));
        first = last + 1;
    }
}

void ResultListModel::IndexRowIds() {
    for (std::size_t row = 0; row < m_ids.size(); ++row) {
        // Only ids still in the list are written. Removed ids keep the -1 set when they were taken
        // out.
        m_rowOfId[m_ids[row]] = static_cast<int>(row);
    }
}

std::vector<tallowick::ResultRow> ResultListModel::ResultRows() const {
    std::vector<tallowick::ResultRow> rows;
    rows.reserve(m_rows.size());
    for (const ListRow& row : m_rows) {
        rows.push_back(row.result);
    }
    return rows;
}

std::vector<tallowick::ResultRow> ResultListModel::ResultRows(std::span<const int> rows) const {
    std::vector<tallowick::ResultRow> results;
    results.reserve(rows.size());
    for (const int row : rows) {
        if (const ListRow* content = Row(row)) {
            results.push_back(content->result);
        }
    }
    return results;
}

std::vector<tallowick::DecidedByHand> ResultListModel::DecidedByHandOfRows() const {
    std::vector<tallowick::DecidedByHand> decisions;
    decisions.reserve(m_rows.size());
    for (const ListRow& row : m_rows) {
        decisions.push_back(DecidedByHandOf(row));
    }
    return decisions;
}

const std::string* ResultListModel::Text(int row, int column) const {
    // The pointer points into the rows' storage, so appending, removing or reordering rows may
    // leave it dangling.
    return HasCell(row, column) ? &m_rows[static_cast<std::size_t>(row)].Text(column) : nullptr;
}

const ListRow* ResultListModel::Row(int row) const {
    return row >= 0 && row < rowCount() ? &m_rows[static_cast<std::size_t>(row)] : nullptr;
}

bool ResultListModel::HasCell(int row, int column) const {
    // Only text columns hold cells here; own columns are computed in data().
    return row >= 0 && row < rowCount() && column >= 0 && column < m_textColumns;
}
