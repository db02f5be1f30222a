// SPDX-License-Identifier: MIT
#include "ui/jobs/background_job.h"
#include "ui/jobs/progress_dlg.h"

#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace std::chrono_literals;

// Checks RunWithProgress, which runs a work function on another thread while the calling thread
// keeps handling events. The work reports to a CProgressDlg through a JobState it fills in (total,
// done, and cancelRequested, which it reads). init gives every test a new, open dialog owned by a
// plain QWidget, and cleanup destroys that owner and the dialog with it. The tests cover where the
// work runs, the bar following it, cancelling with Esc, and an exception passing out.
class BackgroundJobTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QWidget> m_owner;
    CProgressDlg* m_progress = nullptr; ///< owned by m_owner

private slots:
    void init() {
        m_owner = std::make_unique<QWidget>();
        m_progress = new CProgressDlg(m_owner.get());
        // The range is set to 50, matching the 50 items the first test reports.
        m_progress->Open(true, 50, QStringLiteral("Working"), {});
    }

    void cleanup() { m_owner.reset(); }

    void workRunsOffTheEventThreadWhileEventsAreHandled() {
        // The old string-based connect is needed because the bar is found only as a QObject.
        QSignalSpy positions(m_progress->findChild<QObject*>("progressBar"),
                             SIGNAL(valueChanged(int)));
        int ticksDuringWork = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticksDuringWork; });
        // The ticks are counted only if the event loop runs while RunWithProgress waits for the
        // work.
        ticker.start(5);

        Qt::HANDLE workerThread = nullptr;
        RunWithProgress(*m_progress, [&](JobState& state) {
            workerThread = QThread::currentThreadId();
            state.total = 50;
            for (std::size_t item = 1; item <= 50; ++item) {
                // 50 items at 4 ms take about 200 ms, room for around 40 ticks at 5 ms; more than
                // 5 is asked.
                std::this_thread::sleep_for(4ms);
                state.done = item;
            }
        });

        QVERIFY(workerThread != QThread::currentThreadId());
        QVERIFY2(ticksDuringWork > 5, "the event loop stood still during the work");
        QVERIFY2(positions.size() > 2, "the bar did not follow the work");
        QCOMPARE(m_progress->Position(), 50);
        // The detail reads "done of total" from the last JobState values.
        QCOMPARE(m_progress->Detail(), "50 of 50");
        // The status given to Open is kept through the whole run.
        QCOMPARE(m_progress->Status(), "Working");
    }

    void escapeOnTheProgressWindowAsksTheWorkToStop() {
        // The timer fires inside the event loop that RunWithProgress keeps running, 20 ms after
        // the work starts.
        QTimer::singleShot(20, m_progress, [this] { QTest::keyClick(m_progress, Qt::Key_Escape); });
        std::size_t itemsDone = 0;
        RunWithProgress(*m_progress, [&](JobState& state) {
            // The cap of a million 1 ms items would take over 16 minutes, so ending under it shows
            // that the cancel reached the work.
            while (!state.cancelRequested && itemsDone < 1'000'000) {
                std::this_thread::sleep_for(1ms);
                state.done = ++itemsDone;
            }
        });
        QVERIFY(itemsDone < 1'000'000);
        // After a cancel, the dialog is closed.
        QVERIFY(!m_progress->isVisible());
    }

    void anExceptionOfTheWorkReachesTheCaller() {
        // The exception thrown on the worker thread has to come out of RunWithProgress on the
        // caller's thread.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 RunWithProgress(*m_progress, [](JobState& /*state*/) {
                                     throw std::runtime_error("out of luck");
                                 }));
    }
};

QTEST_MAIN(BackgroundJobTest)
#include "background_job_test.moc"
