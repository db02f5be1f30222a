// SPDX-License-Identifier: MIT
#include "layouts/systems.h"
#include "modal_answerer.h"
#include "temporary_settings.h"
#include "ui/list/result_list_model.h"
#include "ui/list/sort_header_ctrl.h"
#include "ui/list/sort_list_ctrl.h"

#include <memory>

#include <QAbstractItemModelTester>
#include <QAbstractProxyModel>
#include <QDataStream>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace {

/// The list control's id, under which its column widths are stored.
constexpr int kListId = 1003;

// Tests the sorting list control with its header, row model, row filter, selection and stored
// column widths, driving it both by its own calls and by simulated mouse and key input. Each test
// gets a fresh control under kListId from init, after the temporary settings are cleared, so
// widths stored by one test never reach the next; cleanup destroys it again. Row numbers passed to
// the control count every row, hidden ones too, in the order of the current sort, which is why the
// expected lists change after each sort. The leading spaces after each semicolon in kResultColumns
// are kept in the headings, as definesColumns expects.
constexpr std::string_view kResultColumns = "ROM Name,240; Closest Match,240;  New Name,240;";

// Builds stored column widths as the tests write them: a count followed by the widths, each a
// little-endian 32-bit integer, so Widths({3, 100, 50, 300}) is 16 bytes.
QByteArray Widths(std::initializer_list<qint32> values) {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setByteOrder(QDataStream::LittleEndian);
    for (const qint32 value : values) {
        stream << value;
    }
    return bytes;
}

// Reads one column's texts by row number, so after a sort the list comes out in sorted order.
QStringList ColumnTexts(const CSortListCtrl& list, int column) {
    QStringList texts;
    for (int row = 0; row < list.RowCount(); ++row) {
        texts << list.CellText(row, column);
    }
    return texts;
}

// sectionViewportPosition already accounts for horizontal scrolling, so the centre point lands on
// the section as it is shown.
void ClickHeader(CSortListCtrl& list, int column) {
    CSortHeaderCtrl& header = list.Header();
    const QPoint centre(header.sectionViewportPosition(column) + header.sectionSize(column) / 2,
                        header.height() / 2);
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, centre);
}

} // namespace

class SortListCtrlTest : public QObject {
    Q_OBJECT

private:
    // Created once in initTestCase and kept for the whole run, outliving every list.
    std::unique_ptr<TemporarySettings> m_settings;
    // Replaced in every init and reset in cleanup, so no test sees another's rows, sort or filter.
    std::unique_ptr<CSortListCtrl> m_list;

    /// Appends a row of the lookup pass, as the lookups do.
    int AppendResult(const tallowick::ResultRow& row) {
        // Returns the row number AppendRow gives the new row.
        return m_list->RowsModel().AppendRow(MakeListRow(row, 0));
    }
    /// The lookup pass's row as the list holds it; an empty row when it does not exist.
    tallowick::ResultRow ResultAt(int row) const {
        // Row gives null for a row number out of range; resultRowsComeBackAsData relies on the
        // empty row this returns then.
        const ListRow* held = m_list->Row(row);
        return held != nullptr ? held->result : tallowick::ResultRow{};
    }

    /// The result list with four rows, shown so that header clicks reach it.
    void FillResultList() {
        m_list->DefineColumns(kResultColumns);
        m_list->AppendRow({"Charlie.zip", "charlie.png", "Charlie.png"});
        // The only row with an empty Closest Match and New Name, which decides where it sorts in
        // those columns.
        m_list->AppendRow({"alpha.zip", "", ""});
        m_list->AppendRow({"Bravo.zip", "bravo.png", "Bravo.png"});
        m_list->AppendRow({"delta.zip", "Delta.png", "delta.png"});
        m_list->resize(900, 300);
        m_list->show();
        // The list must be exposed before header clicks and visual rects mean anything.
        QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));
    }

private slots:
    void initTestCase() { m_settings = std::make_unique<TemporarySettings>(); }

    void init() {
        // Cleared before the control is built, so each test starts with nothing stored.
        TemporarySettings::Clear();
        m_list = std::make_unique<CSortListCtrl>(kListId);
    }

    void cleanup() { m_list.reset(); }

    void definesColumns_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<QList<int>>("widths");

        // The spaces after each semicolon stay in the heading, giving " Closest Match" and "  New
        // Name", while the widths read 240 each.
        QTest::newRow("result list")
            << QString::fromLatin1(kResultColumns.data())
            << QStringList{"ROM Name", " Closest Match", "  New Name"} << QList<int>{240, 240, 240};
        // An empty definition still succeeds, with no columns.
        QTest::newRow("empty") << "" << QStringList{} << QList<int>{};
        QTest::newRow("no final semicolon")
            << "A,10;B,20" << QStringList{"A", "B"} << QList<int>{10, 20};
        // A heading with no comma and width is dropped, not given a default width.
        QTest::newRow("trailing heading without comma")
            << "A,10;B" << QStringList{"A"} << QList<int>{10};
        // Only the leading digits of a width count: "15px" gives 15.
        QTest::newRow("width with unit") << "A,15px;" << QStringList{"A"} << QList<int>{15};
    }

    void definesColumns() {
        QFETCH(QString, text);
        QFETCH(QStringList, headings);
        QFETCH(QList<int>, widths);

        QVERIFY(m_list->DefineColumns(text.toStdString()));

        QCOMPARE(m_list->ColumnCount(), headings.size());
        // The view's model must agree with the control on the column count.
        QCOMPARE(m_list->model()->columnCount(), headings.size());
        for (int column = 0; column < headings.size(); ++column) {
            QCOMPARE(m_list->model()->headerData(column, Qt::Horizontal).toString(),
                     headings[column]);
            QCOMPARE(m_list->Header().sectionSize(column), widths[column]);
        }
    }

    void headerClicksToggleTheSort() {
        FillResultList();
        // Clicking the sort column again flips the direction; clicking another column starts
        // ascending. Sorting ignores case, so "alpha", "Bravo", "Charlie", "delta" is ascending;
        // New Name and Closest Match give the same order, with alpha's empty cell first.
        const struct {
            int column;
            bool ascending;
            QStringList order;
        } steps[] = {
            {0, true, {"alpha.zip", "Bravo.zip", "Charlie.zip", "delta.zip"}},
            {0, false, {"delta.zip", "Charlie.zip", "Bravo.zip", "alpha.zip"}},
            {0, true, {"alpha.zip", "Bravo.zip", "Charlie.zip", "delta.zip"}},
            {2, true, {"alpha.zip", "Bravo.zip", "Charlie.zip", "delta.zip"}},
            {2, false, {"delta.zip", "Charlie.zip", "Bravo.zip", "alpha.zip"}},
            {1, true, {"alpha.zip", "Bravo.zip", "Charlie.zip", "delta.zip"}},
        };
        for (const auto& step : steps) {
            ClickHeader(*m_list, step.column);
            QCOMPARE(m_list->SortColumn(), step.column);
            QCOMPARE(m_list->IsSortAscending(), step.ascending);
            QCOMPARE(m_list->Header().SortColumn(), step.column);
            QCOMPARE(m_list->Header().IsSortAscending(), step.ascending);
            QCOMPARE(ColumnTexts(*m_list, 0), step.order);
        }
    }

    void rowsKeepTheirCellsWhenSorted() {
        FillResultList();
        QVERIFY(m_list->SortByColumn(1, false));
        // Descending, "Delta.png" comes before "charlie.png", since case is ignored, and the empty
        // cell comes last; the ROM names below follow their rows.
        QCOMPARE(ColumnTexts(*m_list, 1),
                 (QStringList{"Delta.png", "charlie.png", "bravo.png", ""}));
        QCOMPARE(ColumnTexts(*m_list, 0),
                 (QStringList{"delta.zip", "Charlie.zip", "Bravo.zip", "alpha.zip"}));
    }

    void rowAppendedAfterSortGoesToTheEnd() {
        FillResultList();
        QVERIFY(m_list->SortByColumn(0, true));
        // An appended row is not sorted into place: "aardvark.zip" gets row 4 and stays last, and
        // the header keeps its mark.
        QCOMPARE(m_list->AppendRow({"aardvark.zip", "", ""}), 4);
        QCOMPARE(ColumnTexts(*m_list, 0).constLast(), "aardvark.zip");
        QCOMPARE(m_list->Header().SortColumn(), 0);
        QVERIFY(m_list->Header().IsSortAscending());

        // Emptying and refilling keeps the mark too.
        QVERIFY(m_list->DeleteAllRows());
        m_list->AppendRow({"b", "", ""});
        m_list->AppendRow({"a", "", ""});
        QCOMPARE(ColumnTexts(*m_list, 0), (QStringList{"b", "a"}));
        QCOMPARE(m_list->Header().SortColumn(), 0);
    }

    void sortSelectsByClickAndFollowsSelection() {
        FillResultList();
        m_list->selectionModel()->select(m_list->model()->index(0, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
        m_list->selectionModel()->select(m_list->model()->index(3, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(m_list->SelectedRows(), (std::vector<int>{0, 3}));

        // Selection follows the rows: ascending, Charlie moves from row 0 to row 2 and delta stays
        // at row 3.
        QVERIFY(m_list->SortByColumn(0, true));
        // Charlie and delta were selected; they now stand at 2 and 3.
        QCOMPARE(m_list->SelectedRows(), (std::vector<int>{2, 3}));
    }

    void selectsSeveralFullRowsWithTheMouse() {
        FillResultList();
        // Clicks in different columns still select whole rows; Control adds the second row to the
        // selection.
        const QRect first = m_list->visualRect(m_list->model()->index(0, 2));
        const QRect third = m_list->visualRect(m_list->model()->index(2, 1));
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, first.center());
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, Qt::ControlModifier, third.center());
        QCOMPARE(m_list->SelectedRows(), (std::vector<int>{0, 2}));
    }

    void cellsKeepTheirBytes() {
        m_list->DefineColumns("A,10;B,10;");
        // Not valid UTF-8; CellBytes must give these bytes back unchanged while CellText decodes
        // valid UTF-8.
        const std::string invalid = "bad \xff\xfe name.zip";
        const std::string accented = "Pok\xc3\xa9mon.gb";
        QCOMPARE(m_list->AppendRow({invalid, accented}), 0);
        QCOMPARE(m_list->CellBytes(0, 0).toStdString(), invalid);
        QCOMPARE(m_list->CellText(0, 1), QString::fromUtf8("Pok\xc3\xa9mon.gb"));

        // SetCellText keeps invalid bytes as well as AppendRow does.
        QVERIFY(m_list->SetCellText(0, 1, invalid));
        QCOMPARE(m_list->CellBytes(0, 1).toStdString(), invalid);
    }

    void refusesCellsThatDoNotExist() {
        m_list->DefineColumns("A,10;B,10;");
        m_list->AppendRow({"one", "two"});
        // Rows past the end, columns past the end and negative rows are refused, and the cell
        // keeps its text.
        QVERIFY(!m_list->SetCellText(1, 0, "x"));
        QVERIFY(!m_list->SetCellText(0, 2, "x"));
        QVERIFY(!m_list->SetCellText(-1, 0, "x"));
        QCOMPARE(m_list->CellText(0, 0), "one");
        QVERIFY(!m_list->DeleteRow(1));
        // Column 2 does not exist with two columns, so the sort fails and SortColumn stays -1, no
        // sort.
        QVERIFY(!m_list->SortByColumn(2, true));
        QCOMPARE(m_list->SortColumn(), -1);
        QVERIFY(m_list->DeleteRow(0));
        QCOMPARE(m_list->RowCount(), 0);
    }

    void appendRowFillsMissingTextsAndDropsExtraOnes() {
        m_list->DefineColumns("A,10;B,10;");
        // Missing texts leave empty cells; the extra text is dropped and the model keeps two
        // columns.
        m_list->AppendRow({"only"});
        m_list->AppendRow({"a", "b", "ignored"});
        QCOMPARE(m_list->CellText(0, 1), QString());
        QCOMPARE(m_list->CellText(1, 1), "b");
        QCOMPARE(m_list->model()->columnCount(), 2);
    }

    // The rows are data: a row of the lookup pass comes back whole, with its score and
    // candidates, and the New Name as edited, whatever the sort did in between.
    void resultRowsComeBackAsData() {
        m_list->DefineColumns(kResultColumns);
        // The fields, as used below, are ROM name, closest match, new name, score and candidates;
        // the closest match holds a byte that is not valid UTF-8.
        const tallowick::ResultRow matched{
            "Game (USA).zip", "Game \xff.png", "Game (USA).png", 1.75F, {{"Game \xff.png", 1.75F}}};
        const tallowick::ResultRow unmatched{"Alone.zip", "", "", 0.0F, {{"Also.png", 1.0F}}};
        AppendResult(matched);
        AppendResult(unmatched);
        // "Alone.zip" sorts first, so the matched row is row 1 from here on.
        m_list->SortByColumn(0, true);

        QCOMPARE(ResultAt(1).closestMatch, matched.closestMatch);
        QCOMPARE(ResultAt(1).score, 1.75F);
        QCOMPARE(ResultAt(1).candidates, matched.candidates);
        QCOMPARE(ResultAt(0).candidates, unmatched.candidates);
        const QModelIndex score = m_list->model()->index(1, 0);
        // ScoreRole on column 0 gives the row's score; for the row with no match it gives no value
        // at all.
        QCOMPARE(score.data(ResultListModel::ScoreRole).toFloat(), 1.75F);
        QVERIFY(!m_list->model()->index(0, 0).data(ResultListModel::ScoreRole).isValid());
        // BytesRole gives the cell's raw bytes, the invalid byte included.
        QCOMPARE(m_list->model()->index(1, 1).data(ResultListModel::BytesRole).toByteArray(),
                 QByteArray("Game \xff.png"));

        QCOMPARE(m_list->Row(1)->newNameOrigin, NewNameOrigin::Proposed);
        // Writing the text the row already has keeps it Proposed; only a different text marks it
        // Edited and reaches the result's new name.
        m_list->SetCellText(1, kColumnNewName, "Game (USA).png"); // unchanged: still proposed
        QCOMPARE(m_list->Row(1)->newNameOrigin, NewNameOrigin::Proposed);
        m_list->SetCellText(1, kColumnNewName, "Mine.png");
        QCOMPARE(m_list->Row(1)->newNameOrigin, NewNameOrigin::Edited);
        QCOMPARE(ResultAt(1).newName, "Mine.png");
        // Row 5 does not exist with two rows.
        QCOMPARE(ResultAt(5).romName, "");
    }

    // Scattered rows go in one change; the rows that stay keep their order, their data and
    // their selection; the model stays sound throughout (QAbstractItemModelTester).
    void deletesScatteredRowsAtOnce() {
        m_list->DefineColumns(kResultColumns);
        // Checks every signal and the model's structure throughout the test, failing it through
        // QtTest.
        QAbstractItemModelTester tester(m_list->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (int i = 0; i < 10; ++i) {
            m_list->AppendRow({std::to_string(i), "m" + std::to_string(i), ""});
        }
        // Descending by match, rows 0 to 9 hold "9" down to "0".
        m_list->SortByColumn(1, false);
        m_list->selectionModel()->select(m_list->model()->index(2, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
        m_list->SetSelectionMark(3);
        QSignalSpy removals(m_list->model(), &QAbstractItemModel::rowsRemoved);

        // Removes "9", "8", "5", "4" and "0"; row 12 does not exist and is ignored. The selected
        // "7" moves from row 2 to 0 and the mark on "6" from 3 to 1.
        m_list->RemoveRowsWithoutUndo({0, 1, 4, 5, 9, 12});

        QCOMPARE(ColumnTexts(*m_list, 0), (QStringList{"7", "6", "3", "2", "1"}));
        QCOMPARE(m_list->SelectedRows(), std::vector<int>{0});
        QCOMPARE(m_list->SelectionMark(), 1);
        QCOMPARE(removals.count(), 0); // one layout change, no removal per row
        m_list->SortByColumn(0, true);
        QCOMPARE(ColumnTexts(*m_list, 0), (QStringList{"1", "2", "3", "6", "7"}));
        // An empty set removes nothing.
        m_list->RemoveRowsWithoutUndo({});
        QCOMPARE(m_list->RowCount(), 5);
    }

    // SelectRows selects, in place of the selection, the rows shown among those given, each
    // whole (the hidden score column too, as a click selects it), in one range per run of rows
    // that stand together in the view. Row "c.zip" is hidden.
    void selectsWholeRowsShown_data() {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("ranges");
        // rows are the list's row numbers; ranges is the count of selection ranges, one per run of
        // rows adjacent in the view.
        QTest::newRow("scattered") << QList<int>{0, 3, 5} << QList<int>{0, 3, 5} << 3;
        QTest::newRow("together") << QList<int>{3, 4} << QList<int>{3, 4} << 1;
        // Rows 1 and 3 are adjacent in the view once row 2 is hidden, so they make one range.
        QTest::newRow("around the hidden row") << QList<int>{1, 2, 3} << QList<int>{1, 3} << 1;
        QTest::newRow("the hidden row only") << QList<int>{2} << QList<int>{} << 0;
        QTest::newRow("none") << QList<int>{} << QList<int>{} << 0;
    }
    void selectsWholeRowsShown() {
        QFETCH(QList<int>, rows);
        QFETCH(QList<int>, selected);
        QFETCH(int, ranges);
        m_list->DefineColumns(kResultColumns);
        // The score column starts hidden, yet the selection must cover it too.
        m_list->AppendScoreColumn("Score", 60);
        for (const char* name : {"a.zip", "b.zip", "c.zip", "d.zip", "e.zip", "f.zip"}) {
            AppendResult({name, "m.png", "m.png", 1.0F});
        }
        m_list->SetRowFilter([](const ListRow& row) { return row.result.romName != "c.zip"; });
        // Makes a selection beforehand, so the test shows SelectRows drops it rather than adding
        // to it.
        m_list->GoToRow(4); // a selection that SelectRows replaces

        m_list->SelectRows({rows.begin(), rows.end()});

        const QItemSelectionModel& selection = *m_list->selectionModel();
        QCOMPARE(selection.selection().size(), ranges);
        QCOMPARE(m_list->SelectedRows(), std::vector<int>(selected.begin(), selected.end()));
        // The view's model is the filtering proxy; each shown row is mapped back to its source row
        // to see whether it was wanted.
        const auto& proxy = static_cast<const QAbstractProxyModel&>(*m_list->model());
        for (int shown = 0; shown < proxy.rowCount(); ++shown) {
            const bool wanted = selected.contains(proxy.mapToSource(proxy.index(shown, 0)).row());
            QCOMPARE(selection.isRowSelected(shown), wanted);
            for (int column = 0; column < proxy.columnCount(); ++column) {
                QCOMPARE(selection.isSelected(proxy.index(shown, column)), wanted);
            }
        }
    }

    // A filter hides rows without removing them; hidden rows follow a sort and are asked again
    // when they change or arrive.
    void filterHidesRowsWithoutRemovingThem() {
        m_list->DefineColumns(kResultColumns);
        AppendResult({"b.zip", "b.png", "b.png", 2.0F});
        AppendResult({"a.zip", "", "", 0.0F});
        AppendResult({"c.zip", "c.png", "c.png", 1.3F});
        // Shows rows scoring below 1.5: "b.zip" at 2.0 is hidden while RowCount still counts all
        // three rows.
        m_list->SetRowFilter([](const ListRow& row) { return row.result.score < 1.5F; });

        QCOMPARE(m_list->RowCount(), 3);
        QVERIFY(!m_list->IsRowShown(0));
        QVERIFY(m_list->IsRowShown(1));
        // After the sort "a.zip" is row 0 and shown, and the hidden "b.zip" has moved with its
        // data to row 1.
        m_list->SortByColumn(0, true); // a, b, c
        QVERIFY(m_list->IsRowShown(0));
        QVERIFY(!m_list->IsRowShown(1));
        QCOMPARE(ResultAt(1).romName, "b.zip");
        // A new row is put to the filter on arrival: 1.9 is hidden.
        AppendResult({"d.zip", "d.png", "d.png", 1.9F});
        QVERIFY(!m_list->IsRowShown(3));

        // An empty filter shows every row.
        m_list->SetRowFilter({});
        for (int row = 0; row < m_list->RowCount(); ++row) {
            QVERIFY(m_list->IsRowShown(row));
        }
    }

    void restoresStoredWidths_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QList<int>>("widths");

        // The count must match the three text columns; the score column is not counted, so counts
        // of 2 or 4 leave every width at its default of 240.
        QTest::newRow("count 3 applied") << Widths({3, 100, 50, 300}) << QList<int>{100, 50, 300};
        QTest::newRow("count 2 ignored") << Widths({2, 100, 50}) << QList<int>{240, 240, 240};
        QTest::newRow("count 4 ignored") << Widths({4, 1, 2, 3, 4}) << QList<int>{240, 240, 240};
        // Two bytes are fewer than a whole width needs, so only the first two widths apply and the
        // third keeps 240.
        QTest::newRow("short value applies whole widths")
            << Widths({3, 100, 50}) + QByteArray("\x2c\x01", 2) << QList<int>{100, 50, 240};
        QTest::newRow("bytes after the widths ignored")
            << Widths({3, 10, 20, 30, 40}) << QList<int>{10, 20, 30};
        // Two bytes cannot hold the count, so nothing is applied.
        QTest::newRow("count cut short") << QByteArray("\x03\x00", 2) << QList<int>{240, 240, 240};
        QTest::newRow("nothing stored") << QByteArray() << QList<int>{240, 240, 240};
    }

    void restoresStoredWidths() {
        QFETCH(QByteArray, stored);
        QFETCH(QList<int>, widths);
        // An empty value stores nothing at all, so "nothing stored" tests the absent setting.
        if (!stored.isEmpty()) {
            TemporarySettings::StoreColumnWidths(kListId, stored);
        }
        m_list->DefineColumns(kResultColumns);
        m_list->AppendScoreColumn("Score", 60); // stored widths are those of the text columns
        m_list->RestoreColumnWidths();
        for (int column = 0; column < widths.size(); ++column) {
            QCOMPARE(m_list->Header().sectionSize(column), widths[column]);
        }
    }

    // The score column waits in the header's menu; shown, it sorts by score, rows without a
    // match below every score.
    void scoreColumnIsShownFromTheHeaderAndSortsByScore() {
        m_list->DefineColumns(kResultColumns);
        m_list->AppendScoreColumn("Score", 60);
        AppendResult({"b.zip", "b.png", "b.png", 1.5F});
        AppendResult({"a.zip", "", "", 0.0F});
        AppendResult({"c.zip", "c.png", "c.png", 2.0F});
        AppendResult({"d.zip", "d.png", "d.png", 1.25F});
        m_list->resize(900, 300);
        m_list->show();
        // Section 3, the score column, starts hidden.
        QVERIFY(m_list->Header().isSectionHidden(3));

        QStringList items;
        // Answers the header's menu while it is open: records each action's text and checked
        // state, then picks the first action with Return.
        const ModalAnswerer user([&](QWidget* window) {
            auto* menu = qobject_cast<QMenu*>(window);
            for (QAction* action : menu->actions()) {
                items << action->text() + (action->isChecked() ? " (checked)" : "");
            }
            menu->setActiveAction(menu->actions().value(0));
            QTest::keyClick(menu, Qt::Key_Return);
        });
        // Emitting the signal opens the header's menu without a right-click.
        emit m_list->Header().customContextMenuRequested(QPoint(5, 5));
        // Only the hidden score column is offered, unchecked.
        QCOMPARE(items, QStringList{"Score"});
        QVERIFY(!m_list->Header().isSectionHidden(3));
        QCOMPARE(m_list->Header().sectionSize(3), 60);

        ClickHeader(*m_list, 3);
        // Ascending by score: "a.zip" without a match lowest, then 1.25, 1.5 and 2.0; the second
        // click reverses it.
        QCOMPARE(ColumnTexts(*m_list, 0), (QStringList{"a.zip", "d.zip", "b.zip", "c.zip"}));
        ClickHeader(*m_list, 3);
        QCOMPARE(ColumnTexts(*m_list, 0), (QStringList{"c.zip", "b.zip", "d.zip", "a.zip"}));
        QCOMPARE(m_list->SortColumn(), 3);
        // A score of 2.0 is shown as "2".
        QCOMPARE(m_list->model()->index(0, 3).data().toString(), "2");
    }

    // A column hidden while the columns fill the list's width has no width to read (its size
    // reads 0): it keeps the one it had for when it is shown again.
    void aHiddenColumnKeepsItsWidthThroughAFill() {
        FillResultList();
        m_list->AppendScoreColumn("Score", 60);
        // Filling stretches the columns past their 240 while the hidden score column's size reads
        // 0.
        m_list->SetFillWidth(true);
        QVERIFY(m_list->Header().sectionSize(kColumnRomName) > 240);
        m_list->SetFillWidth(false);
        m_list->Header().setSectionHidden(m_list->ScoreColumn(), false);
        // Shown after the fill ends, the score column gets back its 60 and the ROM name its 240.
        QCOMPARE(m_list->Header().sectionSize(m_list->ScoreColumn()), 60);
        QCOMPARE(m_list->Header().sectionSize(kColumnRomName), 240);
    }

    // The Target column comes with a front end's layout, right after the names, and goes with
    // the plain folder; the other columns keep their widths, also while they fill the list.
    void theTargetColumnComesAndGoesWithTheLayout() {
        FillResultList();
        m_list->AppendScoreColumn("Score", 60);
        m_list->AppendTargetColumn("Target", 300);
        CSortHeaderCtrl& header = m_list->Header();
        // The target column's index comes from the row model.
        const int target = m_list->RowsModel().TargetColumn();
        const tallowick::LayoutChoice retroArch{
            .layout = tallowick::Layout::RetroArch,
            .system = tallowick::BuiltInSystems().WithId("mastersystem"),
            .media = tallowick::MediaType::Screenshot};
        // Hidden until a front end's layout is set.
        QVERIFY(header.isSectionHidden(target));

        m_list->SetCopyLayout(retroArch);
        QVERIFY(!header.isSectionHidden(target));
        // Moved in the view to stand right after New Name, whatever its index in the model.
        QCOMPARE(header.visualIndex(target), kColumnNewName + 1);
        QCOMPARE(header.sectionSize(target), 300);
        // Row 0 is still "Charlie.zip", unsorted; its target path ends in the row's new name.
        QCOMPARE(m_list->model()->index(0, target).data().toString(),
                 "Sega - Master System - Mark III/Named_Snaps/Charlie.png");
        ClickHeader(*m_list, target);
        QCOMPARE(ColumnTexts(*m_list, 0),
                 (QStringList{"alpha.zip", "Bravo.zip", "Charlie.zip", "delta.zip"}));

        // With fill on, dropping the layout hides the target and the three name columns take up
        // the viewport's width, within 3 pixels.
        m_list->SetFillWidth(true);
        m_list->SetCopyLayout({});
        QVERIFY(header.isSectionHidden(target));
        int filled = 0;
        for (const int column : {kColumnRomName, kColumnClosestMatch, kColumnNewName}) {
            filled += header.sectionSize(column);
        }
        QVERIFY2(filled >= m_list->viewport()->width() - 3, qPrintable(QString::number(filled)));
        m_list->SetCopyLayout(retroArch);
        // Ending the fill with the layout back restores the name columns' 240 and the target's
        // 300.
        m_list->SetFillWidth(false);
        for (const int column : {kColumnRomName, kColumnClosestMatch, kColumnNewName}) {
            QCOMPARE(header.sectionSize(column), 240);
        }
        QCOMPARE(header.sectionSize(target), 300);
    }

    void reportsKeysAndDoubleClicks() {
        FillResultList();
        QSignalSpy keys(m_list.get(), &CSortListCtrl::keyPressed);
        QSignalSpy doubleClicks(m_list.get(), &CSortListCtrl::listDoubleClicked);
        // The Delete key goes out through keyPressed with its key code, and a double-click on the
        // viewport through listDoubleClicked, each once.
        QTest::keyClick(m_list.get(), Qt::Key_Delete);
        QTest::mouseDClick(m_list->viewport(), Qt::LeftButton, {},
                           m_list->viewport()->rect().bottomLeft() + QPoint(5, -5));
        QCOMPARE(keys.size(), 1);
        QCOMPARE(keys.first().first().toInt(), int(Qt::Key_Delete));
        QCOMPARE(doubleClicks.size(), 1);
    }
};

// The class is declared in this source file, so its moc output is included below for Q_OBJECT to
// link.
QTEST_MAIN(SortListCtrlTest)
#include "sort_list_ctrl_test.moc"
