// SPDX-License-Identifier: MIT
// What the desktop program keeps between runs, read and written as the values they are: the
// rest of the program asks for a layout or a folder here and never handles a key or QSettings.
#pragma once

#include "layouts/layout.h"

#include <optional>

#include <QByteArray>
#include <QString>

/// The settings kept between two runs (the keys are settings_keys.h's). A value never stored
/// reads as the program's first run has it.
namespace stored_settings {

/// Which of the main window's folder pickers.
enum class Browse { Source, Rom, Dest };

/// The main window's size and place; empty when never stored.
QByteArray WindowGeometry();
void StoreWindowGeometry(const QByteArray& geometry);

/// The result list's header state, and how many columns the list had when it was stored.
struct KeptColumns {
    QByteArray state;
    int count = 0;
};
/// Nothing when no columns were stored.
std::optional<KeptColumns> ListColumns();
void StoreListColumns(const QByteArray& state, int count);

/// The column widths stored for the list control `controlId` by a profile; empty when none.
QByteArray StoredColumnWidths(int controlId);

/// Where the picker of `browse` picked last, as a person reads the path; empty when never.
QString LastFolder(Browse browse);
void StoreLastFolder(Browse browse, const QString& folder);

/// Whether "Match by title" was checked when the window last closed.
bool StoredMatchByTitle();
void StoreMatchByTitle(bool checked);

/// The layout of the copies last chosen; the plain folder the first time.
tallowick::Layout StoredLayout();
void StoreLayout(tallowick::Layout layout);

/// The score below which proposed matches are doubtful; the core's default the first time.
double StoredDoubtfulBelow();
void StoreDoubtfulBelow(double score);

/// The folder of the list last saved or opened; empty when none was.
QString ListFolder();
/// Keeps the folder of the list at `listPath`.
void StoreListFolder(const QString& listPath);

} // namespace stored_settings
