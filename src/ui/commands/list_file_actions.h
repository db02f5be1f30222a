// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class CSortListCtrl;
class FolderPicker;
class JobRunner;
class ListEdits;
class QWidget;
class Session;

/// The list as a file: Save List As, and the question before the window closes on decisions
/// made by hand that were not saved.
class ListFileActions : public QObject {
    Q_OBJECT

public:
    ListFileActions(QWidget& window, const Session& session, const JobRunner& jobs,
                    CSortListCtrl& list, ListEdits& edits);

    void SetFolderPicker(FolderPicker& picker) { m_picker = &picker; }

    /// Asks for a file and writes every row of the list to it, as TSV, CSV or JSON by the
    /// file's extension. True once the list is saved.
    bool SaveListAs();
    /// Before the window closes: when the list holds edits made by hand that were not saved,
    /// asks "Save the review?" (Save, the default, Discard or Cancel). True when the window may
    /// close: nothing to save, saved, or discarded.
    bool MayClose();

private:
    QWidget& m_window;
    const Session& m_session;
    const JobRunner& m_jobs;
    CSortListCtrl& m_list;
    ListEdits& m_edits;
    FolderPicker* m_picker = nullptr; ///< the window's; not owned
};
