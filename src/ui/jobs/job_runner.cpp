// SPDX-License-Identifier: MIT
// The main window's runner of long jobs; see job_runner.h.
#include "ui/jobs/job_runner.h"

#include "ui/base/message_box.h"
#include "ui/jobs/progress_dlg.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <new>
#include <optional>

#include <QMessageBox>
#include <QWidget>

namespace {

// The time a job runs under its progress window: the commands that start jobs are off, and
// come back on when it ends however it ends, with the focus where the user left it.
class JobScope {
public:
    JobScope(JobRunner& runner, QWidget& owner, QPointer<CProgressDlg>& running,
             CProgressDlg& progress)
        : m_runner(runner), m_owner(owner), m_running(running), m_progress(progress),
          m_focused(owner.focusWidget()) {
        m_running = &progress;
        // Turning the focused button off moves the focus on; it comes back afterwards, so that
        // the keyboard goes on from the button the user pressed.
        emit m_runner.runningChanged(true);
    }
    ~JobScope() {
        m_running = nullptr;
        emit m_runner.runningChanged(false);
        m_progress.hide();
        m_owner.activateWindow(); // the progress window took it when it came to the front
        if (m_focused) {
            m_focused->setFocus();
        }
    }
    JobScope(const JobScope&) = delete;
    JobScope& operator=(const JobScope&) = delete;

private:
    JobRunner& m_runner;
    QWidget& m_owner;
    QPointer<CProgressDlg>& m_running;
    CProgressDlg& m_progress;
    QPointer<QWidget> m_focused;
};

} // namespace

JobRunner::JobRunner(QWidget& owner) : QObject(&owner), m_owner(owner) {}

void JobRunner::ShowStatus(const QString& status) {
    // The progress window belongs to the user-interface thread: the text is set there.
    QMetaObject::invokeMethod(
        this,
        [this, status] {
            if (m_progress) {
                m_progress->SetTexts(status, m_progress->Detail());
            }
        },
        Qt::QueuedConnection);
}

bool JobRunner::Run(std::size_t itemCount, const QString& status, const QString& failure,
                    const std::function<void(JobState&)>& work) {
    std::optional<QString> error;
    {
        CProgressDlg progress(&m_owner);
        progress.Open(true, static_cast<int>(std::min<std::size_t>(itemCount, INT_MAX)), status,
                      {});
        const JobScope scope(*this, m_owner, m_progress, progress);
        try {
            RunWithProgress(progress, work);
        } catch (const std::bad_alloc&) {
            error = tr("there is not enough memory.");
        } catch (const std::exception& exception) {
            error = QString::fromLocal8Bit(exception.what());
        }
    }
    if (error) {
        ShowMessage(m_owner, QMessageBox::Critical, QStringLiteral("jobFailure"),
                    failure.arg(*error));
        return false;
    }
    return true;
}

void JobRunner::Stop() {
    if (m_progress) {
        m_progress->reject();
    }
}

void JobRunner::ReportDone(JobState& state, std::size_t done) const {
    state.done = done;
    if (m_workObserver) {
        m_workObserver(done);
    }
}

void JobRunner::SetWorkObserver(std::function<void(std::size_t)> observer) {
    m_workObserver = std::move(observer);
}
