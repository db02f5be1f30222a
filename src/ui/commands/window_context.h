// SPDX-License-Identifier: MIT
// What the main window's parts share, handed to each in one piece: a part takes what it needs
// from it, so that a new shared thing is one member here, not one more argument of every
// constructor, and no part is finished after its construction with setters.
#pragma once

class FolderPickerSlot;
class JobRunner;
class ListEdits;
class QWidget;
class ResultListModel;
class RowSelection;
class Session;

/// The main window's shared state, made once by the window and kept as long as the window
/// lives: a part may keep a reference to it.
struct WindowContext {
    /// What the parts' dialogs and messages open over, and where their actions are added.
    QWidget& window;
    Session& session;
    JobRunner& jobs;
    /// The list's rows, all of them, and its view's selection.
    ResultListModel& model;
    RowSelection& selection;
    /// Every change of the rows that can be undone goes through these.
    ListEdits& edits;
    /// Asked each time a part picks a folder or a file.
    const FolderPickerSlot& picker;
};
