// SPDX-License-Identifier: MIT
#pragma once

#include "rows/result_row.h"
#include "ui/list/rows_shown.h"

#include <vector>

#include <QObject>

class CSortListCtrl;
class FolderPicker;
class JobRunner;
class QWidget;
class Session;

/// What the main window writes: the copies of "Go!" and "Rename" under the progress window,
/// with the warning before "Go!" and the summary after.
class CopyController : public QObject {
    Q_OBJECT

public:
    CopyController(QWidget& window, Session& session, JobRunner& jobs, CSortListCtrl& list);

    void SetFolderPicker(FolderPicker& picker) { m_picker = &picker; }

    /// "Go!": copies every row the list holds, as it shows them, once the user agrees to copy
    /// rows that share a New Name or have one that cannot be a file name.
    void CopyAllRows();
    /// "Rename": copies the files of the selected rows at once, the way "Go!" copies every row.
    void RenameSelectedRows();

signals:
    /// The user asked to see the rows the warning before "Go!" was about.
    void showRowsAsked(RowsShown rows);

private:
    /// Before "Go!" copies: when rows share a New Name or have one that cannot be a file name,
    /// says so and lets the user copy anyway (true) or see those rows instead (false).
    bool ConfirmNewNames();
    /// Copies the rows' files under the progress window, then tells the user what was done.
    void CopyRowsAndReport(const std::vector<tallowick::ResultRow>& rows);

    QWidget& m_window;
    Session& m_session;
    JobRunner& m_jobs;
    CSortListCtrl& m_list;
    FolderPicker* m_picker = nullptr; ///< the window's; not owned
};
