// SPDX-License-Identifier: MIT
#pragma once

#include "matching/match_band.h"
#include "rows/listed_row.h"
#include "rows/result_row.h"

#include <cstdint>
#include <span>
#include <vector>

#include <QAbstractTableModel>
#include <QByteArray>
#include <QHash>
#include <QString>

/// One cell of a row: the bytes it was given, and what the list shows of them.
struct ListCell {
    QByteArray bytes; ///< the text exactly as given; the sort and every reader use these
    QString text;     ///< `bytes` decoded as UTF-8, invalid sequences shown as U+FFFD

    bool operator==(const ListCell&) const = default;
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

/// Where a row's Closest Match comes from.
enum class MatchOrigin {
    Proposed, ///< the lookup pass found it (or found none)
    Chosen,   ///< the user chose it, or chose to have none
};

/// One row of the list as data: its private copies of its texts, one per text column in column
/// order, and what the lookup pass knew of the row beyond them.
struct RowRecord {
    std::vector<ListCell> cells;
    float score = 0.0F;                           ///< the match's stored score; 0 without one
    std::vector<tallowick::Candidate> candidates; ///< ranked, as the lookup pass gave them
    NewNameOrigin newNameOrigin = NewNameOrigin::Proposed;
    MatchOrigin matchOrigin = MatchOrigin::Proposed;
    int romFolder = 0; ///< which of the ROM folders picked the row's ROM file is in
    /// How the lookup pass found the proposed match; None once the user chose the match.
    tallowick::MatchKind matchedBy = tallowick::MatchKind::None;

    /// The cell of a text column; an empty one when the row has none there.
    const ListCell& Cell(int column) const;
    bool HasMatch() const;
    /// The row's match as a candidate would rank it: 1 for the first; 0 when the match is not
    /// among the candidates or the row has none.
    int MatchRank() const;

    bool operator==(const RowRecord&) const = default;
};

/// How the row's match was found, as the "Matched by" column and the tooltip say it: "exact
/// name", "title", "similar name", "hand" for a match the user chose; empty without a match.
QString MatchedByText(const RowRecord& record);
/// What of the row the user decided by hand, as a saved list tells it.
tallowick::DecidedByHand DecidedByHandOf(const RowRecord& record);
/// The origins of a row's match and New Name that a saved list's `decided` tells.
void SetDecidedByHand(RowRecord& record, tallowick::DecidedByHand decided);

/// The score the row's match gets when the user chooses `fileName`: as a candidate if it is one,
/// else as the lookup pass would score it, with tags left out or not.
float ScoreOfChoice(const RowRecord& record, const QByteArray& fileName, bool ignoreBrackets);

/// A match to give a row: an empty file name takes the match away.
struct MatchChoice {
    int row;
    QByteArray fileName;
    float score;
};

/// What the rows of the list hold, counted.
struct ListCounts {
    int rows = 0;
    int matched = 0;           ///< rows with a match, the doubtful ones included
    int doubtful = 0;          ///< matches proposed with a score below the doubtful threshold
    int unmatched = 0;         ///< rows without a match
    int newNamesUsedTwice = 0; ///< New Names that more than one matched row would copy to
    int rowsWithNewNameUsedTwice = 0; ///< the matched rows that copy to those
    int unusableNewNames = 0;         ///< matched rows whose New Name cannot be a file name
    int handMade = 0; ///< rows whose match the user chose or whose New Name the user edited
};

/// The rows and column headings behind a CSortListCtrl. Rows stay in the order they were
/// appended until Reorder puts them in another. Besides its text columns, the model may show a
/// score column, whose cells are the rows' scores. The Closest Match cell is tinted by the
/// match's band, and every cell's tooltip tells the row in full.
///
/// A change costs what it changes: the counts are kept as rows change, and dataChanged is given
/// for each changed row (a range only where changed rows stand together), also for a row whose
/// New Name became used once or twice because another row changed.
class SortListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    /// What data() gives besides the shown text.
    enum Role {
        BytesRole = Qt::UserRole, ///< the cell's text exactly as given, as a QByteArray
        ScoreRole,                ///< the row's score as a float; nothing for a row without a match
        BandRole,                 ///< the row's tallowick::MatchBand, as an int
    };

    /// A row's own number, which stays while rows are removed, put back and reordered around it.
    using RowId = std::uint32_t;
    /// A row taken out of the list: where it stood, its own number and what it held.
    struct RemovedRow {
        int row;
        RowId id;
        RowRecord record;
    };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    /// Adds a text column at the end; rows already present get an empty cell in it. Text
    /// columns come before the score column.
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
    /// The names of the ROM folders that RowRecord::romFolder counts, for the ROM folder column
    /// and the tooltips.
    void SetRomFolders(QStringList folders);
    /// Adds a row at the end and gives its index.
    int AppendRow(RowRecord record);
    /// False when the cell does not exist. New bytes in the New Name column mark the row's New
    /// Name as edited.
    bool SetCell(int row, int column, const QByteArray& bytes);
    /// False when the row does not exist.
    bool RemoveRow(int row);
    /// Removes the rows at the given indexes (ascending, no repeats) in one change of the
    /// model's layout, however scattered they are; indexes that do not exist are passed over.
    /// Gives the rows removed, in order.
    std::vector<RemovedRow> RemoveRows(const std::vector<int>& rows);
    /// Puts rows that RemoveRows gave back where they stood (in their order; those beyond the
    /// end at the end), with their own numbers, in one change of the model's layout.
    void PutBackRows(std::vector<RemovedRow> rows);
    /// Gives the rows of the given numbers the records given, in one change; numbers of rows
    /// no longer in the list are passed over.
    void RestoreRecords(std::span<const std::pair<RowId, RowRecord>> records);
    void RemoveAllRows();
    /// Puts the row that stands at `order[i]` at index i; the selection follows its rows.
    void Reorder(const std::vector<int>& order);
    /// How many times Reorder was called.
    int Reorders() const { return m_reorders; }

    /// Gives each row its chosen match, with the score shown for it, in one change. Unless the
    /// row's New Name was edited, it becomes what the lookup pass would have proposed with that
    /// match: the ROM's base name with the match's extension (empty without a match).
    void ChooseMatches(std::span<const MatchChoice> choices);
    /// Gives rows found again by a new lookup pass (`rows[i]` for the row at `indexes[i]`) their
    /// new proposal and candidates, in one change; a match the user chose and a New Name the
    /// user edited stay as they are.
    void Repropose(std::span<const int> indexes, std::span<const tallowick::ResultRow> rows);

    /// Matches proposed below `score` are doubtful. Retints the list.
    void SetDoubtfulBelow(double score);
    double DoubtfulBelow() const { return m_doubtfulBelow; }
    /// The band of the row's match; a match the user chose is in a band of its own, never
    /// doubtful, and so is no match found by its title, whose score only tells how alike the
    /// whole names are.
    tallowick::MatchBand Band(const RowRecord& record) const;
    /// True when the row's match would copy to the same New Name as another row's.
    bool IsNewNameUsedTwice(const RowRecord& record) const;
    /// True when the row has a match and a New Name that cannot be a file name.
    bool IsNewNameUnusable(const RowRecord& record) const;
    /// How many matched rows copy to `newName`.
    int RowsCopyingTo(const QByteArray& newName) const;
    ListCounts Counts() const;

    /// The cell, or nullptr when it does not exist.
    const ListCell* Cell(int row, int column) const;
    /// The row, or nullptr when it does not exist.
    const RowRecord* Record(int row) const;
    /// The row's own number; the row must exist.
    RowId IdOf(int row) const { return m_ids[static_cast<std::size_t>(row)]; }
    /// Where the row of number `id` stands, or -1 when the list does not hold it.
    int RowOfId(RowId id) const { return id < m_rowOfId.size() ? m_rowOfId[id] : -1; }

private:
    bool HasCell(int row, int column) const;
    QVariant ScoreCellData(const RowRecord& record, int role) const;
    QString ToolTip(const RowRecord& record) const;
    /// Adds what the row holds to the counts (`sign` +1), or takes it away (-1); its New Name
    /// counts among the names in use. Rows whose New Name becomes used once or twice by it are
    /// noted in m_crossed.
    void CountRow(RowId id, const RowRecord& record, int sign);
    void CountNewName(RowId id, const QByteArray& name, int sign);
    /// Changes the row through `change`, keeping the counts; notes it in `changed`.
    template <typename Change> void ChangeRow(int row, std::vector<int>& changed, Change change);
    /// Tells the views that the rows changed, with those noted in m_crossed: every column, in
    /// one signal per run of rows that stand together.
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
    QStringList m_romFolders;
    std::vector<RowRecord> m_rows;
    std::vector<RowId> m_ids;   ///< of each row, in row order
    std::vector<int> m_rowOfId; ///< where each id given out stands; -1 once removed
    double m_doubtfulBelow = tallowick::kDefaultDoubtfulBelow;
    /// The matched rows of each usable New Name; none for a name that rows used before.
    QHash<QByteArray, std::vector<RowId>> m_newNameRows;
    ListCounts m_counts;          ///< all but `rows` and `unmatched`, kept as rows change
    std::vector<RowId> m_crossed; ///< see CountRow
    int m_reorders = 0;
};
