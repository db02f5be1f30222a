// SPDX-License-Identifier: MIT
// Builds the real application object, so it has its own main().
#include "ui/app/tallowick_app.h"

#include <QDialog>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

namespace {

/// The main window, once it is shown.
QDialog* MainWindow() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

/// Once the main dialog runs, presses `keys` on it in turn and records whether it was still
/// open after each.
void PressOnMainDialog(const QList<Qt::Key>& keys, QList<bool>* stillOpen) {
    QTimer::singleShot(0, [keys, stillOpen] {
        QDialog* dialog = MainWindow();
        QVERIFY(dialog);
        for (const Qt::Key key : keys) {
            if (key == Qt::Key_Return) {
                dialog->findChild<QPushButton*>("goButton")->setEnabled(true);
            }
            QTest::keyClick(dialog, key);
            stillOpen->append(dialog->isVisible());
        }
    });
}

} // namespace

class TallowickAppTest : public QObject {
    Q_OBJECT

private slots:
    void namesItselfAfterTheExecutable() {
        QCOMPARE(QCoreApplication::organizationName(), "Local AppWizard-Generated Applications");
        QCOMPARE(QCoreApplication::applicationName(), "tallowick_app_test");
        QVERIFY(!QApplication::windowIcon().isNull());
    }

    // Not a modal dialog, which desktops keep out of their task bars: a window of its own.
    void runsAsATopLevelWindowOfItsOwn() {
        bool modal = true;
        Qt::WindowType type = Qt::Dialog;
        QTimer::singleShot(0, [&] {
            QDialog* dialog = MainWindow();
            QVERIFY(dialog);
            modal = dialog->isModal() || QApplication::activeModalWidget() != nullptr;
            type = dialog->windowType();
            dialog->reject();
        });
        QCOMPARE(static_cast<CTallowickApp*>(qApp)->InitInstance(), 0);
        QVERIFY(!modal);
        QCOMPARE(type, Qt::Window);
    }

    // Asked for help or its version, or given an option it does not know, the program answers
    // where there is no display at all.
    void answersWithoutADisplay_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("answer");

        QTest::newRow("help") << "--help" << 0 << " [options] [SOURCE_DIR [ROM_DIR [DEST_DIR]]]\n";
        QTest::newRow("version") << "--version" << 0 << "tallowick " TALLOWICK_VERSION "\n";
        QTest::newRow("unknown option") << "--bogus" << 2 << "Unknown option 'bogus'";
    }

    void answersWithoutADisplay() {
        QFETCH(QString, option);
        QFETCH(int, exitCode);
        QFETCH(QString, answer);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            environment.remove(QString::fromLatin1(name));
        }
        QProcess program;
        program.setProcessEnvironment(environment);

        program.start(QStringLiteral(TALLOWICK_PROGRAM), {option});

        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), exitCode);
        const QString output = QString::fromLocal8Bit(program.readAllStandardOutput() +
                                                      program.readAllStandardError());
        QVERIFY2(output.contains(answer), qPrintable(output));
    }

    void runsTheDialogUntilEscape() {
        QList<bool> stillOpen;
        PressOnMainDialog({Qt::Key_Return, Qt::Key_Escape}, &stillOpen);
        QCOMPARE(static_cast<CTallowickApp*>(qApp)->InitInstance(), 0);
        QCOMPARE(stillOpen, (QList<bool>{true, false}));
    }
};

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true); // the dialog reads settings: never the user's own
    CTallowickApp app(argc, argv);
    TallowickAppTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tallowick_app_test.moc"
