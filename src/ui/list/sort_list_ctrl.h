// SPDX-License-Identifier: MIT
// The result list's view: sorting by a click on a heading, the filter, the selection, and the
// columns beyond the three names. The rows themselves are ResultListModel's; this is how a
// person sees and picks them.
#pragma once

#include "layouts/laid_out_rows.h"
#include "ui/list/row_filter_proxy.h"
#include "ui/list/row_selection.h"
#include "ui/list/text_collation.h"

#include <functional>
#include <string_view>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QTreeView>

class CSortHeaderCtrl;
class ResultListModel;
struct ListRow;

/// A multi-column list of text rows that sorts by a column when its header is clicked: the
/// first click sorts ascending, each further click on the same column flips the direction.
/// Every row keeps its own copy of its texts as bytes; the list shows them decoded as UTF-8
/// and gives the original bytes back, so names that are not valid UTF-8 survive unchanged.
///
/// Rows are numbered as the list holds them, shown or not (see SetRowFilter): every row number
/// this class takes or gives is one of those. The view itself shows the rows through a filter
/// proxy.
class CSortListCtrl : public QTreeView, public RowSelection {
    Q_OBJECT

public:
    /// `controlId` names the stored column widths (see RestoreColumnWidths).
    explicit CSortListCtrl(int controlId, QWidget* parent = nullptr);

    /// Appends one column per "heading,width;" pair of `text` (see ParseColumnText).
    bool DefineColumns(std::string_view text);

    /// Adds a column after the text columns that shows each row's score, `width` pixels wide.
    /// It starts hidden; the header's context menu shows and hides it. Sorting by it orders the
    /// rows by score, rows without a match last when descending.
    void AppendScoreColumn(const QString& heading, int width);
    int ScoreColumn() const;
    /// Adds a column that names each row's ROM folder, `width` pixels wide; hidden at first, like
    /// the score column.
    void AppendRomFolderColumn(const QString& heading, int width);
    /// Adds a column that says how each row's match was found, `width` pixels wide; hidden at
    /// first, like the score column.
    void AppendMatchedByColumn(const QString& heading, int width);
    /// Adds a column that says where each row is copied to, `width` pixels wide, shown right
    /// after the text columns: only while a layout other than the plain one is chosen (see
    /// SetCopyLayout), not from the header's context menu.
    void AppendTargetColumn(const QString& heading, int width);
    /// Adds the System and Media columns, each `width` pixels wide, shown right after the text
    /// columns while the list holds rows of a collection's job (rows with a system), and hidden
    /// once it is emptied.
    void AppendCollectionColumns(const QString& systemHeading, const QString& mediaHeading,
                                 int width);
    /// Shows the System and Media columns exactly while the list holds a collection's rows, over
    /// what column widths restored from the settings say.
    void ShowCollectionColumnsForRows();
    /// Lays the rows' copies out by `choice` in the Target column, which shows only for a layout
    /// other than the plain one.
    void SetCopyLayout(const tallowick::LayoutChoice& choice);

    /// Applies the widths stored for the control id in the application's settings (see
    /// ColumnWidthsKey) to the text columns (see CSortHeaderCtrl::ReadColumnWidths). The
    /// settings are never written.
    void RestoreColumnWidths();

    /// Appends a row with one text per column and gives its index. The row goes to the end
    /// whatever the current sort. Missing texts are empty; texts beyond the columns are dropped.
    int AppendRow(const std::vector<std::string_view>& texts);

    /// False, and nothing changed, when the cell does not exist.
    bool SetCellText(int row, int column, std::string_view text);

    /// False when the row does not exist.
    bool DeleteRow(int row);
    /// Deletes the rows at the given indexes (ascending, no repeats) at once, however many and
    /// however scattered they are; nothing can undo it (the user's Delete is ListEdits').
    void RemoveRowsWithoutUndo(const std::vector<int>& rows);
    bool DeleteAllRows();

    /// Sorts the rows by the texts of `column` in the user's word order (the score column by
    /// score) and marks the column in the header. False, and nothing changed, when there is no
    /// such column.
    bool SortByColumn(int column, bool ascending);

    int RowCount() const;
    /// The number of text columns.
    int ColumnCount() const { return m_columnCount; }
    /// The cell's text exactly as it was given; empty when the cell does not exist.
    QByteArray CellBytes(int row, int column) const;
    /// The cell's text as shown.
    QString CellText(int row, int column) const;
    /// The row as data, or nullptr when it does not exist.
    const ListRow* Row(int row) const;
    /// The selected rows, in ascending order.
    std::vector<int> SelectedRows() const override;

    /// Which rows the list shows: those for which the filter is true; the others stay in the
    /// list (and in every count and every copy) but are hidden, and leave the selection. An
    /// empty filter shows all rows. The filter is asked again for each row appended or changed.
    using RowFilter = RowFilterProxy::RowFilter;
    void SetRowFilter(RowFilter filter);
    bool IsRowShown(int row) const override;
    /// How many rows are shown.
    int ShownRowCount() const;
    /// The row shown `step` rows below `row` (above for a negative step), or -1.
    int ShownRowBeside(int row, int step) const override;
    /// The first row shown from `row` on, or -1.
    int FirstShownFrom(int row) const override { return m_proxy->FirstShownFrom(row); }
    /// The last row shown up to `row`, or -1.
    int LastShownUpTo(int row) const override { return m_proxy->LastShownUpTo(row); }
    /// Makes `row` the current row and the only one selected, in sight.
    void GoToRow(int row) override;
    /// What the list says, in its middle, when it holds rows but shows none of them.
    void SetEmptyText(const QString& text);
    /// While set, the columns shown are widened, each in proportion to its width, to fill the
    /// list's width (never narrowed); unset, they take back the widths they had.
    void SetFillWidth(bool fill);
    bool FillsWidth() const { return !m_widthsBeforeFill.empty(); }

    /// Makes `row` the current row, where keyboard moves and shift-clicks start, without
    /// changing the selection. A row past the end marks the last row; none is marked when the
    /// list is empty, or when the row is hidden.
    void SetSelectionMark(int row) override;
    /// The current row, or -1.
    int SelectionMark() const override;
    /// Selects the rows that are shown among `rows`, in place of the selection.
    void SelectRows(const std::vector<int>& rows) override;

    /// Takes the sort mark away: rows were added or changed, so that the list is no longer in
    /// the order the mark says. The next click on a heading sorts ascending.
    void ForgetSortOrder() override;
    void ShowCurrentRow() override { scrollTo(currentIndex()); }

    int SortColumn() const { return m_sortColumn; }
    bool IsSortAscending() const { return m_sortAscending; }
    CSortHeaderCtrl& Header() const { return *m_header; }
    /// Every row of the list; model() is the view's, of the rows shown.
    ResultListModel& RowsModel() const { return *m_model; }

signals:
    /// A key was pressed while the list has the focus.
    void keyPressed(int key);
    /// The list was double-clicked, on a row or not.
    void listDoubleClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    /// Does nothing: typing a name would otherwise jump between rows while the same keys make
    /// decisions (see the find line for finding rows by name).
    void keyboardSearch(const QString& search) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void drawBranches(QPainter* painter, const QRect& rect,
                      const QModelIndex& index) const override;

private slots:
    void OnColumnClick(int column);
    void OnHeaderRightClick(const QPoint& position);

private:
    /// The order of the rows by score, the rows without a match below all others.
    std::vector<int> OrderByScore(bool ascending) const;
    /// The index the view has for the first cell of `row`; invalid when it is hidden.
    QModelIndex ShownIndex(int row) const;
    /// Makes the first row shown from `row` on the current row, else the last one shown before.
    void MoveMarkNear(int row);
    /// Widens the columns shown from m_widthsBeforeFill to fill the list's width.
    void FillWidth();
    /// Shows or hides the System and Media columns.
    void ShowCollectionColumns(bool shown);

private:
    ResultListModel* m_model;  ///< owned by this list as its Qt child
    RowFilterProxy* m_proxy;   ///< what the view shows of m_model; a Qt child
    CSortHeaderCtrl* m_header; ///< owned by this list as its Qt child
    TextCollation m_collation;
    QString m_emptyText;
    /// Every column's, while the columns fill the width; -1 for a column hidden when they began.
    std::vector<int> m_widthsBeforeFill;
    int m_markBeforeFilter = -1; ///< the current row when the rows shown last began to change
    int m_controlId;
    int m_columnCount = 0;
    int m_sortColumn = -1;
    bool m_sortAscending = true;
};
