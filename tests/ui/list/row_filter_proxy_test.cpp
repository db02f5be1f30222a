// SPDX-License-Identifier: MIT
#include "ui/list/result_list_model.h"
#include "ui/list/row_filter_proxy.h"

#include <algorithm>
#include <numeric>
#include <random>

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTest>

namespace {

ListRow Row(const QByteArray& romName, int number) {
    ListRow row;
    row.result = {romName.toStdString(), std::to_string(number), romName.toStdString() + ".png"};
    return row;
}

int NumberOf(const ListRow& record) {
    return std::stoi(record.result.closestMatch);
}

/// A model of numbered rows, the proxy over it, both checked throughout by the model tester.
struct FilteredRows {
    FilteredRows() {
        for (const char* heading : {"ROM Name", "Closest Match", "New Name"}) {
            model.AppendColumn(QString::fromLatin1(heading));
        }
    }
    /// The model's rows the filter lets through, in order: what the proxy must show.
    std::vector<int> Expected(const RowFilterProxy::RowFilter& filter) const {
        std::vector<int> rows;
        for (int row = 0; row < model.rowCount(); ++row) {
            if (!filter || filter(*model.Row(row))) {
                rows.push_back(row);
            }
        }
        return rows;
    }
    std::vector<int> Shown() const {
        std::vector<int> rows;
        for (int row = 0; row < proxy.rowCount(); ++row) {
            rows.push_back(proxy.mapToSource(proxy.index(row, 0)).row());
        }
        return rows;
    }

    ResultListModel model;
    RowFilterProxy proxy{model};
    QAbstractItemModelTester modelTester{&model,
                                         QAbstractItemModelTester::FailureReportingMode::QtTest};
    QAbstractItemModelTester proxyTester{&proxy,
                                         QAbstractItemModelTester::FailureReportingMode::QtTest};
};

} // namespace

class RowFilterProxyTest : public QObject {
    Q_OBJECT

private slots:
    // Whatever happens to the rows and the filter, the proxy shows the rows the filter lets
    // through, in the model's order.
    void showsTheRowsTheFilterLetsThrough() {
        FilteredRows rows;
        std::mt19937 random(11);
        const auto pick = [&](int count) { return static_cast<int>(random() % count); };
        int divisor = 2;
        const auto filter = [&divisor](const ListRow& record) {
            return NumberOf(record) % divisor == 0;
        };
        rows.proxy.SetFilter(filter);
        for (int step = 0; step < 300; ++step) {
            const int count = rows.model.rowCount();
            const int row = count == 0 ? 0 : pick(count);
            switch (count == 0 ? 0 : pick(6)) {
            case 0:
                rows.model.AppendRow(Row("R" + QByteArray::number(step), pick(12)));
                break;
            case 1:
                rows.model.SetText(row, kColumnClosestMatch, std::to_string(pick(12)));
                break;
            case 2:
                rows.model.RemoveRows({row, std::min(row + 2, count - 1)});
                break;
            case 3:
                rows.model.RemoveRow(row);
                break;
            case 4: {
                std::vector<int> order(static_cast<std::size_t>(count));
                std::iota(order.begin(), order.end(), 0);
                std::shuffle(order.begin(), order.end(), random);
                rows.model.Reorder(order);
                break;
            }
            default:
                divisor = 1 + pick(4);
                rows.proxy.SetFilter(filter);
                break;
            }
            QCOMPARE(rows.Shown(), rows.Expected(filter));
        }
        rows.model.RemoveAllRows();
        QCOMPARE(rows.proxy.rowCount(), 0);
    }

    // Through a new filter, an index kept of a row that stays follows it; one of a row hidden is
    // dropped. The whole change is one change of the layout, however scattered the rows.
    void aNewFilterMovesKeptIndexesAndDropsHiddenOnes() {
        FilteredRows rows;
        for (int number = 0; number < 10; ++number) {
            rows.model.AppendRow(Row("R" + QByteArray::number(number), number));
        }
        const QPersistentModelIndex kept = rows.proxy.index(6, 1);
        const QPersistentModelIndex hidden = rows.proxy.index(5, 0);
        QSignalSpy removed(&rows.proxy, &QAbstractItemModel::rowsRemoved);
        QSignalSpy layouts(&rows.proxy, &QAbstractItemModel::layoutChanged);

        rows.proxy.SetFilter([](const ListRow& record) { return NumberOf(record) % 2 == 0; });

        QCOMPARE(layouts.size(), 1);
        QCOMPARE(removed.size(), 0);
        QVERIFY(!hidden.isValid());
        QCOMPARE(kept.row(), 3);
        QCOMPARE(kept.column(), 1);
        QCOMPARE(rows.proxy.mapToSource(kept).row(), 6);
    }

    // A change of a row that stays shown, or stays hidden, changes nothing else.
    void aChangeWithinTheFilterIsToldAsItself() {
        FilteredRows rows;
        for (int number = 0; number < 6; ++number) {
            rows.model.AppendRow(Row("R" + QByteArray::number(number), number));
        }
        rows.proxy.SetFilter([](const ListRow& record) { return NumberOf(record) < 10; });
        QSignalSpy layouts(&rows.proxy, &QAbstractItemModel::layoutChanged);
        QSignalSpy changes(&rows.proxy, &QAbstractItemModel::dataChanged);

        rows.model.SetText(4, kColumnNewName, "other.png");
        QCOMPARE(layouts.size(), 0);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes[0][0].toModelIndex().row(), 4);

        rows.model.SetText(4, kColumnClosestMatch, "12"); // leaves the filter
        QCOMPARE(layouts.size(), 1);
        QCOMPARE(rows.proxy.rowCount(), 5);
    }
};

QTEST_MAIN(RowFilterProxyTest)
#include "row_filter_proxy_test.moc"
