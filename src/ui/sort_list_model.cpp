// SPDX-License-Identifier: MIT
#include "ui/sort_list_model.h"

#include "rows/plain_name.h"
#include "rows/result_row.h"
#include "ui/byte_names.h"
#include "ui/match_band_style.h"

#include <algorithm>
#include <utility>

#include <QBrush>
#include <QTextDocument>

namespace {

// Returned by reference for any column a row has no cell for, so it must outlive every caller.
const ListCell kEmptyCell;

/// The New Name the lookup pass proposes for the ROM with `match` (none without a match).
QByteArray ProposedNewName(const QByteArray& romName, const QByteArray& match) {
    // Builds a throwaway result row with a zero score only to reuse the core's naming rule, so a
    // match chosen or re-proposed gets the same New Name a lookup would give it.
    return ToBytes(tallowick::MakeResultRow(BytesView(romName), BytesView(match), 0.0F).newName);
}

} // namespace

ListCell MakeListCell(const QByteArray& bytes) {
    return {bytes, QString::fromUtf8(bytes)};
}

// Out-of-range columns, the score column included, read as the shared empty cell rather than
// failing.
const ListCell& RowRecord::Cell(int column) const {
    return column >= 0 && column < static_cast<int>(cells.size())
               ? cells[static_cast<std::size_t>(column)]
               : kEmptyCell;
}

// A non-empty Closest Match cell is the only sign of a match; no separate flag is kept.
bool RowRecord::HasMatch() const {
    return !Cell(kColumnClosestMatch).bytes.isEmpty();
}

// One-based position of the match among the candidates: a match equal to the third candidate gives
// 3. It gives 0 both without a match and when the match is not a candidate.
int RowRecord::MatchRank() const {
    if (!HasMatch()) {
        return 0;
    }
    const QByteArray& match = Cell(kColumnClosestMatch).bytes;
    const auto found = std::ranges::find_if(candidates, [&](const tallowick::Candidate& candidate) {
        return BytesView(match) == candidate.fileName;
    });
    return found == candidates.end() ? 0 : static_cast<int>(found - candidates.begin()) + 1;
}

// A flat list: any valid parent has no children.
int SortListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int SortListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_headings.size());
}

// Score, band, tooltip and background roles are answered for every column before the score column
// is singled out; only the Closest Match column gets the band's tint.
QVariant SortListModel::data(const QModelIndex& index, int role) const {
    const RowRecord* record = Record(index.row());
    if (record == nullptr || index.column() < 0 || index.column() >= columnCount()) {
        return {};
    }
    switch (role) {
    case ScoreRole:
        return record->HasMatch() ? QVariant(record->score) : QVariant();
    case BandRole:
        return static_cast<int>(Band(*record));
    case Qt::ToolTipRole:
        return ToolTip(*record);
    case Qt::BackgroundRole:
        return index.column() == kColumnClosestMatch ? QVariant(QBrush(BandTint(Band(*record))))
                                                     : QVariant();
    default:
        break;
    }
    // The score column has no cell in the record, since it is not counted in m_textColumns, so its
    // text is made from the score.
    if (index.column() == m_scoreColumn) {
        return ScoreCellData(*record, role);
    }
    const ListCell& cell = record->Cell(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return cell.text;
    case BytesRole:
        return cell.bytes;
    default:
        return {};
    }
}

QVariant SortListModel::ScoreCellData(const RowRecord& record, int role) const {
    if (role == Qt::DisplayRole) {
        return record.HasMatch() ? ScoreString(record.score) : QString();
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

// The candidate's rank is shown only for a proposed match found among the candidates; for a match
// chosen by hand, or one not among them, the number of candidates is shown instead.
QString SortListModel::ToolTip(const RowRecord& record) const {
    QStringList lines;
    lines << tr("ROM Name: %1").arg(record.Cell(kColumnRomName).text);
    if (!record.HasMatch()) {
        lines << tr("Closest Match: none");
    } else {
        lines << tr("Closest Match: %1").arg(record.Cell(kColumnClosestMatch).text);
    }
    const QString newName = record.Cell(kColumnNewName).text;
    lines << (record.newNameOrigin == NewNameOrigin::Edited
                  ? tr("New Name: %1 (edited by hand)").arg(newName)
                  : tr("New Name: %1").arg(newName));
    if (record.HasMatch()) {
        lines << tr("Score: %1, %2")
                     .arg(ScoreString(record.score),
                          BandDescription(Band(record), m_doubtfulBelow));
    }
    const int count = static_cast<int>(record.candidates.size());
    if (record.matchOrigin == MatchOrigin::Chosen) {
        if (!record.HasMatch()) {
            lines << tr("No match, chosen by hand");
        }
    } else if (record.MatchRank() > 0) {
        lines << tr("Candidate %1 of %2").arg(record.MatchRank()).arg(count);
    }
    if (record.matchOrigin == MatchOrigin::Chosen || record.MatchRank() == 0) {
        if (count > 0) {
            lines << tr("%n candidate(s) to choose from", nullptr, count);
        }
    }
    // As plain text: a name such as "<b>.png" must not be taken for markup.
    return Qt::convertFromPlainText(lines.join(QLatin1Char('\n')), Qt::WhiteSpaceNormal);
}

QVariant SortListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columnCount()) {
        return {};
    }
    return m_headings[section];
}

// Text columns must all come before the score column, so that columns 0 to m_textColumns - 1 are
// indexes into each row's cells; existing rows grow by one empty cell.
void SortListModel::AppendColumn(const QString& heading) {
    Q_ASSERT(m_scoreColumn < 0);
    const int column = columnCount();
    beginInsertColumns({}, column, column);
    m_headings.push_back(heading);
    ++m_textColumns;
    for (RowRecord& row : m_rows) {
        row.cells.resize(static_cast<std::size_t>(m_textColumns));
    }
    endInsertColumns();
}

// Not counted in m_textColumns, so rows get no cell for it; the column's index is returned so the
// caller can address it.
int SortListModel::AppendScoreColumn(const QString& heading) {
    const int column = columnCount();
    beginInsertColumns({}, column, column);
    m_headings.push_back(heading);
    m_scoreColumn = column;
    endInsertColumns();
    return column;
}

// Cells are resized to the text column count, padding with empty cells or dropping extras, before
// the New Name is counted, so the count sees the cells the row will hold.
int SortListModel::AppendRow(RowRecord record) {
    record.cells.resize(static_cast<std::size_t>(m_textColumns));
    const int row = rowCount();
    beginInsertRows({}, row, row);
    CountNewName(record, +1);
    m_rows.push_back(std::move(record));
    endInsertRows();
    return row;
}

// The row is uncounted before the change and counted again after it, so the New Name tally stays
// right when any cell changes, since editing Closest Match can make a row matched or unmatched.
// Writing the same New Name bytes leaves the row marked as proposed.
bool SortListModel::SetCell(int row, int column, const QByteArray& bytes) {
    if (!HasCell(row, column)) {
        return false;
    }
    RowRecord& record = m_rows[row];
    if (column == kColumnNewName && record.cells[column].bytes != bytes) {
        record.newNameOrigin = NewNameOrigin::Edited;
    }
    CountNewName(record, -1);
    record.cells[column] = MakeListCell(bytes);
    CountNewName(record, +1);
    EmitRowsChanged(row, row);
    return true;
}

bool SortListModel::RemoveRow(int row) {
    if (row < 0 || row >= rowCount()) {
        return false;
    }
    beginRemoveRows({}, row, row);
    CountNewName(m_rows[row], -1);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
    return true;
}

// Expects `rows` in ascending order; repeated entries are skipped by the inner loop. Kept rows are
// moved down in place, and newRowOf maps each old row to its new index, or -1 when removed.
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
            CountNewName(m_rows[row], -1);
            continue;
        }
        newRowOf[row] = static_cast<int>(kept);
        if (kept != row) {
            m_rows[kept] = std::move(m_rows[row]);
        }
        ++kept;
    }
    m_rows.resize(kept);

    // Persistent indexes are remapped so selections and the current item follow their rows; those
    // of removed rows become invalid indexes.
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

// The New Name tally is cleared directly, as no row is left to uncount.
void SortListModel::RemoveAllRows() {
    beginResetModel();
    m_rows.clear();
    m_newNameUses.clear();
    endResetModel();
}

// `order[i]` is the old row put at position i, and must name every row exactly once: order {2, 0,
// 1} moves the last of three rows to the top, giving newRowOf {1, 2, 0}.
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

// Skips rows out of range, and every row while the model has no New Name column. An empty file
// name clears the match and sets the score to 0. A New Name edited by hand is kept; otherwise it
// is proposed again from the new match. A single dataChanged spans the lowest to highest row
// changed, and none is sent when no row was.
void SortListModel::ChooseMatches(std::span<const MatchChoice> choices) {
    int first = rowCount();
    int last = -1;
    for (const MatchChoice& choice : choices) {
        if (Record(choice.row) == nullptr || m_textColumns <= kColumnNewName) {
            continue;
        }
        RowRecord& record = m_rows[static_cast<std::size_t>(choice.row)];
        CountNewName(record, -1);
        record.cells[kColumnClosestMatch] = MakeListCell(choice.fileName);
        record.score = choice.fileName.isEmpty() ? 0.0F : choice.score;
        record.matchOrigin = MatchOrigin::Chosen;
        if (record.newNameOrigin == NewNameOrigin::Proposed) {
            record.cells[kColumnNewName] =
                MakeListCell(ProposedNewName(record.cells[kColumnRomName].bytes, choice.fileName));
        }
        CountNewName(record, +1);
        first = std::min(first, choice.row);
        last = std::max(last, choice.row);
    }
    EmitRowsChanged(first, last);
}

// Pairs indexes[i] with rows[i] and stops at the shorter of the two. Candidates are always
// replaced, but a match chosen by hand and a New Name edited by hand are kept.
void SortListModel::Repropose(std::span<const int> indexes,
                              std::span<const tallowick::ResultRow> rows) {
    int first = rowCount();
    int last = -1;
    for (std::size_t i = 0; i < indexes.size() && i < rows.size(); ++i) {
        const int row = indexes[i];
        if (Record(row) == nullptr || m_textColumns <= kColumnNewName) {
            continue;
        }
        RowRecord& record = m_rows[static_cast<std::size_t>(row)];
        const tallowick::ResultRow& proposal = rows[i];
        CountNewName(record, -1);
        record.candidates = proposal.candidates;
        if (record.matchOrigin == MatchOrigin::Proposed) {
            record.cells[kColumnClosestMatch] = MakeListCell(ToBytes(proposal.closestMatch));
            record.score = proposal.score;
        }
        if (record.newNameOrigin == NewNameOrigin::Proposed) {
            record.cells[kColumnNewName] = MakeListCell(ProposedNewName(
                record.cells[kColumnRomName].bytes, record.cells[kColumnClosestMatch].bytes));
        }
        CountNewName(record, +1);
        first = std::min(first, row);
        last = std::max(last, row);
    }
    EmitRowsChanged(first, last);
}

// Every row is repainted, since the band of each depends on the threshold.
void SortListModel::SetDoubtfulBelow(double score) {
    m_doubtfulBelow = score;
    EmitRowsChanged(0, rowCount() - 1);
}

// A match chosen by hand is Chosen whatever its score; a hand-chosen absence of a match falls
// through to the core's band for no match.
tallowick::MatchBand SortListModel::Band(const RowRecord& record) const {
    if (record.matchOrigin == MatchOrigin::Chosen && record.HasMatch()) {
        return tallowick::MatchBand::Chosen;
    }
    return tallowick::BandOf(record.HasMatch(), record.score, m_doubtfulBelow);
}

bool SortListModel::IsNewNameUsedTwice(const RowRecord& record) const {
    return record.HasMatch() && m_newNameUses.value(record.Cell(kColumnNewName).bytes) > 1;
}

bool SortListModel::IsNewNameUnusable(const RowRecord& record) const {
    const QByteArray& name = record.Cell(kColumnNewName).bytes;
    return record.HasMatch() && tallowick::PlainFileNameError(BytesView(name)).has_value();
}

// With New Name A used by three rows and B by two, newNamesUsedTwice is 2 and
// rowsWithNewNameUsedTwice is 5. Unmatched is everything not matched, so doubtful rows count as
// matched here only if IsMatched says so.
ListCounts SortListModel::Counts() const {
    ListCounts counts;
    counts.rows = rowCount();
    for (const RowRecord& record : m_rows) {
        const tallowick::MatchBand band = Band(record);
        counts.matched += tallowick::IsMatched(band) ? 1 : 0;
        counts.doubtful += band == tallowick::MatchBand::Doubtful ? 1 : 0;
        counts.unusableNewNames += IsNewNameUnusable(record) ? 1 : 0;
        const bool handMade = record.matchOrigin == MatchOrigin::Chosen ||
                              record.newNameOrigin == NewNameOrigin::Edited;
        counts.handMade += handMade ? 1 : 0;
    }
    counts.unmatched = counts.rows - counts.matched;
    for (const int uses : m_newNameUses) {
        if (uses > 1) {
            ++counts.newNamesUsedTwice;
            counts.rowsWithNewNameUsedTwice += uses;
        }
    }
    return counts;
}

// The tally keeps only names with a positive count: a name whose count falls to zero is erased, so
// its absence from the map means no row uses it.
void SortListModel::CountNewName(const RowRecord& record, int change) {
    // Only a matched row is copied, so only its New Name can be in the way of another's; a name
    // that cannot be a file name is never copied to.
    if (!record.HasMatch() || IsNewNameUnusable(record)) {
        return;
    }
    const QByteArray& name = record.Cell(kColumnNewName).bytes;
    const auto uses = m_newNameUses.find(name);
    if (uses == m_newNameUses.end()) {
        m_newNameUses.insert(name, change);
    } else if ((*uses += change) <= 0) {
        m_newNameUses.erase(uses);
    }
}

// Does nothing for an empty span, such as the first = rowCount(), last = -1 that ChooseMatches and
// Repropose start from.
void SortListModel::EmitRowsChanged(int first, int last) {
    if (first <= last) {
        emit dataChanged(index(first, 0), index(last, columnCount() - 1));
    }
}

// The pointer points into m_rows, so adding, removing or reordering rows can leave it dangling.
const ListCell* SortListModel::Cell(int row, int column) const {
    return HasCell(row, column) ? &m_rows[row].cells[column] : nullptr;
}

const RowRecord* SortListModel::Record(int row) const {
    return row >= 0 && row < rowCount() ? &m_rows[static_cast<std::size_t>(row)] : nullptr;
}

// Only text columns count, so the score column never has a cell.
bool SortListModel::HasCell(int row, int column) const {
    return row >= 0 && row < rowCount() && column >= 0 && column < m_textColumns;
}
