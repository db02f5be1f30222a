// SPDX-License-Identifier: MIT
// The main window's one runner of long jobs: a job at a time, the commands that would clash with
// it off meanwhile, and a failure told to the user. Built on RunWithProgress.
#pragma once

#include "ui/jobs/background_job.h"

#include <cstddef>
#include <functional>

#include <QObject>
#include <QPointer>
#include <QString>

class CProgressDlg;
class QWidget;

/// Runs the main window's long jobs, a lookup or a copy, one at a time off the user-interface
/// thread, under a progress window. While one runs, the commands that would start another or
/// change the rows under it are off: runningChanged tells them.
class JobRunner : public QObject {
    Q_OBJECT

public:
    /// `owner` is the window the progress window and the messages belong to.
    explicit JobRunner(QWidget& owner);

    /// Runs `work` under a progress window that shows `status` and counts up to `itemCount`. An
    /// error that ends `work` is told to the user in `failure`, with "%1" standing for what went
    /// wrong; then the result is false. The focus goes back where the user left it.
    bool Run(std::size_t itemCount, const QString& status, const QString& failure,
             const std::function<void(JobState&)>& work);
    /// True while a job runs.
    bool IsRunning() const { return !m_progress.isNull(); }
    /// Asks the running job to stop, as its progress window's "STOP" does.
    void Stop();

    /// Records `done` for the progress window and tells the work observer; on the job's thread.
    void ReportDone(JobState& state, std::size_t done) const;
    /// Shows `status` in the running job's progress window in place of what it said, from the
    /// job's thread: for a job that has to wait (for another run into the same folder).
    void ShowStatus(const QString& status);
    /// Called on the job's thread each time it has finished an item, with the number done so
    /// far; lets tests act at a known point of the work.
    void SetWorkObserver(std::function<void(std::size_t done)> observer);

signals:
    void runningChanged(bool running);

private:
    QWidget& m_owner;
    QPointer<CProgressDlg> m_progress; ///< the running job's window; null when idle
    std::function<void(std::size_t)> m_workObserver;
};
