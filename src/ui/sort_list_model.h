// SPDX-License-Identifier: MIT
#pragma once

#include "matching/lookup_pass.h"

#include <vector>

#include <QAbstractTableModel>
#include <QByteArray>
#include <QString>

/// One cell of a row: the bytes it was given, and what the list shows of them.
struct ListCell {
    QByteArray bytes; ///< the text exactly as given; the sort and every reader use these
    QString text;     ///< `bytes` decoded as UTF-8, invalid sequences shown as U+FFFD
};

/// The cell for `bytes`.
ListCell MakeListCell(const QByteArray& bytes);

/// The columns of the result list.
enum ResultColumn : int { kColumnRomName = 0, kColumnClosestMatch = 1, kColumnNewName = 2 };

/// Where a row's New Name comes from.
enum class NewNameOrigin {
    Proposed, ///< the lookup pass made it (or the row was given it when appended)
    Edited,   ///< the user changed it
};

/// One row of the list as data: its private copies of its texts, one per column in column
/// order, and what the lookup pass knew of the row beyond them.
struct RowRecord {
    std::vector<ListCell> cells;
    float score = 0.0F;                           ///< the match's stored score; 0 without one
    std::vector<tallowick::Candidate> candidates; ///< ranked, as the lookup pass gave them
    NewNameOrigin newNameOrigin = NewNameOrigin::Proposed;
};

/// The rows and column headings behind a CSortListCtrl. Rows stay in the order they were
/// appended until Reorder puts them in another.
class SortListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    /// What data() gives besides the shown text.
    enum Role {
        BytesRole = Qt::UserRole, ///< the cell's text exactly as given, as a QByteArray
        ScoreRole,                ///< the row's score as a float; nothing for a row without a match
    };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    /// Adds a column at the end; rows already present get an empty cell in it.
    void AppendColumn(const QString& heading);
    /// Adds a row at the end and gives its index.
    int AppendRow(RowRecord record);
    /// False when the cell does not exist. New bytes in the New Name column mark the row's New
    /// Name as edited.
    bool SetCell(int row, int column, const QByteArray& bytes);
    /// False when the row does not exist.
    bool RemoveRow(int row);
    /// Removes the rows at the given indexes (ascending, no repeats) in one change of the
    /// model's layout, however scattered they are; indexes that do not exist are passed over.
    void RemoveRows(const std::vector<int>& rows);
    void RemoveAllRows();
    /// Puts the row that stands at `order[i]` at index i; the selection follows its rows.
    void Reorder(const std::vector<int>& order);

    /// The cell, or nullptr when it does not exist.
    const ListCell* Cell(int row, int column) const;
    /// The row, or nullptr when it does not exist.
    const RowRecord* Record(int row) const;

private:
    bool HasCell(int row, int column) const;

    std::vector<QString> m_headings;
    std::vector<RowRecord> m_rows;
};
