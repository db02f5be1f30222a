// SPDX-License-Identifier: MIT
#include "ui/list/sort_list_model.h"

#include "matching/match_score.h"
#include "rows/plain_name.h"
#include "rows/result_row.h"
#include "ui/list/byte_names.h"
#include "ui/list/match_band_style.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include <QBrush>
#include <QFont>
#include <QTextDocument>

namespace {

// Returned by RowRecord::Cell for any column the row has no cell for, so callers always get a
// reference and never a null.
const ListCell kEmptyCell;

/// How a New Name typed by hand stands out in the list.
QFont EditedFont() {
    QFont font;
    font.setItalic(true);
    return font;
}

/// The New Name the lookup pass proposes for the ROM with `match` (none without a match).
QByteArray ProposedNewName(const QByteArray& romName, const QByteArray& match) {
    // Only the newName of the built row is kept, so the score given here is never read in this
    // function.
    return ToBytes(tallowick::MakeResultRow(BytesView(romName), BytesView(match), 0.0F).newName);
}

} // namespace

// Keeps the bytes and their UTF-8 decoding side by side: the view shows `text`, while BytesRole
// and CellBytes give back `bytes` unchanged, even when the decoding lost something.
ListCell MakeListCell(const QByteArray& bytes) {
    return {bytes, QString::fromUtf8(bytes)};
}

// A negative column or one past the row's cells gives the shared empty cell, so a row with fewer
// cells than text columns reads as empty there.
const ListCell& RowRecord::Cell(int column) const {
    return column >= 0 && column < static_cast<int>(cells.size())
               ? cells[static_cast<std::size_t>(column)]
               : kEmptyCell;
}

// A row is matched exactly when its Closest Match cell holds bytes; a row too short to have that
// cell counts as unmatched.
bool RowRecord::HasMatch() const {
    return !Cell(kColumnClosestMatch).bytes.isEmpty();
}

// The match's 1-based place among the row's candidates, or 0 when unmatched or when the match is
// not listed. For example, candidates [a, b, c] with match b are found at offset 1, giving 2.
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

// A chosen match reads "hand" whatever matchedBy says; Fuzzy and None both fall through to
// "similar name".
QString MatchedByText(const RowRecord& record) {
    if (!record.HasMatch()) {
        return {};
    }
    if (record.matchOrigin == MatchOrigin::Chosen) {
        return SortListModel::tr("hand");
    }
    switch (record.matchedBy) {
    case tallowick::MatchKind::Exact:
        return SortListModel::tr("exact name");
    case tallowick::MatchKind::Title:
        return SortListModel::tr("title");
    case tallowick::MatchKind::Fuzzy:
    case tallowick::MatchKind::None:
        break;
    }
    return SortListModel::tr("similar name");
}

// Folds the two origin flags into one of four values; SetDecidedByHand below is its inverse.
tallowick::DecidedByHand DecidedByHandOf(const RowRecord& record) {
    const bool match = record.matchOrigin == MatchOrigin::Chosen;
    const bool name = record.newNameOrigin == NewNameOrigin::Edited;
    using enum tallowick::DecidedByHand;
    return match && name ? Both : match ? Match : name ? Name : Nothing;
}

// Sets only the two origin flags; cells, score and the model's counts are left as they are.
void SetDecidedByHand(RowRecord& record, tallowick::DecidedByHand decided) {
    using enum tallowick::DecidedByHand;
    record.matchOrigin =
        decided == Match || decided == Both ? MatchOrigin::Chosen : MatchOrigin::Proposed;
    record.newNameOrigin =
        decided == Name || decided == Both ? NewNameOrigin::Edited : NewNameOrigin::Proposed;
}

// A listed candidate's stored score is taken as is; only a file not among the candidates is scored
// afresh against the ROM name, with `ignoreBrackets` passed on.
float ScoreOfChoice(const RowRecord& record, const QByteArray& fileName, bool ignoreBrackets) {
    const auto candidate = std::ranges::find_if(record.candidates, [&](const auto& listed) {
        return BytesView(fileName) == listed.fileName;
    });
    if (candidate != record.candidates.end()) {
        return candidate->score;
    }
    return tallowick::ScoreOf(BytesView(record.Cell(kColumnRomName).bytes), BytesView(fileName),
                              ignoreBrackets);
}

// A flat list: any valid parent has no children.
int SortListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

// Counts headings, so the score, ROM folder and Matched By columns are included, although rows
// hold cells only for the text columns.
int SortListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_headings.size());
}

// Roles answered the same way for every column come first, then the extra columns by index, and
// last the text cells.
QVariant SortListModel::data(const QModelIndex& index, int role) const {
    const RowRecord* record = Record(index.row());
    // Any row or column outside the model gives an invalid variant for every role.
    if (record == nullptr || index.column() < 0 || index.column() >= columnCount()) {
        return {};
    }
    switch (role) {
    case ScoreRole:
        // An invalid variant, not 0, for an unmatched row, so "no score" can be told apart from a
        // score of zero.
        return record->HasMatch() ? QVariant(record->score) : QVariant();
    case BandRole:
        return static_cast<int>(Band(*record));
    case Qt::ToolTipRole:
        return ToolTip(*record);
    case Qt::BackgroundRole:
        // Only the Closest Match cell is tinted by band.
        return index.column() == kColumnClosestMatch ? QVariant(QBrush(BandTint(Band(*record))))
                                                     : QVariant();
    case Qt::FontRole:
        return index.column() == kColumnNewName && record->newNameOrigin == NewNameOrigin::Edited
                   ? QVariant(EditedFont())
                   : QVariant();
    default:
        break;
    }
    // The extra columns are tested before the text cells; their indexes lie at or past
    // m_textColumns, where Cell would only give the empty cell.
    if (index.column() == m_scoreColumn) {
        return ScoreCellData(*record, role);
    }
    if (index.column() == m_romFolderColumn) {
        // QStringList::value gives an empty string for an index out of range, so a row whose
        // folder index is unknown shows nothing.
        return role == Qt::DisplayRole ? QVariant(m_romFolders.value(record->romFolder))
                                       : QVariant();
    }
    if (index.column() == m_matchedByColumn) {
        return role == Qt::DisplayRole ? QVariant(MatchedByText(*record)) : QVariant();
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

// Right-aligned, with the short score form; the tooltip uses the full ScoreString.
QVariant SortListModel::ScoreCellData(const RowRecord& record, int role) const {
    if (role == Qt::DisplayRole) {
        return record.HasMatch() ? ShortScoreString(record.score) : QString();
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

// Builds the tooltip line by line. For example, a proposed match ranked 2 among 5 candidates gets
// "Candidate 2 of 5", while a chosen match, or one not among its candidates, gets the candidate
// count instead when there are any.
QString SortListModel::ToolTip(const RowRecord& record) const {
    QStringList lines;
    lines << tr("ROM Name: %1").arg(record.Cell(kColumnRomName).text);
    if (const QString folder = m_romFolders.value(record.romFolder); !folder.isEmpty()) {
        lines << tr("ROM folder: %1").arg(folder);
    }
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
        // A hand-chosen match has no "Matched by" line; MatchedByText would only say "hand".
        if (record.matchOrigin == MatchOrigin::Proposed) {
            lines << tr("Matched by %1").arg(MatchedByText(record));
        }
    }
    const int count = static_cast<int>(record.candidates.size());
    if (record.matchOrigin == MatchOrigin::Chosen) {
        if (!record.HasMatch()) {
            lines << tr("No match, chosen by hand");
        }
    } else if (record.MatchRank() > 0) {
        lines << tr("Candidate %1 of %2").arg(record.MatchRank()).arg(count);
    }
    // Reached for chosen rows and for rows whose match is absent from the candidates, both of
    // which would otherwise have no candidate line.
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

// Text columns are numbered 0 to m_textColumns - 1 and their cells are indexed by column, so they
// must come before any extra column; the assert checks this for the score column.
void SortListModel::AppendColumn(const QString& heading) {
    Q_ASSERT(m_scoreColumn < 0);
    const int column = columnCount();
    beginInsertColumns({}, column, column);
    m_headings.push_back(heading);
    ++m_textColumns;
    // Each existing row gets an empty cell for the new column, keeping one cell per text column in
    // every row.
    for (RowRecord& row : m_rows) {
        row.cells.resize(static_cast<std::size_t>(m_textColumns));
    }
    endInsertColumns();
}

// Adds no cells: the column's text comes from each row's romFolder index into m_romFolders.
int SortListModel::AppendRomFolderColumn(const QString& heading) {
    const int column = columnCount();
    beginInsertColumns({}, column, column);
    m_headings.push_back(heading);
    m_romFolderColumn = column;
    endInsertColumns();
    return column;
}

// The folder list is indexed by RowRecord::romFolder; every cell is told, since both the folder
// column and every tooltip may change.
void SortListModel::SetRomFolders(QStringList folders) {
    m_romFolders = std::move(folders);
    if (rowCount() > 0) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::DisplayRole, Qt::ToolTipRole});
    }
}

int SortListModel::AppendMatchedByColumn(const QString& heading) {
    const int column = columnCount();
    beginInsertColumns({}, column, column);
    m_headings.push_back(heading);
    m_matchedByColumn = column;
    endInsertColumns();
    return column;
}

int SortListModel::AppendScoreColumn(const QString& heading) {
    const int column = columnCount();
    beginInsertColumns({}, column, column);
    m_headings.push_back(heading);
    m_scoreColumn = column;
    endInsertColumns();
    return column;
}

// The cells are fitted to the text columns: missing ones are empty, extra ones dropped. The id is
// m_rowOfId's size, which only grows until RemoveAllRows, so ids are never reused; after three
// appends and one delete, the next row gets id 3 but row 2.
int SortListModel::AppendRow(RowRecord record) {
    record.cells.resize(static_cast<std::size_t>(m_textColumns));
    const int row = rowCount();
    const auto id = static_cast<RowId>(m_rowOfId.size());
    beginInsertRows({}, row, row);
    // Counted before the record is moved into m_rows, while `record` still holds it.
    CountRow(id, record, +1);
    m_rows.push_back(std::move(record));
    m_ids.push_back(id);
    m_rowOfId.push_back(row);
    endInsertRows();
    // A New Name the row shares may change how another row shows.
    EmitRowsChanged({});
    return row;
}

// Takes the row's old state out of the counts, applies the change, then counts the new state.
// Every edit of a record in the model goes through this so that m_counts and m_newNameRows stay in
// step. The caller emits for `changed`.
template <typename Change>
void SortListModel::ChangeRow(int row, std::vector<int>& changed, Change change) {
    RowRecord& record = m_rows[static_cast<std::size_t>(row)];
    const RowId id = m_ids[static_cast<std::size_t>(row)];
    CountRow(id, record, -1);
    change(record);
    CountRow(id, record, +1);
    changed.push_back(row);
}

bool SortListModel::SetCell(int row, int column, const QByteArray& bytes) {
    if (!HasCell(row, column)) {
        return false;
    }
    std::vector<int> changed;
    ChangeRow(row, changed, [&](RowRecord& record) {
        // Only a New Name that really changes is marked as edited by hand; writing back the same
        // bytes keeps its origin.
        if (column == kColumnNewName && record.cells[column].bytes != bytes) {
            record.newNameOrigin = NewNameOrigin::Edited;
        }
        record.cells[column] = MakeListCell(bytes);
    });
    EmitRowsChanged(std::move(changed));
    return true;
}

bool SortListModel::RemoveRow(int row) {
    if (row < 0 || row >= rowCount()) {
        return false;
    }
    beginRemoveRows({}, row, row);
    const RowId id = m_ids[static_cast<std::size_t>(row)];
    // Uncounted before erase, while m_rows[row] is still this row.
    CountRow(id, m_rows[row], -1);
    m_rows.erase(m_rows.begin() + row);
    m_ids.erase(m_ids.begin() + row);
    // The id's slot stays, marked gone, so RowOfId gives -1 for it; IndexRowIds then renumbers the
    // rows after it.
    m_rowOfId[id] = -1;
    IndexRowIds();
    endRemoveRows();
    EmitRowsChanged({});
    return true;
}

// `rows` must be ascending. One walk compacts the kept rows forward while newRowOf maps each old
// row to its new one, or -1. For example, removing {1, 3} of five rows gives newRowOf [0, -1, 1,
// -1, 2]. Each removed row leaves with its old row, id and record, so PutBackRows can restore it.
std::vector<SortListModel::RemovedRow> SortListModel::RemoveRows(const std::vector<int>& rows) {
    // A removal signal per row would cost the view work in proportion to the whole list each
    // time; a layout change lets it catch up once. Removed rows' indexes become invalid.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<RemovedRow> removedRows;
    removedRows.reserve(rows.size());
    std::vector<int> newRowOf(m_rows.size());
    std::size_t kept = 0;
    auto removed = rows.begin();
    for (std::size_t row = 0; row < m_rows.size(); ++row) {
        // Skips indexes already behind `row`, keeping the walk over `rows` in step with the walk
        // over the list.
        while (removed != rows.end() && *removed < static_cast<int>(row)) {
            ++removed;
        }
        if (removed != rows.end() && *removed == static_cast<int>(row)) {
            newRowOf[row] = -1;
            CountRow(m_ids[row], m_rows[row], -1);
            m_rowOfId[m_ids[row]] = -1;
            removedRows.push_back({static_cast<int>(row), m_ids[row], std::move(m_rows[row])});
            continue;
        }
        newRowOf[row] = static_cast<int>(kept);
        if (kept != row) {
            m_rows[kept] = std::move(m_rows[row]);
            m_ids[kept] = m_ids[row];
        }
        ++kept;
    }
    m_rows.resize(kept);
    m_ids.resize(kept);
    IndexRowIds();
    MovePersistentIndexes(newRowOf);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    EmitRowsChanged({});
    return removedRows;
}

// `rows` must be ascending by old row, as RemoveRows returns them. Each target slot is filled from
// the end, so a kept row is only ever moved to an equal or later slot that has already been read.
void SortListModel::PutBackRows(std::vector<RemovedRow> rows) {
    // One change of the layout, as for the removal: the rows put back and those they come
    // between are merged in one walk, from the end, in place, so that no row moves twice.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const std::size_t kept = m_rows.size();
    std::vector<int> newRowOf(kept);
    m_rows.resize(kept + rows.size());
    m_ids.resize(kept + rows.size());
    // Where the i-th row put back goes: where it stood, or, when the rows that stay are too few
    // to reach that far, right after them and the rows put back before it.
    const auto placeOf = [&](std::size_t i) {
        // For example, with kept [A, C] and B and D put back from rows 1 and 3: placeOf(0) is
        // min(1, 2) = 1 and placeOf(1) is min(3, 3) = 3, so the walk from the end writes D, C, B,
        // A into rows 3, 2, 1, 0.
        return std::min(static_cast<std::size_t>(rows[i].row), kept + i);
    };
    std::size_t backLeft = rows.size(); // the rows yet to put back are the first ones
    std::size_t keptLeft = kept;
    for (std::size_t at = m_rows.size(); at-- > 0;) {
        if (backLeft > 0 && at == placeOf(backLeft - 1)) {
            RemovedRow& row = rows[--backLeft];
            CountRow(row.id, row.record, +1);
            m_rows[at] = std::move(row.record);
            m_ids[at] = row.id;
            continue;
        }
        --keptLeft;
        newRowOf[keptLeft] = static_cast<int>(at);
        if (keptLeft != at) {
            m_rows[at] = std::move(m_rows[keptLeft]);
            m_ids[at] = m_ids[keptLeft];
        }
    }
    // Also sets the put-back ids' slots in m_rowOfId again, undoing the -1 from their removal.
    IndexRowIds();
    MovePersistentIndexes(newRowOf);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    EmitRowsChanged({});
}

// Records are found by id, so rows moved since are still found; ids whose rows are gone are
// skipped. Each whole record is copied back through ChangeRow, so the counts follow.
void SortListModel::RestoreRecords(std::span<const std::pair<RowId, RowRecord>> records) {
    std::vector<int> changed;
    for (const auto& [id, record] : records) {
        if (const int row = RowOfId(id); row >= 0) {
            ChangeRow(row, changed, [&](RowRecord& now) { now = record; });
        }
    }
    EmitRowsChanged(std::move(changed));
}

// `newRowOf` is indexed by old row; persistent indexes of rows mapped to -1 become invalid, and
// the others keep their column.
void SortListModel::MovePersistentIndexes(const std::vector<int>& newRowOf) {
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before) {
        const int row = newRowOf[static_cast<std::size_t>(old.row())];
        after.append(row < 0 ? QModelIndex() : index(row, old.column()));
    }
    changePersistentIndexList(before, after);
}

// m_rowOfId is cleared too, so ids start again at 0; m_reorders is not reset.
void SortListModel::RemoveAllRows() {
    beginResetModel();
    m_rows.clear();
    m_ids.clear();
    m_rowOfId.clear();
    m_newNameRows.clear();
    m_counts = {};
    m_crossed.clear();
    endResetModel();
}

// order[i] is the old row that becomes row i, and it must name every row exactly once. The records
// themselves do not change, so the counts stay as they are and no dataChanged is sent.
void SortListModel::Reorder(const std::vector<int>& order) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);

    std::vector<int> newRowOf(order.size());
    std::vector<RowRecord> reordered;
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
    ++m_reorders;

    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void SortListModel::ChooseMatches(std::span<const MatchChoice> choices) {
    std::vector<int> changed;
    for (const MatchChoice& choice : choices) {
        // A row out of range is skipped, as is every choice when the list has too few text columns
        // for a New Name cell.
        if (Record(choice.row) == nullptr || m_textColumns <= kColumnNewName) {
            continue;
        }
        ChangeRow(choice.row, changed, [&](RowRecord& record) {
            record.cells[kColumnClosestMatch] = MakeListCell(choice.fileName);
            // An empty file name records a hand-chosen "no match", with score 0.
            record.score = choice.fileName.isEmpty() ? 0.0F : choice.score;
            record.matchOrigin = MatchOrigin::Chosen;
            record.matchedBy = tallowick::MatchKind::None;
            // A New Name edited by hand is kept; only a proposed one follows the new match.
            if (record.newNameOrigin == NewNameOrigin::Proposed) {
                record.cells[kColumnNewName] = MakeListCell(
                    ProposedNewName(record.cells[kColumnRomName].bytes, choice.fileName));
            }
        });
    }
    EmitRowsChanged(std::move(changed));
}

void SortListModel::Repropose(std::span<const int> indexes,
                              std::span<const tallowick::ResultRow> rows) {
    std::vector<int> changed;
    // indexes[i] pairs with rows[i]; the walk stops at the shorter of the two.
    for (std::size_t i = 0; i < indexes.size() && i < rows.size(); ++i) {
        const int row = indexes[i];
        if (Record(row) == nullptr || m_textColumns <= kColumnNewName) {
            continue;
        }
        const tallowick::ResultRow& proposal = rows[i];
        ChangeRow(row, changed, [&](RowRecord& record) {
            // Candidates are always replaced, but the match, score and kind only for a proposed
            // match. A proposed New Name is then rebuilt from whichever match the row ends up
            // with, including a hand-chosen one.
            record.candidates = proposal.candidates;
            if (record.matchOrigin == MatchOrigin::Proposed) {
                record.cells[kColumnClosestMatch] = MakeListCell(ToBytes(proposal.closestMatch));
                record.score = proposal.score;
                record.matchedBy = proposal.matchedBy;
            }
            if (record.newNameOrigin == NewNameOrigin::Proposed) {
                record.cells[kColumnNewName] = MakeListCell(ProposedNewName(
                    record.cells[kColumnRomName].bytes, record.cells[kColumnClosestMatch].bytes));
            }
        });
    }
    EmitRowsChanged(std::move(changed));
}

// Of the counts, only the doubtful one is recounted here over all rows; every cell is told, with
// all roles, since bands, tints and tooltips may all change.
void SortListModel::SetDoubtfulBelow(double score) {
    m_doubtfulBelow = score;
    // Every row's band may change: counted again, and every row told.
    m_counts.doubtful = 0;
    for (const RowRecord& record : m_rows) {
        m_counts.doubtful += Band(record) == tallowick::MatchBand::Doubtful ? 1 : 0;
    }
    if (rowCount() > 0) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
}

tallowick::MatchBand SortListModel::Band(const RowRecord& record) const {
    // A hand choice of "no match" is not Chosen: it falls through to BandOf as unmatched.
    if (record.matchOrigin == MatchOrigin::Chosen && record.HasMatch()) {
        return tallowick::MatchBand::Chosen;
    }
    const tallowick::MatchBand band =
        tallowick::BandOf(record.HasMatch(), record.score, m_doubtfulBelow);
    // A title match the threshold would call doubtful is shown as Fair.
    if (band == tallowick::MatchBand::Doubtful && record.matchedBy == tallowick::MatchKind::Title) {
        return tallowick::MatchBand::Fair;
    }
    return band;
}

// m_newNameRows holds only matched rows with usable names, and this row must itself be matched.
bool SortListModel::IsNewNameUsedTwice(const RowRecord& record) const {
    return record.HasMatch() && RowsCopyingTo(record.Cell(kColumnNewName).bytes) > 1;
}

int SortListModel::RowsCopyingTo(const QByteArray& newName) const {
    const auto rows = m_newNameRows.constFind(newName);
    return rows == m_newNameRows.cend() ? 0 : static_cast<int>(rows->size());
}

bool SortListModel::IsNewNameUnusable(const RowRecord& record) const {
    const QByteArray& name = record.Cell(kColumnNewName).bytes;
    return record.HasMatch() && tallowick::PlainFileNameError(BytesView(name)).has_value();
}

// The total and unmatched counts are worked out on each call rather than stored.
ListCounts SortListModel::Counts() const {
    ListCounts counts = m_counts;
    counts.rows = rowCount();
    counts.unmatched = counts.rows - counts.matched;
    return counts;
}

// `sign` is +1 to add the row and -1 to take it out; taking out must see the same record state,
// and the same m_doubtfulBelow, as adding did, which ChangeRow and SetDoubtfulBelow provide.
void SortListModel::CountRow(RowId id, const RowRecord& record, int sign) {
    const tallowick::MatchBand band = Band(record);
    const bool unusable = IsNewNameUnusable(record);
    m_counts.matched += tallowick::IsMatched(band) ? sign : 0;
    m_counts.doubtful += band == tallowick::MatchBand::Doubtful ? sign : 0;
    m_counts.unusableNewNames += unusable ? sign : 0;
    const bool handMade =
        record.matchOrigin == MatchOrigin::Chosen || record.newNameOrigin == NewNameOrigin::Edited;
    m_counts.handMade += handMade ? sign : 0;
    // Only a matched row is copied, so only its New Name can be in the way of another's; a name
    // that cannot be a file name is never copied to.
    if (record.HasMatch() && !unusable) {
        CountNewName(id, record.Cell(kColumnNewName).bytes, sign);
    }
}

void SortListModel::CountNewName(RowId id, const QByteArray& name, int sign) {
    // The name keeps its entry once no row uses it: rows deleted are often put back by an
    // undo, and an entry taken out and made anew for each of them would cost most of the time
    // they take to count.
    std::vector<RowId>& rows = m_newNameRows[name];
    const std::size_t before = rows.size();
    if (sign > 0) {
        rows.push_back(id);
    } else {
        // The id must be listed under this name, as it was added by the matching +1 call.
        rows.erase(std::find(rows.begin(), rows.end(), id));
    }
    const std::size_t after = rows.size();
    // Example: a name held by one row gains a second, so the name count rises by 1 - 0 and the row
    // count by 2 - 0; a third adds 3 - 2 = 1 row. Dropping from two rows back to one takes 2 rows
    // away.
    const auto usedTwice = [](std::size_t uses) { return uses > 1 ? 1 : 0; };
    m_counts.newNamesUsedTwice += usedTwice(after) - usedTwice(before);
    m_counts.rowsWithNewNameUsedTwice +=
        static_cast<int>(usedTwice(after) * after) - static_cast<int>(usedTwice(before) * before);
    // Only crossing between one row and two changes how the other rows of the name look.
    if (usedTwice(after) != usedTwice(before)) {
        // The one other row of the name now shares it, or no longer does.
        std::copy_if(rows.begin(), rows.end(), std::back_inserter(m_crossed),
                     [id](RowId other) { return other != id; });
    }
}

// Adds the rows gathered in m_crossed, drops those since removed, sorts them and removes repeats,
// then emits one dataChanged per run of consecutive rows. For example, [5, 2, 3, 3, 9] gives
// signals for rows 2 to 3, 5 and 9.
void SortListModel::EmitRowsChanged(std::vector<int> rows) {
    for (const RowId id : std::exchange(m_crossed, {})) {
        if (const int row = m_rowOfId[id]; row >= 0) {
            rows.push_back(row);
        }
    }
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

// Writes only the ids of rows present; removed ids keep the -1 set when they left.
void SortListModel::IndexRowIds() {
    for (std::size_t row = 0; row < m_ids.size(); ++row) {
        m_rowOfId[m_ids[row]] = static_cast<int>(row);
    }
}

const ListCell* SortListModel::Cell(int row, int column) const {
    return HasCell(row, column) ? &m_rows[row].cells[column] : nullptr;
}

const RowRecord* SortListModel::Record(int row) const {
    return row >= 0 && row < rowCount() ? &m_rows[static_cast<std::size_t>(row)] : nullptr;
}

// Only text columns have cells; the extra columns never do.
bool SortListModel::HasCell(int row, int column) const {
    return row >= 0 && row < rowCount() && column >= 0 && column < m_textColumns;
}
