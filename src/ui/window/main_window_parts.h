// SPDX-License-Identifier: MIT
// What the main window is made of, in one place for those who drive it from outside (the
// tests): each part is named after its type, so that no accessor of the window reads like a
// member of another class (the window's "Counts" beside the model's counts) and each is easy to
// find.
#pragma once

class CollectionController;
class CopyController;
class CountsLine;
class CSortListCtrl;
class FindLine;
class FolderLines;
class JobRunner;
class LayoutControls;
class ListEdits;
class ListFileActions;
class PreviewController;
class QCheckBox;
class ResultListActions;
class ReviewAutosave;
class RowDecisions;
class Session;

/// The main window's controls and parts, all of them the window's and as long-lived.
struct MainWindowParts {
    // Controls.
    CSortListCtrl& resultListCtrl;
    QCheckBox& ignoreBracketsCheck; ///< "Ignore everything in () and []'s"
    QCheckBox& matchByTitleCheck;
    CountsLine& countsLine;
    FindLine& findLine;       ///< in the counts line's place while open
    FolderLines& folderLines; ///< under the list
    LayoutControls& layoutControls;
    // What the controls work on, and the parts that do the work.
    const Session& session;
    JobRunner& jobRunner;
    ListEdits& listEdits;
    RowDecisions& rowDecisions;
    ResultListActions& resultListActions;
    ListFileActions& listFileActions;
    CopyController& copyController;
    PreviewController& previewController;
    CollectionController& collectionController;
    ReviewAutosave& reviewAutosave;
};
