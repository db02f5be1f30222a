// SPDX-License-Identifier: MIT
// A message of many lines shows the first ten and tells how many more the details hold; a
// shorter one shows them all and has no details.
#include "modal_answerer.h"
#include "ui/base/message_box.h"

#include <QMessageBox>
#include <QTest>
#include <QWidget>

namespace {

QStringList Lines(int count) {
    QStringList lines;
    for (int line = 1; line <= count; ++line) {
        lines << QStringLiteral("line %1").arg(line);
    }
    return lines;
}

/// What the box shown for `lines` said: its title, name, text, informative text and details.
struct Shown {
    QString title;
    QString name;
    QString text;
    QString informative;
    QString details;
};

Shown ShownFor(const QStringList& lines) {
    QWidget window;
    window.setWindowTitle(QStringLiteral("Tallowick"));
    Shown shown;
    const ModalAnswerer user([&](QWidget* opened) {
        auto* box = qobject_cast<QMessageBox*>(opened);
        shown = {box->windowTitle(), box->objectName(), box->text(), box->informativeText(),
                 box->detailedText()};
        box->accept();
    });
    ShowMessageWithLines(window, QMessageBox::Warning, QStringLiteral("someProblems"),
                         QStringLiteral("Some files could not be read."), lines);
    return shown;
}

} // namespace

class MessageBoxTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheFirstTenLinesAndCountsTheRest_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("informative");
        QTest::addColumn<QString>("details");
        const QString ten = Lines(10).join('\n');
        QTest::newRow("one line") << 1 << "line 1"
                                  << "";
        QTest::newRow("ten lines") << 10 << ten << "";
        QTest::newRow("eleven lines")
            << 11 << ten + "\n… and 1 more (see the details)." << Lines(11).join('\n');
        QTest::newRow("1,234 lines")
            << 1234 << ten + "\n… and 1,224 more (see the details)." << Lines(1234).join('\n');
    }

    void showsTheFirstTenLinesAndCountsTheRest() {
        QFETCH(int, lines);
        QFETCH(QString, informative);
        QFETCH(QString, details);

        const Shown shown = ShownFor(Lines(lines));

        QCOMPARE(shown.title, "Tallowick");
        QCOMPARE(shown.name, "someProblems");
        QCOMPARE(shown.text, "Some files could not be read.");
        QCOMPARE(shown.informative, informative);
        QCOMPARE(shown.details, details);
    }
};

QTEST_MAIN(MessageBoxTest)
#include "message_box_test.moc"
