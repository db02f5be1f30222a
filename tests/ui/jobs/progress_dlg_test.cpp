// SPDX-License-Identifier: MIT
#include "ui/base/dialog_units.h"
#include "ui/jobs/progress_dlg.h"

#include <memory>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// Checks CProgressDlg, a modeless progress window with a bar, a status label, a detail label and a
// STOP button. Each test gets a new dialog parented to a throwaway QWidget, which cleanup
// destroys. Open shows the dialog, can set the bar's range, and resets the position and step.
// Restart resets the same values again. OnStepIt moves the position by the step and starts over
// past the end. Enter never closes the dialog, while Esc and STOP reject it and emit canceled.
class ProgressDlgTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QWidget> m_owner;
    CProgressDlg* m_progress = nullptr; ///< owned by m_owner

    QString LabelText(const char* name) const {
        // Finds a child label by object name and returns its text, so the tests depend on the
        // dialog's object names.
        return m_progress->findChild<QLabel*>(QLatin1String(name))->text();
    }

private slots:
    void init() {
        m_owner = std::make_unique<QWidget>();
        m_progress = new CProgressDlg(m_owner.get());
    }

    void cleanup() { m_owner.reset(); }

    void isLaidOutFromItsTemplate() {
        QCOMPARE(m_progress->windowTitle(), "Progress...");
        // The dialog is not modal, so the owner window stays usable while it is shown.
        QVERIFY(!m_progress->isModal());
        QCOMPARE(m_progress->parentWidget(), m_owner.get());
        const DialogUnits units(m_progress->font());
        QCOMPARE(m_progress->size(), units.ToPixels(198, 85));
        QCOMPARE(m_progress->findChild<QProgressBar*>()->geometry(), units.ToPixels(7, 68, 184, 9));
        QCOMPARE(m_progress->findChild<QLabel*>("statusText")->geometry(),
                 units.ToPixels(7, 29, 184, 8));
        QCOMPARE(m_progress->findChild<QLabel*>("detailText")->geometry(),
                 units.ToPixels(7, 45, 184, 19));
        auto* stop = m_progress->findChild<QPushButton*>("stopButton");
        QCOMPARE(stop->text(), "STOP");
        QCOMPARE(stop->geometry(), units.ToPixels(7, 7, 50, 14));
    }

    void openSetsRangeAndTexts_data() {
        QTest::addColumn<bool>("setRange");
        QTest::addColumn<int>("maximum");
        // With setRange false, the 1000 passed to Open is ignored and the bar keeps its default
        // maximum of 100.
        QTest::newRow("range kept") << false << 100;
        QTest::newRow("range set") << true << 1000;
    }

    void openSetsRangeAndTexts() {
        QFETCH(bool, setRange);
        QFETCH(int, maximum);
        m_progress->Open(setRange, 1000, QStringLiteral("Looking for names, hang on..."), {});
        QVERIFY(m_progress->isVisible());
        QCOMPARE(m_progress->Minimum(), 0);
        QCOMPARE(m_progress->Maximum(), maximum);
        QCOMPARE(m_progress->Position(), 0);
        // Open always resets the step to 1.
        QCOMPARE(m_progress->Step(), 1);
        QCOMPARE(LabelText("statusText"), "Looking for names, hang on...");
        // An empty detail argument leaves the detail label empty.
        QCOMPARE(LabelText("detailText"), QString());
        QVERIFY(m_progress->findChild<QPushButton*>("stopButton")->isVisible());
    }

    void stepsAndRestarts() {
        m_progress->Open(true, 3, QStringLiteral("Copying"), QStringLiteral("a.png"));
        m_progress->OnStepIt();
        m_progress->OnStepIt();
        QCOMPARE(m_progress->Position(), 2);
        // The step is raised to 5 only to show that Restart puts it back to 1.
        m_progress->SetStep(5);
        m_progress->Restart(false, 0, QStringLiteral("Again"), QStringLiteral("b.png"));
        QCOMPARE(m_progress->Position(), 0);
        QCOMPARE(m_progress->Step(), 1);
        // Restart with false keeps the maximum of 3 set by the earlier Open, not 0.
        QCOMPARE(m_progress->Maximum(), 3);
        QCOMPARE(LabelText("statusText"), "Again");
        QCOMPARE(LabelText("detailText"), "b.png");
    }

    void stepPastTheEndStartsOver() {
        m_progress->Open(true, 2, QStringLiteral("x"), {});
        m_progress->OnStepIt();
        m_progress->OnStepIt();
        QCOMPARE(m_progress->Position(), 2);
        // A step past the maximum of 2 goes back to 0 instead of staying at 2.
        m_progress->OnStepIt();
        QCOMPARE(m_progress->Position(), 0);
    }

    void enterDoesNothingEscapeAndStopCancel_data() {
        QTest::addColumn<bool>("byStopButton");
        QTest::newRow("Esc") << false;
        QTest::newRow("STOP") << true;
    }

    void enterDoesNothingEscapeAndStopCancel() {
        QFETCH(bool, byStopButton);
        m_progress->Open(false, 1000, QStringLiteral("Working"), {});
        // The test waits until the window is shown so that key events reach a visible window.
        QVERIFY(QTest::qWaitForWindowExposed(m_progress));
        QSignalSpy finished(m_progress, &QDialog::finished);
        QSignalSpy canceled(m_progress, &CProgressDlg::canceled);

        // Also with the focus on "STOP", where a button would take Enter for itself.
        auto* stop = m_progress->findChild<QPushButton*>("stopButton");
        // Return and Enter are sent to both the dialog and the STOP button; none of the four
        // presses may finish the dialog.
        for (QWidget* target : {static_cast<QWidget*>(m_progress), static_cast<QWidget*>(stop)}) {
            QTest::keyClick(target, Qt::Key_Return);
            QTest::keyClick(target, Qt::Key_Enter);
        }
        QCOMPARE(finished.size(), 0);
        QVERIFY(m_progress->isVisible());

        if (byStopButton) {
            QTest::mouseClick(stop, Qt::LeftButton);
        } else {
            QTest::keyClick(m_progress, Qt::Key_Escape);
        }
        QCOMPARE(finished.size(), 1);
        // Both ways of cancelling reject the dialog and emit canceled exactly once.
        QCOMPARE(m_progress->result(), int(QDialog::Rejected));
        QCOMPARE(canceled.size(), 1);
    }
};

QTEST_MAIN(ProgressDlgTest)
#include "progress_dlg_test.moc"
