// SPDX-License-Identifier: MIT
// The result list's view; see sort_list_ctrl.h. Several of its overrides work around Qt's
// selection, whose cost grows with the square of its ranges when rows far apart are selected.
#include "ui/list/sort_list_ctrl.h"

#include "ui/base/byte_names.h"
#include "ui/list/column_text.h"
#include "ui/list/result_list_model.h"
#include "ui/list/sort_header_ctrl.h"
#include "ui/settings/stored_settings.h"

#include <algorithm>
#include <numeric>

#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

/// Draws a cell's text cut short in its middle where it has not the room.
class MiddleElidingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->textElideMode = Qt::ElideMiddle;
    }
};

} // namespace

CSortListCtrl::CSortListCtrl(int controlId, QWidget* parent)
    : QTreeView(parent), m_model(new ResultListModel(this)),
      m_proxy(new RowFilterProxy(*m_model, this)), m_header(new CSortHeaderCtrl(this)),
      m_controlId(controlId) {
    setHeader(m_header);
    setModel(m_proxy);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::CustomContextMenu);

    m_header->setSectionsClickable(true);
    m_header->setSectionsMovable(false);
    m_header->setStretchLastSection(false);
    m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_header->setMinimumSectionSize(0);
    connect(m_header, &QHeaderView::sectionClicked, this, &CSortListCtrl::OnColumnClick);
    m_header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_header, &QWidget::customContextMenuRequested, this,
            &CSortListCtrl::OnHeaderRightClick);
    // A current row that is hidden gives way to the next row shown, else the one before.
    connect(m_proxy, &RowFilterProxy::shownRowsAboutToChange, this,
            [this] { m_markBeforeFilter = SelectionMark(); });
    connect(m_proxy, &RowFilterProxy::shownRowsChanged, this, [this] {
        if (!currentIndex().isValid() && m_markBeforeFilter >= 0) {
            MoveMarkNear(m_markBeforeFilter);
        }
    });
}

bool CSortListCtrl::DefineColumns(std::string_view text) {
    for (const ColumnDef& column : ParseColumnText(text)) {
        const int index = m_columnCount++;
        m_model->AppendColumn(QString::fromUtf8(column.heading));
        m_header->resizeSection(index, std::max(0, column.width));
    }
    return true;
}

void CSortListCtrl::AppendScoreColumn(const QString& heading, int width) {
    const int column = m_model->AppendScoreColumn(heading);
    m_header->resizeSection(column, width);
    m_header->setSectionHidden(column, true);
}

void CSortListCtrl::AppendRomFolderColumn(const QString& heading, int width) {
    const int column = m_model->AppendRomFolderColumn(heading);
    m_header->resizeSection(column, width);
    m_header->setSectionHidden(column, true);
}

void CSortListCtrl::AppendMatchedByColumn(const QString& heading, int width) {
    const int column = m_model->AppendMatchedByColumn(heading);
    m_header->resizeSection(column, width);
    m_header->setSectionHidden(column, true);
}

void CSortListCtrl::AppendTargetColumn(const QString& heading, int width) {
    const int column = m_model->AppendTargetColumn(heading);
    m_header->resizeSection(column, width);
    m_header->setSectionHidden(column, true);
    // Shown right after the names, of which the New Name is the last: where it goes.
    m_header->moveSection(m_header->visualIndex(column), m_columnCount);
    // Cut short in its middle: its start is the same folders in every row, its end the name.
    setItemDelegateForColumn(column, new MiddleElidingDelegate(this));
}

void CSortListCtrl::AppendCollectionColumns(const QString& systemHeading,
                                            const QString& mediaHeading, int width) {
    m_model->AppendCollectionColumns(systemHeading, mediaHeading);
    // Right after the names and the Target column, which is hidden in the plain folder: a
    // collection's rows are told apart by them first.
    const int target = m_model->TargetColumn();
    const int place = target >= 0 ? m_header->visualIndex(target) + 1 : m_columnCount;
    for (const int column : {m_model->MediaColumn(), m_model->SystemColumn()}) {
        m_header->resizeSection(column, width);
        m_header->setSectionHidden(column, true);
        m_header->moveSection(m_header->visualIndex(column), place);
    }
    const auto showForRows = [this] { ShowCollectionColumnsForRows(); };
    for (const auto change :
         {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(m_model, change, this, showForRows);
    }
    connect(m_model, &QAbstractItemModel::modelReset, this, showForRows);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, showForRows);
}

void CSortListCtrl::ShowCollectionColumnsForRows() {
    // The rows of a collection's job fill the list all at once: its first row tells.
    ShowCollectionColumns(m_model->rowCount() > 0 && !m_model->Row(0)->result.system.empty());
}

void CSortListCtrl::ShowCollectionColumns(bool shown) {
    const int system = m_model->SystemColumn();
    if (system < 0 || m_header->isSectionHidden(system) == !shown) {
        return;
    }
    const bool filled = FillsWidth();
    SetFillWidth(false);
    m_header->setSectionHidden(system, !shown);
    m_header->setSectionHidden(m_model->MediaColumn(), !shown);
    SetFillWidth(filled);
}

void CSortListCtrl::SetCopyLayout(const tallowick::LayoutChoice& choice) {
    m_model->SetCopyLayout(choice);
    const int column = m_model->TargetColumn();
    const bool hidden = choice.layout == tallowick::Layout::Plain;
    if (column < 0 || m_header->isSectionHidden(column) == hidden) {
        return;
    }
    // Widened to fill the list, the columns are widened again with the Target column or without.
    const bool filled = FillsWidth();
    SetFillWidth(false);
    m_header->setSectionHidden(column, hidden);
    SetFillWidth(filled);
}

int CSortListCtrl::ScoreColumn() const {
    return m_model->ScoreColumn();
}

void CSortListCtrl::RestoreColumnWidths() {
    const QByteArray value = stored_settings::StoredColumnWidths(m_controlId);
    if (!value.isEmpty()) {
        m_header->ReadColumnWidths(value, m_columnCount);
    }
}

int CSortListCtrl::AppendRow(const std::vector<std::string_view>& texts) {
    ListRow row;
    row.moreTexts.resize(texts.size() > kColumnNewName + 1 ? texts.size() - kColumnNewName - 1 : 0);
    for (int column = 0; column < static_cast<int>(texts.size()); ++column) {
        *row.TextToChange(column) = texts[static_cast<std::size_t>(column)];
    }
    return m_model->AppendRow(std::move(row));
}

bool CSortListCtrl::SetCellText(int row, int column, std::string_view text) {
    return m_model->SetText(row, column, text);
}

bool CSortListCtrl::DeleteRow(int row) {
    return m_model->RemoveRow(row);
}

void CSortListCtrl::RemoveRowsWithoutUndo(const std::vector<int>& rows) {
    m_model->RemoveRows(rows);
}

bool CSortListCtrl::DeleteAllRows() {
    m_model->RemoveAllRows();
    return true;
}

bool CSortListCtrl::SortByColumn(int column, bool ascending) {
    const bool byScore = column >= 0 && column == ScoreColumn();
    // Columns of our own that are sorted by the text they show.
    const bool byOwnColumn =
        column >= 0 && (column == m_model->RomFolderColumn() ||
                        column == m_model->MatchedByColumn() || column == m_model->TargetColumn() ||
                        column == m_model->SystemColumn() || column == m_model->MediaColumn());
    if (!byScore && !byOwnColumn && (column < 0 || column >= m_columnCount)) {
        return false;
    }
    m_sortAscending = ascending;
    m_sortColumn = column;
    m_header->MarkSortColumn(column, ascending);
    if (byScore) {
        m_model->Reorder(OrderByScore(ascending));
        return true;
    }

    std::vector<QString> texts;
    texts.reserve(RowCount());
    for (int row = 0; row < RowCount(); ++row) {
        texts.push_back(m_model->index(row, column).data().toString());
    }
    m_model->Reorder(m_collation.SortedOrder(texts, ascending));
    return true;
}

void CSortListCtrl::ForgetSortOrder() {
    m_sortColumn = -1;
    m_sortAscending = true;
    m_header->MarkSortColumn(-1, true);
}

std::vector<int> CSortListCtrl::OrderByScore(bool ascending) const {
    // A row without a match sorts as the lowest score of all.
    const auto key = [this](int row) {
        const ListRow* content = m_model->Row(row);
        return content->HasMatch() ? content->result.score : -1.0F;
    };
    std::vector<int> order(static_cast<std::size_t>(RowCount()));
    std::iota(order.begin(), order.end(), 0);
    std::ranges::stable_sort(
        order, [&](int a, int b) { return ascending ? key(a) < key(b) : key(b) < key(a); });
    return order;
}

int CSortListCtrl::RowCount() const {
    return m_model->rowCount();
}

QByteArray CSortListCtrl::CellBytes(int row, int column) const {
    const std::string* text = m_model->Text(row, column);
    return text != nullptr ? ToBytes(*text) : QByteArray();
}

QString CSortListCtrl::CellText(int row, int column) const {
    return QString::fromUtf8(CellBytes(row, column));
}

const ListRow* CSortListCtrl::Row(int row) const {
    return m_model->Row(row);
}

std::vector<int> CSortListCtrl::SelectedRows() const {
    // By ranges: on a large list, selectedRows() checks every row of every range one by one.
    std::vector<int> rows;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            rows.push_back(m_proxy->mapToSource(m_proxy->index(row, 0)).row());
        }
    }
    std::ranges::sort(rows);
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QRegion CSortListCtrl::visualRegionForSelection(const QItemSelection& selection) const {
    // Qt unites a region per range of the selection, in time that grows with the square of
    // the ranges: a selection of thousands of rows apart (put back by an undo) would take
    // seconds. Past a few hundred ranges, the rows in sight are repainted instead.
    constexpr qsizetype kRangesUnited = 256;
    if (selection.size() > kRangesUnited) {
        return QRegion(viewport()->rect());
    }
    return QTreeView::visualRegionForSelection(selection);
}

void CSortListCtrl::drawBranches(QPainter*, const QRect&, const QModelIndex&) const {
    // A flat list has no branches to draw. Qt's drawBranches would draw none either, but first
    // asks the selection model whether the row is selected, which walks every range of the
    // selection: a scattered selection of thousands of rows would slow every repaint.
}

void CSortListCtrl::SelectRows(const std::vector<int>& rows) {
    // Rows that stand together in the view go in one range: one range per row would make a
    // large selection slow. Each range spans every column already: given the Rows flag, Qt
    // widens the ranges itself by merging them one at a time into the ranges widened before,
    // in time that grows with the square of the ranges (seconds for rows thousands apart).
    std::vector<int> shown;
    for (const int row : rows) {
        if (const QModelIndex index = ShownIndex(row); index.isValid()) {
            shown.push_back(index.row());
        }
    }
    std::ranges::sort(shown);
    const int lastColumn = m_proxy->columnCount() - 1;
    QItemSelection selection;
    for (std::size_t first = 0; first < shown.size();) {
        std::size_t last = first;
        while (last + 1 < shown.size() && shown[last + 1] <= shown[last] + 1) {
            ++last;
        }
        selection.append(QItemSelectionRange(m_proxy->index(shown[first], 0),
                                             m_proxy->index(shown[last], lastColumn)));
        first = last + 1;
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void CSortListCtrl::SetRowFilter(RowFilter filter) {
    m_proxy->SetFilter(std::move(filter));
}

QModelIndex CSortListCtrl::ShownIndex(int row) const {
    return row >= 0 && row < RowCount() ? m_proxy->mapFromSource(m_model->index(row, 0))
                                        : QModelIndex();
}

bool CSortListCtrl::IsRowShown(int row) const {
    return ShownIndex(row).isValid();
}

int CSortListCtrl::ShownRowCount() const {
    return m_proxy->rowCount();
}

int CSortListCtrl::ShownRowBeside(int row, int step) const {
    const QModelIndex shown = ShownIndex(row);
    if (!shown.isValid()) {
        return -1;
    }
    const QModelIndex beside = m_proxy->index(shown.row() + step, 0);
    return beside.isValid() ? m_proxy->mapToSource(beside).row() : -1;
}

void CSortListCtrl::SetSelectionMark(int row) {
    const int marked = std::min(row, RowCount() - 1);
    selectionModel()->setCurrentIndex(ShownIndex(marked), QItemSelectionModel::NoUpdate);
}

void CSortListCtrl::GoToRow(int row) {
    const QModelIndex shown = ShownIndex(row);
    if (!shown.isValid()) {
        return;
    }
    selectionModel()->setCurrentIndex(shown, QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
    scrollTo(shown);
}

void CSortListCtrl::MoveMarkNear(int row) {
    int shown = -1;
    for (int next = row; next < RowCount() && shown < 0; ++next) {
        shown = IsRowShown(next) ? next : -1;
    }
    for (int before = row - 1; before >= 0 && shown < 0; --before) {
        shown = IsRowShown(before) ? before : -1;
    }
    selectionModel()->setCurrentIndex(ShownIndex(shown), QItemSelectionModel::NoUpdate);
}

int CSortListCtrl::SelectionMark() const {
    return m_proxy->mapToSource(currentIndex()).row();
}

void CSortListCtrl::SetEmptyText(const QString& text) {
    m_emptyText = text;
    viewport()->update();
}

void CSortListCtrl::paintEvent(QPaintEvent* event) {
    QTreeView::paintEvent(event);
    if (m_emptyText.isEmpty() || ShownRowCount() > 0 || RowCount() == 0) {
        return;
    }
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(viewport()->rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
                     m_emptyText);
}

void CSortListCtrl::SetFillWidth(bool fill) {
    if (fill == FillsWidth()) {
        return;
    }
    if (!fill) {
        for (int column = 0; column < m_header->count(); ++column) {
            if (const int width = m_widthsBeforeFill[static_cast<std::size_t>(column)];
                width >= 0) {
                m_header->resizeSection(column, width);
            }
        }
        m_widthsBeforeFill.clear();
        return;
    }
    // A hidden column tells no width (its size reads 0), and keeps the one it has for when it
    // is shown again: it is left as it is.
    for (int column = 0; column < m_header->count(); ++column) {
        m_widthsBeforeFill.push_back(
            m_header->isSectionHidden(column) ? -1 : m_header->sectionSize(column));
    }
    FillWidth();
}

void CSortListCtrl::FillWidth() {
    // The columns shown since the fill began keep the width they have, and take room from it.
    const auto filled = [this](int column) {
        return !m_header->isSectionHidden(column) &&
               m_widthsBeforeFill[static_cast<std::size_t>(column)] >= 0;
    };
    int total = 0;
    int room = viewport()->width();
    for (int column = 0; column < m_header->count(); ++column) {
        if (filled(column)) {
            total += m_widthsBeforeFill[static_cast<std::size_t>(column)];
        } else if (!m_header->isSectionHidden(column)) {
            room -= m_header->sectionSize(column);
        }
    }
    if (total <= 0 || room <= total) {
        return;
    }
    for (int column = 0; column < m_header->count(); ++column) {
        if (filled(column)) {
            const int width = m_widthsBeforeFill[static_cast<std::size_t>(column)];
            m_header->resizeSection(column, static_cast<int>(qint64{width} * room / total));
        }
    }
}

void CSortListCtrl::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
    if (FillsWidth()) {
        FillWidth();
    }
}

void CSortListCtrl::keyPressEvent(QKeyEvent* event) {
    emit keyPressed(event->key());
    QTreeView::keyPressEvent(event);
}

void CSortListCtrl::keyboardSearch(const QString& /*search*/) {}

void CSortListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeView::mouseDoubleClickEvent(event);
    emit listDoubleClicked();
}

void CSortListCtrl::OnHeaderRightClick(const QPoint& position) {
    // The columns of our own, beyond the three of the rows, each shown or hidden from here.
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("headerMenu"));
    for (const int column :
         {ScoreColumn(), m_model->RomFolderColumn(), m_model->MatchedByColumn()}) {
        if (column < 0) {
            continue;
        }
        QAction* action =
            menu.addAction(m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
        action->setCheckable(true);
        action->setChecked(!m_header->isSectionHidden(column));
        connect(action, &QAction::toggled, this,
                [this, column](bool shown) { m_header->setSectionHidden(column, !shown); });
    }
    if (!menu.isEmpty()) {
        menu.exec(m_header->mapToGlobal(position));
    }
}

void CSortListCtrl::OnColumnClick(int column) {
    const bool ascending = column == m_sortColumn ? !m_sortAscending : true;
    SortByColumn(column, ascending);
}
