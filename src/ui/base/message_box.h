// SPDX-License-Identifier: MIT
// The messages the main window's parts show over it, made one way: titled as the window, named
// so that a test can find and answer them, with an OK button. Questions with buttons of their
// own make their boxes themselves.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QWidget;

/// Shows `text` over `window` and waits until the user closes it. `name` is the box's object
/// name; `informative` stands under the text, and `details` behind "Show Details...", when
/// they are not empty.
void ShowMessage(QWidget& window, QMessageBox::Icon icon, const QString& name, const QString& text,
                 const QString& informative = {}, const QString& details = {});

/// The same with `lines` under the text: the first ten of them, then how many more there are,
/// which the details hold together with the others.
void ShowMessageWithLines(QWidget& window, QMessageBox::Icon icon, const QString& name,
                          const QString& text, const QStringList& lines);
