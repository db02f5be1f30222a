// SPDX-License-Identifier: MIT
// The review kept between runs: Save List As, Open List, and the question on closing with
// decisions not saved. Reading and writing the file is list_file.h's; this holds the commands
// and what the user is asked and told.
#pragma once

#include "plan/list_file_reader.h"
#include "ui/session/folder_path.h"

#include <string>
#include <vector>

#include <QObject>

class FolderPickerSlot;
class QAction;
class JobRunner;
class ListEdits;
class QWidget;
class ResultListModel;
class Session;
struct WindowContext;

/// The list as a file: Save List As, Open List, and the question before the window closes on
/// decisions made by hand that were not saved.
class ListFileActions : public QObject {
    Q_OBJECT

public:
    explicit ListFileActions(const WindowContext& context);

    /// Saves the list (Ctrl+Shift+S).
    QAction& SaveListAction() const { return *m_saveListAction; }
    /// Opens a saved list (Ctrl+O).
    QAction& OpenListAction() const { return *m_openListAction; }

    /// Asks for a file and writes every row of the list to it, as TSV, CSV or JSON by the
    /// file's extension. True once the list is saved.
    bool SaveListAs();
    /// "Open List...": asks for a list that Save List As or tallowick-cli wrote, and shows its
    /// rows in place of those of the list, with their scores, candidates and what was decided by
    /// hand; they are then what "Go!" copies and the review works on. Asks for the folder of the
    /// files to rename when the file names none that exists. The list in hand, if it holds
    /// decisions not saved, is asked about first, as on closing.
    void OpenList();
    /// Before the window closes: when the list holds edits made by hand that were not saved,
    /// asks "Save the review?" (Save, the default, Discard or Cancel). True when the window may
    /// close: nothing to save, saved, or discarded.
    bool MayClose();

signals:
    /// The list now holds the rows of a file, made from the folders the session names.
    void listOpened();

private:
    /// Makes the rows of `list` the list's, from the files of `sourceFolder`.
    void ShowOpenedList(const tallowick::ListFile& list, FolderPath sourceFolder);
    /// The same for a collection's list whose every row is of a pair the session holds: each
    /// row takes its pair's folders, as in the collection's job.
    void ShowOpenedCollectionList(const tallowick::ListFile& list);
    /// Where Save List As proposes to save the list, and under which name.
    QString ProposedListPath() const;
    /// Tells the user of the rows of a list that could not be read, if any.
    void ReportRefusedRows(const QString& path,
                           const std::vector<tallowick::PlanProblem>& problems);

    QWidget& m_window;
    Session& m_session;
    const JobRunner& m_jobs;
    const ResultListModel& m_model;
    ListEdits& m_edits;
    const FolderPickerSlot& m_picker;
    const WindowContext& m_context; ///< what an opened list's rows replace
    QAction* m_saveListAction;      ///< a Qt child of the window
    QAction* m_openListAction;      ///< a Qt child of the window
};
