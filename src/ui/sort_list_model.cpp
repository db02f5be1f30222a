// SPDX-License-Identifier: MIT
#include "ui/sort_list_model.h"

#include <utility>

ListCell MakeListCell(const QByteArray& bytes) {
    return {bytes, QString::fromUtf8(bytes)};
}

int SortListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int SortListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_headings.size());
}

QVariant SortListModel::data(const QModelIndex& index, int role) const {
    const ListCell* cell = Cell(index.row(), index.column());
    if (cell == nullptr) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return cell->text;
    case BytesRole:
        return cell->bytes;
    case ScoreRole: {
        const RowRecord& record = m_rows[static_cast<std::size_t>(index.row())];
        const bool matched = record.cells.size() > kColumnClosestMatch &&
                             !record.cells[kColumnClosestMatch].bytes.isEmpty();
        return matched ? QVariant(record.score) : QVariant();
    }
    default:
        return {};
    }
}

QVariant SortListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columnCount()) {
        return {};
    }
    return m_headings[section];
}

void SortListModel::AppendColumn(const QString& heading) {
    const int column = columnCount();
    beginInsertColumns({}, column, column);
    m_headings.push_back(heading);
    for (RowRecord& row : m_rows) {
        row.cells.resize(m_headings.size());
    }
    endInsertColumns();
}

int SortListModel::AppendRow(RowRecord record) {
    record.cells.resize(m_headings.size());
    const int row = rowCount();
    beginInsertRows({}, row, row);
    m_rows.push_back(std::move(record));
    endInsertRows();
    return row;
}

bool SortListModel::SetCell(int row, int column, const QByteArray& bytes) {
    if (!HasCell(row, column)) {
        return false;
    }
    RowRecord& record = m_rows[row];
    if (column == kColumnNewName && record.cells[column].bytes != bytes) {
        record.newNameOrigin = NewNameOrigin::Edited;
    }
    record.cells[column] = MakeListCell(bytes);
    const QModelIndex changed = index(row, column);
    emit dataChanged(changed, changed, {Qt::DisplayRole});
    return true;
}

bool SortListModel::RemoveRow(int row) {
    if (row < 0 || row >= rowCount()) {
        return false;
    }
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
    return true;
}

void SortListModel::RemoveRows(const std::vector<int>& rows) {
    // A removal signal per row would cost the view work in proportion to the whole list each
    // time; a layout change lets it catch up once. Removed rows' indexes become invalid.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newRowOf(m_rows.size());
    std::size_t kept = 0;
    auto removed = rows.begin();
    for (std::size_t row = 0; row < m_rows.size(); ++row) {
        while (removed != rows.end() && *removed < static_cast<int>(row)) {
            ++removed;
        }
        if (removed != rows.end() && *removed == static_cast<int>(row)) {
            newRowOf[row] = -1;
            continue;
        }
        newRowOf[row] = static_cast<int>(kept);
        if (kept != row) {
            m_rows[kept] = std::move(m_rows[row]);
        }
        ++kept;
    }
    m_rows.resize(kept);

    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before) {
        const int row = newRowOf[static_cast<std::size_t>(old.row())];
        after.append(row < 0 ? QModelIndex() : index(row, old.column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void SortListModel::RemoveAllRows() {
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void SortListModel::Reorder(const std::vector<int>& order) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);

    std::vector<int> newRowOf(order.size());
    std::vector<RowRecord> reordered;
    reordered.reserve(m_rows.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        newRowOf[order[i]] = static_cast<int>(i);
        reordered.push_back(std::move(m_rows[order[i]]));
    }
    m_rows = std::move(reordered);

    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before) {
        after.append(index(newRowOf[old.row()], old.column()));
    }
    changePersistentIndexList(before, after);

    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

const ListCell* SortListModel::Cell(int row, int column) const {
    return HasCell(row, column) ? &m_rows[row].cells[column] : nullptr;
}

const RowRecord* SortListModel::Record(int row) const {
    return row >= 0 && row < rowCount() ? &m_rows[static_cast<std::size_t>(row)] : nullptr;
}

bool SortListModel::HasCell(int row, int column) const {
    return row >= 0 && row < rowCount() && column >= 0 && column < columnCount();
}
