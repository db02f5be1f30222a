// SPDX-License-Identifier: MIT
// What the main window remembers between runs, under keys of its own in the settings, so that
// the window saves and restores without naming a key itself.
#pragma once

#include "layouts/layout.h"

#include <QByteArray>
#include <QString>

class CSortListCtrl;
class QWidget;

/// What the main window keeps in the settings between two runs: its size and place, the result
/// list's columns (widths, and which are shown), the folder each Browse picked last, and the
/// layout of the copies. The
/// widths the list reads at start from "ListCtrls/1003" come first; those the user gave since
/// are kept under a key of their own, as that key is only read.
namespace window_settings {

/// Which of the window's folder pickers.
enum class Browse { Source, Rom, Dest };

void RestoreGeometry(QWidget& window);
void SaveGeometry(const QWidget& window);

/// Gives the list's columns the widths and visibility kept, if any. Columns the list has gained
/// since keep the width and visibility they have.
void RestoreColumns(CSortListCtrl& list);
void SaveColumns(const CSortListCtrl& list);

/// Where the picker of `browse` opened last; empty when it never picked a folder.
QString LastFolder(Browse browse);
void SetLastFolder(Browse browse, const QString& folder);

/// Whether "Match by title" was checked when the window last closed.
bool MatchByTitle();
void SetMatchByTitle(bool checked);

/// The layout chosen when the window last closed; the plain folder the first time.
tallowick::Layout CopyLayout();
void SetCopyLayout(tallowick::Layout layout);

} // namespace window_settings
