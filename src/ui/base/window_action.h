// SPDX-License-Identifier: MIT
// One way for every part of the main window to make a command of its own that the window offers:
// an action of the window, so that its keys work wherever the focus is in it.
#pragma once

#include <QAction>
#include <QKeySequence>
#include <QString>
#include <QWidget>

/// A new action of `window`, named `text`, reached with `keys` anywhere in the window; a Qt
/// child of the window.
inline QAction* AddWindowAction(QWidget& window, const QString& text,
                                const QKeySequence& keys = {}) {
    auto* action = new QAction(text, &window);
    action->setShortcut(keys);
    window.addAction(action);
    return action;
}
