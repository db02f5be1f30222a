// SPDX-License-Identifier: MIT
// Which of the model's rows the filter shows, kept up to date change by change; see
// row_filter_proxy.h.
#include "ui/list/row_filter_proxy.h"

#include "ui/list/result_list_model.h"

#include <algorithm>
#include <iterator>

RowFilterProxy::RowFilterProxy(ResultListModel& model, QObject* parent)
    : QAbstractProxyModel(parent), m_model(model) {
    // The proxy is flat and filters rows only. Column insertions and header changes are therefore
    // passed straight through, and the column count is always the model's own.
    QAbstractProxyModel::setSourceModel(&model);
    connect(&model, &QAbstractItemModel::dataChanged, this, &RowFilterProxy::OnSourceDataChanged);
    connect(&model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { OnSourceRowsInserted(first, last); });
    connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                OnSourceRowsAboutToBeRemoved(first, last);
            });
    connect(&model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) { OnSourceRowsRemoved(first, last); });
    connect(&model, &QAbstractItemModel::layoutAboutToBeChanged, this,
            &RowFilterProxy::OnSourceLayoutAboutToBeChanged);
    connect(&model, &QAbstractItemModel::layoutChanged, this,
            &RowFilterProxy::OnSourceLayoutChanged);
    connect(&model, &QAbstractItemModel::modelAboutToBeReset, this,
            &RowFilterProxy::beginResetModel);
    // The mapping is rebuilt between the reset's begin and end, so views first read it once it
    // matches the new rows.
    connect(&model, &QAbstractItemModel::modelReset, this, [this] {
        MapRows();
        endResetModel();
    });
    connect(
        &model, &QAbstractItemModel::columnsAboutToBeInserted, this,
        [this](const QModelIndex&, int first, int last) { beginInsertColumns({}, first, last); });
    connect(&model, &QAbstractItemModel::columnsInserted, this, &RowFilterProxy::endInsertColumns);
    connect(&model, &QAbstractItemModel::headerDataChanged, this,
            &RowFilterProxy::headerDataChanged);
    // m_sourceRowOf lists the source rows shown, ascending, one per proxy row. m_shownRowOf gives
    // each source row its proxy row, or -1 when hidden.
    MapRows();
}

void RowFilterProxy::SetFilter(RowFilter filter) {
    // The filter is swapped inside ChangeShownRows so that persistent indexes, such as the
    // selection, stay with their source rows.
    ChangeShownRows([&] {
        m_filter = std::move(filter);
        MapRows();
    });
}

int RowFilterProxy::FirstShownFrom(int sourceRow) const {
    // Both lookups rely on m_sourceRowOf being ascending. For example, with [2, 5, 9] shown,
    // FirstShownFrom(6) is 9, LastShownUpTo(6) is 5 and LastShownUpTo(1) is -1.
    const auto found = std::lower_bound(m_sourceRowOf.begin(), m_sourceRowOf.end(), sourceRow);
    return found == m_sourceRowOf.end() ? -1 : *found;
}

int RowFilterProxy::LastShownUpTo(int sourceRow) const {
    const auto after = std::upper_bound(m_sourceRowOf.begin(), m_sourceRowOf.end(), sourceRow);
    return after == m_sourceRowOf.begin() ? -1 : *std::prev(after);
}

QModelIndex RowFilterProxy::index(int row, int column, const QModelIndex& parent) const {
    return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
}

QModelIndex RowFilterProxy::parent(const QModelIndex&) const {
    return {};
}

int RowFilterProxy::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_sourceRowOf.size());
}

int RowFilterProxy::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_model.columnCount();
}

bool RowFilterProxy::hasChildren(const QModelIndex& parent) const {
    return rowCount(parent) > 0 && columnCount(parent) > 0;
}

QModelIndex RowFilterProxy::mapToSource(const QModelIndex& proxyIndex) const {
    // A proxy index from before the shown rows shrank maps to an invalid source index.
    if (!proxyIndex.isValid() || proxyIndex.row() >= rowCount()) {
        return {};
    }
    return m_model.index(m_sourceRowOf[static_cast<std::size_t>(proxyIndex.row())],
                         proxyIndex.column());
}

QModelIndex RowFilterProxy::mapFromSource(const QModelIndex& sourceIndex) const {
    if (!sourceIndex.isValid() || sourceIndex.row() >= static_cast<int>(m_shownRowOf.size())) {
        return {};
    }
    const int row = m_shownRowOf[static_cast<std::size_t>(sourceIndex.row())];
    // A hidden source row has no proxy index.
    return row < 0 ? QModelIndex() : createIndex(row, sourceIndex.column());
}

QVariant RowFilterProxy::headerData(int section, Qt::Orientation orientation, int role) const {
    // The columns are the model's, also while no row is shown.
    if (orientation == Qt::Horizontal) {
        return m_model.headerData(section, orientation, role);
    }
    return QAbstractProxyModel::headerData(section, orientation, role);
}

bool RowFilterProxy::Accepts(int sourceRow) const {
    const ListRow* row = m_model.Row(sourceRow);
    // With no filter every row is shown, and a row the model does not hold counts as accepted.
    return !m_filter || row == nullptr || m_filter(*row);
}

void RowFilterProxy::MapRows() {
    const int rows = m_model.rowCount();
    m_sourceRowOf.clear();
    m_shownRowOf.assign(static_cast<std::size_t>(rows), -1);
    for (int row = 0; row < rows; ++row) {
        if (Accepts(row)) {
            m_shownRowOf[static_cast<std::size_t>(row)] = static_cast<int>(m_sourceRowOf.size());
            m_sourceRowOf.push_back(row);
        }
    }
}

void RowFilterProxy::MapRows(int first, int last) {
    // Only these rows may come or go: the filter is not asked about the others.
    const auto begin = std::lower_bound(m_sourceRowOf.begin(), m_sourceRowOf.end(), first);
    const auto end = std::upper_bound(begin, m_sourceRowOf.end(), last);
    std::vector<int> accepted;
    for (int row = first; row <= last; ++row) {
        m_shownRowOf[static_cast<std::size_t>(row)] = -1;
        if (Accepts(row)) {
            accepted.push_back(row);
        }
    }
    const auto shownAt = static_cast<std::size_t>(begin - m_sourceRowOf.begin());
    m_sourceRowOf.erase(begin, end);
    m_sourceRowOf.insert(m_sourceRowOf.begin() + static_cast<std::ptrdiff_t>(shownAt),
                         accepted.begin(), accepted.end());
    // Rows after the run may have changed proxy position, so they are renumbered. For example,
    // with [1, 4, 6, 8] shown and only 5 accepted in 4..6, the list becomes [1, 5, 8], and 5 and 8
    // get proxy rows 1 and 2.
    for (std::size_t shown = shownAt; shown < m_sourceRowOf.size(); ++shown) {
        m_shownRowOf[static_cast<std::size_t>(m_sourceRowOf[shown])] = static_cast<int>(shown);
    }
}

template <typename Change> void RowFilterProxy::ChangeShownRows(Change change) {
    emit shownRowsAboutToChange();
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> sourceRows;
    sourceRows.reserve(static_cast<std::size_t>(before.size()));
    // Each persistent index is recorded by its source row while the old mapping still holds, so it
    // can be placed again after `change` remaps.
    for (const QModelIndex& index : before) {
        sourceRows.push_back(m_sourceRowOf[static_cast<std::size_t>(index.row())]);
    }
    change();
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const int row = m_shownRowOf[static_cast<std::size_t>(sourceRows[i])];
        after.append(row < 0 ? QModelIndex() : createIndex(row, before[i].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    emit shownRowsChanged();
}

void RowFilterProxy::OnSourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                         const QList<int>& roles) {
    const int first = topLeft.row();
    const int last = bottomRight.row();
    bool shownRowsChange = false;
    for (int row = first; row <= last && !shownRowsChange; ++row) {
        // The loop stops at the first row whose acceptance flipped, since a single flip is enough
        // to call for a remap.
        shownRowsChange = Accepts(row) != (m_shownRowOf[static_cast<std::size_t>(row)] >= 0);
    }
    if (shownRowsChange) {
        // Only the changed range is remapped, inside one layout change.
        ChangeShownRows([&] { MapRows(first, last); });
    }
    // The rows of the range still shown stand together here too, and keep their order.
    std::vector<int> shown;
    for (int row = first; row <= last; ++row) {
        if (const int at = m_shownRowOf[static_cast<std::size_t>(row)]; at >= 0) {
            shown.push_back(at);
        }
    }
    if (!shown.empty()) {
        emit dataChanged(index(shown.front(), topLeft.column()),
                         index(shown.back(), bottomRight.column()), roles);
    }
}

void RowFilterProxy::OnSourceRowsInserted(int first, int last) {
    // The model already holds the new rows when this runs, so Accepts can read them.
    const auto count = static_cast<std::size_t>(last - first + 1);
    // Where the new rows go among those shown; rows after them move down.
    const auto at = std::lower_bound(m_sourceRowOf.begin(), m_sourceRowOf.end(), first);
    const auto shownAt = static_cast<int>(at - m_sourceRowOf.begin());
    // Shown source rows at or after `first` move down by the number inserted. Their proxy rows
    // stay the same, so if no new row is shown nothing is signalled.
    std::for_each(at, m_sourceRowOf.end(), [count](int& row) { row += static_cast<int>(count); });
    std::vector<int> accepted;
    for (int row = first; row <= last; ++row) {
        if (Accepts(row)) {
            accepted.push_back(row);
        }
    }
    // For example, with [1, 4] shown and rows 2..3 inserted and accepted, 4 becomes 6 and the list
    // becomes [1, 2, 3, 6]. Proxy rows from 1 onward are renumbered.
    m_shownRowOf.insert(m_shownRowOf.begin() + first, count, -1);
    if (accepted.empty()) {
        return;
    }
    beginInsertRows({}, shownAt, shownAt + static_cast<int>(accepted.size()) - 1);
    m_sourceRowOf.insert(m_sourceRowOf.begin() + shownAt, accepted.begin(), accepted.end());
    for (std::size_t shown = static_cast<std::size_t>(shownAt); shown < m_sourceRowOf.size();
         ++shown) {
        m_shownRowOf[static_cast<std::size_t>(m_sourceRowOf[shown])] = static_cast<int>(shown);
    }
    endInsertRows();
}

void RowFilterProxy::OnSourceRowsAboutToBeRemoved(int first, int last) {
    const auto begin = std::lower_bound(m_sourceRowOf.begin(), m_sourceRowOf.end(), first);
    const auto end = std::upper_bound(begin, m_sourceRowOf.end(), last);
    // Whether a begin was sent is remembered, so OnSourceRowsRemoved sends a matching end only
    // when one was started.
    m_removingShownRows = begin != end;
    if (m_removingShownRows) {
        beginRemoveRows({}, static_cast<int>(begin - m_sourceRowOf.begin()),
                        static_cast<int>(end - m_sourceRowOf.begin()) - 1);
    }
}

void RowFilterProxy::OnSourceRowsRemoved(int first, int last) {
    const int count = last - first + 1;
    const auto begin = std::lower_bound(m_sourceRowOf.begin(), m_sourceRowOf.end(), first);
    const auto end = std::upper_bound(begin, m_sourceRowOf.end(), last);
    const auto shownAt = static_cast<std::size_t>(begin - m_sourceRowOf.begin());
    // For example, with [1, 3, 7] shown and rows 2..4 removed, 3 is erased and 7 shifts to 4,
    // giving [1, 4].
    m_sourceRowOf.erase(begin, end);
    m_shownRowOf.erase(m_shownRowOf.begin() + first, m_shownRowOf.begin() + last + 1);
    for (std::size_t shown = shownAt; shown < m_sourceRowOf.size(); ++shown) {
        m_sourceRowOf[shown] -= count;
        m_shownRowOf[static_cast<std::size_t>(m_sourceRowOf[shown])] = static_cast<int>(shown);
    }
    if (std::exchange(m_removingShownRows, false)) {
        endRemoveRows();
    }
}

void RowFilterProxy::OnSourceLayoutAboutToBeChanged() {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The source indexes are kept as persistent indexes, so the model moves them along with its
    // rows during the change; those of removed rows become invalid.
    m_persistentBefore = persistentIndexList();
    m_sourceBefore.clear();
    m_sourceBefore.reserve(static_cast<std::size_t>(m_persistentBefore.size()));
    for (const QModelIndex& index : std::as_const(m_persistentBefore)) {
        m_sourceBefore.emplace_back(mapToSource(index));
    }
}

void RowFilterProxy::OnSourceLayoutChanged() {
    // Any row may have moved, so the whole mapping is rebuilt. A row that was removed, or is now
    // hidden, maps to an invalid index, which drops its persistent indexes.
    MapRows();
    QModelIndexList after;
    after.reserve(m_persistentBefore.size());
    for (const QPersistentModelIndex& source : m_sourceBefore) {
        after.append(mapFromSource(source));
    }
    changePersistentIndexList(m_persistentBefore, after);
    m_persistentBefore.clear();
    m_sourceBefore.clear();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
