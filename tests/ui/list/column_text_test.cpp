// SPDX-License-Identifier: MIT
#include "ui/list/column_text.h"

#include <string>

#include <QTest>

using Columns = std::vector<ColumnDef>;

namespace {

// Checks ParseColumnText, which splits "heading,width;" text into ColumnDef entries. Describe
// renders each entry as [heading|width], joined by spaces, so a whole parse compares as one
// string. The cases pin down the edge cases: leading blanks kept in headings, a missing last
// semicolon, a heading with no comma, and width parsing that skips blanks, takes a sign, stops at
// the first non-digit, gives 0 without digits and clamps at the int maximum. Heading bytes come
// through unchanged.
QString Describe(const Columns& columns) {
    QStringList parts;
    for (const ColumnDef& column : columns) {
        parts << QStringLiteral("[%1|%2]")
                     .arg(QString::fromStdString(column.heading))
                     .arg(column.width);
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

class ColumnTextTest : public QObject {
    Q_OBJECT

private slots:
    void parsesHeadingsAndWidths_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        // Headings keep the blanks that follow the previous semicolon, so " Closest Match" keeps
        // its one space and "  New Name" its two.
        QTest::newRow("result list keeps leading blanks")
            << "ROM Name,240; Closest Match,240;  New Name,240;"
            << "[ROM Name|240] [ Closest Match|240] [  New Name|240]";
        QTest::newRow("empty text") << ""
                                    << "";
        QTest::newRow("no final semicolon") << "A,10;B,20"
                                            << "[A|10] [B|20]";
        // A last heading with no comma is dropped entirely, not given a width of 0.
        QTest::newRow("heading without comma ends it") << "A,10;B"
                                                       << "[A|10]";
        QTest::newRow("no digits gives 0") << "A,x;"
                                           << "[A|0]";
        QTest::newRow("digits up to a non-digit") << "A,15px;"
                                                  << "[A|15]";
        // Blanks and a tab before the width are skipped, and a '+' sign is dropped: "+8" gives 8.
        QTest::newRow("leading blanks and sign") << "A, \t-7;B,+8;"
                                                 << "[A|-7] [B|8]";
        // A comma with nothing after it still makes an entry, with width 0.
        QTest::newRow("comma at the very end") << "A,"
                                               << "[A|0]";
        QTest::newRow("empty heading") << ",5;"
                                       << "[|5]";
        // After the width, everything up to the next semicolon is skipped, so the ",2" is ignored.
        QTest::newRow("width ends at semicolon, not comma") << "A,1,2;B,3;"
                                                            << "[A|1] [B|3]";
        // 99999999999 is above 2147483647, the largest int, and is clamped to that value.
        QTest::newRow("huge width is clamped") << "A,99999999999;"
                                               << "[A|2147483647]";
    }

    void parsesHeadingsAndWidths() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // toStdString gives UTF-8 bytes, so every row here feeds ParseColumnText plain ASCII.
        QCOMPARE(Describe(ParseColumnText(text.toStdString())), expected);
    }

    void keepsHeadingBytes() {
        // C3 A9 is UTF-8, while 0xFF can never appear in UTF-8; both have to come through
        // unchanged.
        const std::string text = "caf\xc3\xa9 \xff,12;";
        const Columns columns = ParseColumnText(text);
        QCOMPARE(columns.size(), std::size_t{1});
        QCOMPARE(columns[0].heading, std::string("caf\xc3\xa9 \xff"));
    }
};

// No widgets are involved, so no QApplication is created.
QTEST_APPLESS_MAIN(ColumnTextTest)
#include "column_text_test.moc"
