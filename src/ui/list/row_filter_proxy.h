// SPDX-License-Identifier: MIT
// The filter between the result list's model and its view. A proxy of our own, so that on a
// list of thousands of rows a change costs what it changes and never a walk per run of rows.
#pragma once

#include <functional>
#include <vector>

#include <QAbstractProxyModel>
#include <QPersistentModelIndex>

class ResultListModel;
struct ListRow;

/// The rows of a ResultListModel that a filter lets through, in the model's own order.
///
/// A change costs what it changes. The filter is asked again for a row when the model tells it
/// changed, and only then. Rows that come to be shown or hidden, whether by a new filter or by a
/// change of rows, are told as one change of the layout: hidden rows leave the selection and the
/// persistent indexes, at the cost of one walk over the rows, where a signal per run of rows
/// that come or go would cost the views a walk each. Rows appended are told as such.
class RowFilterProxy : public QAbstractProxyModel {
    Q_OBJECT

public:
    /// Shows the rows for which it is true; an empty filter shows every row.
    using RowFilter = std::function<bool(const ListRow&)>;

    explicit RowFilterProxy(ResultListModel& model, QObject* parent = nullptr);

    void SetFilter(RowFilter filter);
    /// The first row of the model shown from `sourceRow` on, or -1.
    int FirstShownFrom(int sourceRow) const;
    /// The last row of the model shown up to `sourceRow`, or -1.
    int LastShownUpTo(int sourceRow) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    /// Around a change of which rows are shown, the model's rows staying where they are.
    void shownRowsAboutToChange();
    void shownRowsChanged();

private:
    bool Accepts(int sourceRow) const;
    /// Works out anew which rows are shown.
    void MapRows();
    /// Works out anew whether the rows `first` to `last` are shown.
    void MapRows(int first, int last);
    /// Tells the views of a change of which rows are shown, made by `change`, as a change of
    /// the layout; every persistent index follows its row, or is dropped with it.
    template <typename Change> void ChangeShownRows(Change change);

    void OnSourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                             const QList<int>& roles);
    void OnSourceRowsInserted(int first, int last);
    void OnSourceRowsAboutToBeRemoved(int first, int last);
    void OnSourceRowsRemoved(int first, int last);
    void OnSourceLayoutAboutToBeChanged();
    void OnSourceLayoutChanged();

    const ResultListModel& m_model;
    RowFilter m_filter;
    std::vector<int> m_sourceRowOf; ///< of each row shown, ascending
    std::vector<int> m_shownRowOf;  ///< of each row of the model; -1 when hidden
    bool m_removingShownRows = false;
    /// The persistent indexes of this proxy, and the model's rows they stand for, while the
    /// model changes its layout.
    QModelIndexList m_persistentBefore;
    std::vector<QPersistentModelIndex> m_sourceBefore;
};
