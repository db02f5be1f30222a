// SPDX-License-Identifier: MIT
#include "modal_answerer.h"
#include "ui/base/dialog_units.h"
#include "ui/dialogs/new_filename_dlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Checks CNewFilenameDlg, a modal dialog that edits a file name held as bytes in its public
// m_strName. Each test sets m_strName, and sometimes calls SetRow, before exec(). A ModalAnswerer
// then runs a callback once the modal window is up and plays the user by typing and pressing keys
// or buttons. After exec() returns, the test compares the result code and m_strName. Geometry is
// given in dialog units and converted to pixels through the dialog's font, so the layout checks
// hold at any font size.
class NewFilenameDlgTest : public QObject {
    Q_OBJECT

private slots:
    void isLaidOutFromItsTemplate() {
        CNewFilenameDlg dialog;
        QCOMPARE(dialog.windowTitle(), "New Filename");
        const DialogUnits units(dialog.font());
        // 264 by 29 dialog units become pixels through the font's average character size, so this
        // matches only if the dialog sized itself the same way.
        QCOMPARE(dialog.size(), units.ToPixels(264, 29));
        QCOMPARE(dialog.NameEdit().geometry(), units.ToPixels(7, 7, 250, 15));
        // This button is looked up by its object name, which the dialog has to keep.
        auto* ok = dialog.findChild<QPushButton*>("okButton");
        QCOMPARE(ok->geometry(), units.ToPixels(57, 7, 50, 14));
        QVERIFY(ok->isDefault());
        // It is hidden yet still the default button; the cases below show Enter in the field
        // ending the dialog as Accepted.
        QVERIFY(ok->isHidden());
        // A new dialog starts with no name, so a caller that never sets m_strName gets an empty
        // field.
        QVERIFY(dialog.m_strName.isEmpty());
    }

    // Each case: the name given, what the user types over it (nothing: leaves it), the key that
    // ends the run, and the name that comes back.
    void endsWithTheNameTheUserMeant_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("typed");
        // The key and the result are stored as int so that they can be cast back to Qt::Key and
        // compared with the int that exec() returns.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("expected");

        // The lone byte 0xE9 is not valid UTF-8, so showing this name in the field cannot give
        // back the same bytes when the text is encoded again.
        const QByteArray latin1Name("Caf\xe9 (Europe).png");
        QTest::newRow("Enter takes the typed name")
            << QByteArray("Game (USA).png") << "Game (Europe).png" << int(Qt::Key_Return)
            << int(QDialog::Accepted) << QByteArray("Game (Europe).png");
        QTest::newRow("keypad Enter too") << QByteArray("a.png") << "b.png" << int(Qt::Key_Enter)
                                          << int(QDialog::Accepted) << QByteArray("b.png");
        QTest::newRow("Esc keeps the name")
            << QByteArray("Game (USA).png") << "other.png" << int(Qt::Key_Escape)
            << int(QDialog::Rejected) << QByteArray("Game (USA).png");
        // Clearing the field gives an empty QByteArray, not the old name, so an empty result does
        // not mean the dialog was cancelled.
        QTest::newRow("an empty name is taken as typed")
            << QByteArray("a.png") << "" << int(Qt::Key_Return) << int(QDialog::Accepted)
            << QByteArray();
        // A null QString tells the callback to leave the field alone. The dialog must then return
        // the original bytes rather than re-encoding the lossy text it showed.
        QTest::newRow("untouched bytes that are not UTF-8 survive Enter")
            << latin1Name << QString() << int(Qt::Key_Return) << int(QDialog::Accepted)
            << latin1Name;
        // Once the user types, the text is encoded as UTF-8, so the é becomes the two bytes C3 A9.
        QTest::newRow("UTF-8 typed over them")
            << latin1Name << QString::fromUtf8("Caf\xc3\xa9.png") << int(Qt::Key_Return)
            << int(QDialog::Accepted) << QByteArray("Caf\xc3\xa9.png");
    }

    void endsWithTheNameTheUserMeant() {
        QFETCH(QByteArray, name);
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(int, result);
        QFETCH(QByteArray, expected);

        CNewFilenameDlg dialog;
        // This is set before exec(), because the dialog fills the field from m_strName when it is
        // shown.
        dialog.m_strName = name;
        QString shown;
        const ModalAnswerer user([&](QWidget* window) {
            auto* edit = window->findChild<QLineEdit*>("nameEdit");
            shown = edit->text();
            // isNull and not isEmpty: an empty string "" still clears the field, while QString()
            // leaves the shown text untouched.
            if (!typed.isNull()) {
                edit->setText(typed);
            }
            // The key goes to the line edit itself, so the edit, and not only the dialog, has to
            // let Enter and Esc through.
            QTest::keyClick(edit, Qt::Key(key));
        });
        QCOMPARE(dialog.exec(), result);
        // The callback has to have run exactly once; zero would mean no modal window ever came up.
        QCOMPARE(user.Answered(), 1);
        // The field shows the bytes decoded as UTF-8, which for latin1Name is a lossy text.
        QCOMPARE(shown, QString::fromUtf8(name));
        QCOMPARE(dialog.m_strName, expected);
    }

    // Told of a row, the dialog grows below the field, which stays where it was.
    void namesTheRowBelowTheField() {
        CNewFilenameDlg dialog;
        // The row is 2 of 5 and marked as copied, with no check for names already taken.
        dialog.SetRow("Game (USA).sms", 2, 5, true, {});
        const DialogUnits units(dialog.font());
        // Adding a row must not move the name field; the extra controls go below it.
        QCOMPARE(dialog.NameEdit().geometry(), units.ToPixels(7, 7, 250, 15));
        QCOMPARE(dialog.findChild<QLabel*>("rowText")->text(), "2 of 5: for Game (USA).sms");
        // Skip the rest is offered while rows remain after this one.
        QVERIFY(!dialog.findChild<QPushButton*>("skipTheRestButton")->isHidden());

        dialog.SetRow("Last (USA).sms", 5, 5, true, {});
        QCOMPARE(dialog.findChild<QLabel*>("rowText")->text(), "5 of 5: for Last (USA).sms");
        // On row 5 of 5 nothing is left to skip, so the button is hidden again.
        QVERIFY(dialog.findChild<QPushButton*>("skipTheRestButton")->isHidden());

        // A long name is cut short in its middle; the count stays, and the tooltip has it all.
        const QByteArray longName = QByteArray(200, 'x') + ".sms";
        dialog.SetRow(longName, 3, 5, true, {});
        const QLabel* row = dialog.findChild<QLabel*>("rowText");
        QVERIFY(row->text().startsWith("3 of 5: for xxx"));
        QVERIFY(row->text().endsWith("xx.sms"));
        // The cut text has to fit the label's width in the label's own font.
        QVERIFY(row->fontMetrics().horizontalAdvance(row->text()) <= row->width());
        // The tooltip keeps the full name, so nothing is lost by cutting the shown text.
        QCOMPARE(row->toolTip(), "3 of 5: for " + QString::fromUtf8(longName));
    }

    // Editing a row: the name without its extension is selected, so that typing replaces it
    // and keeps the extension; OK and Cancel are buttons too. The bare dialog selects all.
    void aRowsNameIsEditedWithItsExtensionKept_data() {
        QTest::addColumn<bool>("row");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("expected");
        // With "Game (USA)" selected, typing "Other" replaces only the stem and leaves ".png".
        QTest::newRow("a row, OK") << true << "shownOkButton" << QByteArray("Other.png");
        QTest::newRow("a row, Cancel") << true << "cancelButton" << QByteArray("Game (USA).png");
        // No button: the bare dialog is ended with Enter. Its field is fully selected, so the
        // extension is typed over too.
        QTest::newRow("the bare dialog") << false << QString() << QByteArray("Other");
    }

    void aRowsNameIsEditedWithItsExtensionKept() {
        QFETCH(bool, row);
        QFETCH(QString, button);
        QFETCH(QByteArray, expected);
        CNewFilenameDlg dialog;
        if (row) {
            dialog.SetRow("Game (USA).sms", 1, 1, true, {});
        }
        // The name is set after SetRow and has the extension .png rather than the row's .sms; the
        // kept extension comes from m_strName.
        dialog.m_strName = "Game (USA).png";
        const ModalAnswerer user([&](QWidget*) {
            // keyClicks relies on the selection the dialog made when it was shown; nothing is
            // selected here.
            QTest::keyClicks(&dialog.NameEdit(), "Other");
            if (button.isEmpty()) {
                QTest::keyClick(&dialog.NameEdit(), Qt::Key_Return);
            } else {
                QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
            }
        });
        dialog.exec();
        QCOMPARE(dialog.m_strName, expected);
    }

    void warnsOfANameThatCannotBeUsedAsItIsTyped_data() {
        QTest::addColumn<bool>("copied");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("warning");
        // A good name gives a null tooltip, so QCOMPARE against QString() needs the warning to be
        // truly absent.
        QTest::newRow("a good name") << true << "Game (USA).png" << QString();
        QTest::newRow("empty") << true << ""
                               << "Cannot be a file name: the name is empty.";
        QTest::newRow("a folder") << true << ".."
                                  << "Cannot be a file name: \"..\" names a folder, not a file.";
        QTest::newRow("a slash") << true << "a/b.png"
                                 << "Cannot be a file name: the name holds a '/', which would "
                                    "lead into another folder.";
        // The predicate given to SetRow reports only "Taken.png" as already in use.
        QTest::newRow("taken") << true << "Taken.png"
                               << "Another row copies to this name too.";
        // With copied false, the no-match warning wins over the taken warning, even for a name the
        // predicate flags.
        QTest::newRow("a row without a match")
            << false << "Taken.png"
            << "The row has no match: \"Go!\" copies nothing for it.";
    }

    void warnsOfANameThatCannotBeUsedAsItIsTyped() {
        QFETCH(bool, copied);
        QFETCH(QString, typed);
        QFETCH(QString, warning);
        CNewFilenameDlg dialog;
        dialog.SetRow("Game (USA).sms", 1, 1, copied,
                      [](const QByteArray& name) { return name == "Taken.png"; });
        dialog.m_strName = "Game (USA).png";
        QString shown;
        const ModalAnswerer user([&](QWidget* window) {
            auto* edit = window->findChild<QLineEdit*>("nameEdit");
            // setText without any key press has to be enough to update the warning, so the check
            // runs on every text change.
            edit->setText(typed);
            const QLabel* line = window->findChild<QLabel*>("nameWarning");
            shown = line->toolTip(); // whole; the line itself is cut to its room
            QVERIFY(line->fontMetrics().horizontalAdvance(line->text()) <= line->width());
            // Esc ends the dialog without keeping the text; only the warning matters here.
            QTest::keyClick(edit, Qt::Key_Escape);
        });
        dialog.exec();
        QCOMPARE(shown, warning);
    }

    void skipTheRestKeepsTheName() {
        CNewFilenameDlg dialog;
        dialog.SetRow("Game (USA).sms", 1, 2, true, {});
        dialog.m_strName = "Game (USA).png";
        const ModalAnswerer user([&](QWidget* window) {
            window->findChild<QLineEdit*>("nameEdit")->setText("Other.png");
            // click() fires the button directly, without needing a mouse position.
            window->findChild<QPushButton*>("skipTheRestButton")->click();
        });
        // kSkipTheRest is a result code of its own, beside Accepted and Rejected.
        QCOMPARE(dialog.exec(), CNewFilenameDlg::kSkipTheRest);
        // Skipping throws the typed text away, as Esc does.
        QCOMPARE(dialog.m_strName, "Game (USA).png");
    }
};

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(NewFilenameDlgTest)
#include "new_filename_dlg_test.moc"
