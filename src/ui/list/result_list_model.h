// SPDX-License-Identifier: MIT
// The rows of the result list as typed data behind the list's view: each row a ListRow with its
// own number that stays while rows are removed, put back and reordered around it. Text is made
// only when a view asks for a cell; the review's rules and counts come from ListTally.
#pragma once

#include "layouts/laid_out_rows.h"
#include "matching/match_band.h"
#include "rows/result_row.h"
#include "ui/list/list_row.h"
#include "ui/list/list_tally.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include <QAbstractTableModel>
#include <QByteArray>
#include <QString>
#include <QStringList>

/// A match to give a row: an empty file name takes the match away.
struct MatchChoice {
    int row;
    QByteArray fileName;
    float score;
};

/// The rows and column headings of the result list. Rows stay in the order they were appended
/// until Reorder puts them in another. Besides its text columns (the ROM Name, Closest Match and
/// New Name, and any further ones a general list defines), the model may show a score column,
/// a ROM folder column and a "Matched by" column. The Closest Match cell is tinted by the
/// match's band, and every cell's tooltip tells the row in full.
///
/// A change costs what it changes: the counts are kept as rows change, and dataChanged is given
/// for each changed row (a range only where changed rows stand together), also for a row whose
/// New Name became used once or twice because another row changed.
class ResultListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    /// What data() gives besides the shown text.
    enum Role {
        BytesRole = Qt::UserRole, ///< the cell's text exactly as given, as a QByteArray
        ScoreRole,                ///< the row's score as a float; nothing for a row without a match
        BandRole,                 ///< the row's tallowick::MatchBand, as an int
    };

    /// A row's own number, which stays while rows are removed, put back and reordered around it.
    using RowId = ListTally::RowId;
    /// A row taken out of the list: where it stood, its own number and what it held.
    struct RemovedRow {
        int row;
        RowId id;
        ListRow content;
    };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    /// Adds a text column at the end; rows already present get an empty text in it. Text
    /// columns come before the others.
    void AppendColumn(const QString& heading);
    /// Adds the score column at the end and gives its index.
    int AppendScoreColumn(const QString& heading);
    /// The score column's index, or -1.
    int ScoreColumn() const { return m_scoreColumn; }
    /// Adds a column at the end that names the ROM folder of each row (see SetRomFolders), and
    /// gives its index.
    int AppendRomFolderColumn(const QString& heading);
    /// The ROM folder column's index, or -1.
    int RomFolderColumn() const { return m_romFolderColumn; }
    /// Adds a column at the end that says how each row's match was found (see MatchedByText),
    /// and gives its index.
    int AppendMatchedByColumn(const QString& heading);
    /// The "Matched by" column's index, or -1.
    int MatchedByColumn() const { return m_matchedByColumn; }
    /// Adds a column at the end that says where each row is copied to in the layout chosen (see
    /// SetCopyLayout and TargetText), and gives its index.
    int AppendTargetColumn(const QString& heading);
    /// The Target column's index, or -1.
    int TargetColumn() const { return m_targetColumn; }
    /// Adds the columns of a collection's rows at the end: the system of each row and its media
    /// type (see tallowick::ResultRow::system).
    void AppendCollectionColumns(const QString& systemHeading, const QString& mediaHeading);
    /// The System and Media columns' indexes, or -1.
    int SystemColumn() const { return m_systemColumn; }
    int MediaColumn() const { return m_mediaColumn; }
    /// How the copies are laid out, for the Target column; with a layout other than the plain
    /// one, the tooltips name each row's target too.
    void SetCopyLayout(const tallowick::LayoutChoice& choice);
    const tallowick::LayoutChoice& CopyLayout() const { return m_layout; }
    /// The names of the ROM folders that ListRow::romFolder counts, for the ROM folder column
    /// and the tooltips.
    void SetRomFolders(QStringList folders);

    /// Adds a row at the end and gives its index. Texts of columns the list does not have are
    /// dropped.
    int AppendRow(ListRow row);
    /// False when the cell does not exist. A new text in the New Name column marks the row's New
    /// Name as edited.
    bool SetText(int row, int column, std::string_view text);
    /// False when the row does not exist.
    bool RemoveRow(int row);
    /// Removes the rows at the given indexes (ascending, no repeats) in one change of the
    /// model's layout, however scattered they are; indexes that do not exist are passed over.
    /// Gives the rows removed, in order.
    std::vector<RemovedRow> RemoveRows(const std::vector<int>& rows);
    /// Puts rows that RemoveRows gave back where they stood (in their order; those beyond the
    /// end at the end), with their own numbers, in one change of the model's layout.
    void PutBackRows(std::vector<RemovedRow> rows);
    /// Gives the rows of the given numbers the contents given and gives back what they held in
    /// their place, in one change; numbers of rows no longer in the list are passed over. An
    /// edit so holds one copy of its rows, whichever side of it the list is on.
    void SwapRows(std::span<std::pair<RowId, ListRow>> rows);
    void RemoveAllRows();
    /// Puts the row that stands at `order[i]` at index i; the selection follows its rows.
    void Reorder(const std::vector<int>& order);
    /// How many times Reorder was called.
    int Reorders() const { return m_reorders; }

    /// Gives each row its chosen match, in one change (see ChooseMatch).
    void SetMatches(std::span<const MatchChoice> choices);
    /// Gives rows found again by a new lookup pass (`rows[i]` for the row at `indexes[i]`) their
    /// new proposal and candidates, in one change (see Repropose).
    void Repropose(std::span<const int> indexes, std::span<const tallowick::ResultRow> rows);

    /// Matches proposed below `score` are doubtful. Retints the list.
    void SetDoubtfulBelow(double score);
    double DoubtfulBelow() const { return m_tally.DoubtfulBelow(); }
    /// The band of the row's match (see ReviewBandOf).
    tallowick::MatchBand Band(const ListRow& row) const { return m_tally.Band(row); }
    /// True when the row's match would copy to the same New Name as another row's.
    bool IsNewNameUsedTwice(const ListRow& row) const { return m_tally.IsNewNameUsedTwice(row); }
    /// How many matched rows copy to `newName`.
    int RowsCopyingTo(std::string_view newName) const { return m_tally.RowsCopyingTo(newName); }
    ListCounts Counts() const { return m_tally.Counts(rowCount()); }

    /// The row, or nullptr when it does not exist.
    const ListRow* Row(int row) const;
    /// Every row, in the order the list holds them.
    std::span<const ListRow> Rows() const { return m_rows; }
    /// Every row as the lookup pass's row with the New Name as it stands now, in order: what
    /// "Go!" copies and Save List writes.
    std::vector<tallowick::ResultRow> ResultRows() const;
    /// The same of the rows at the given indexes, in their order; those that do not exist are
    /// passed over.
    std::vector<tallowick::ResultRow> ResultRows(std::span<const int> rows) const;
    /// What was decided by hand in every row, in order.
    std::vector<tallowick::DecidedByHand> DecidedByHandOfRows() const;
    /// The text of a text cell, or nullptr when the cell does not exist.
    const std::string* Text(int row, int column) const;
    /// The row's own number; the row must exist.
    RowId IdOf(int row) const { return m_ids[static_cast<std::size_t>(row)]; }
    /// Where the row of number `id` stands, or -1 when the list does not hold it.
    int RowOfId(RowId id) const { return id < m_rowOfId.size() ? m_rowOfId[id] : -1; }

private:
    /// Adds a column at the end that is not a text column, notes its index in `column` and
    /// gives it.
    int AppendColumnOfOurOwn(const QString& heading, int& column);
    bool HasCell(int row, int column) const;
    QVariant ScoreCellData(const ListRow& row, int role) const;
    /// Changes the row through `change`, keeping the counts; notes it in `changed`.
    template <typename Change> void ChangeRow(int row, std::vector<int>& changed, Change change);
    /// Tells the views that the rows changed, with those whose New Name came to be shared or no
    /// longer is: every column, in one signal per run of rows that stand together.
    void EmitRowsChanged(std::vector<int> rows);
    /// Rebuilds where each row's id stands, after rows moved.
    void IndexRowIds();
    /// Moves the persistent indexes of each row `old` to the row newRowOf[old]; -1 drops them.
    void MovePersistentIndexes(const std::vector<int>& newRowOf);

    std::vector<QString> m_headings;
    int m_textColumns = 0;
    int m_scoreColumn = -1;
    int m_romFolderColumn = -1;
    int m_matchedByColumn = -1;
    int m_targetColumn = -1;
    int m_systemColumn = -1;
    int m_mediaColumn = -1;
    tallowick::LayoutChoice m_layout;
    QStringList m_romFolders;
    std::vector<ListRow> m_rows;
    std::vector<RowId> m_ids;   ///< of each row, in row order
    std::vector<int> m_rowOfId; ///< where each id given out stands; -1 once removed
    ListTally m_tally;
    int m_reorders = 0;
};
