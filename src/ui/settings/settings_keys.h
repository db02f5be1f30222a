// SPDX-License-Identifier: MIT
// Every key under which the desktop program keeps something in its settings between runs, in
// one place: no other file spells a key, so that two parts cannot keep two things under one
// key, nor one thing under two. The typed reads and writes are stored_settings.h's.
#pragma once

#include <QLatin1StringView>
#include <QString>

/// The main window's size and place (QWidget::saveGeometry()).
inline constexpr QLatin1StringView kGeometryKey("Window/Geometry");
/// The result list's header as the user left it: widths, hidden columns, order.
inline constexpr QLatin1StringView kColumnsKey("Window/Columns");
/// How many columns the list had when kColumnsKey was written.
inline constexpr QLatin1StringView kColumnCountKey("Window/ColumnCount");
/// The layout of the copies last chosen, by its command-line name ("retroarch").
inline constexpr QLatin1StringView kCopyLayoutKey("Copies/Layout");
/// The folder each Browse button picked last, as a person reads it.
inline constexpr QLatin1StringView kSourceFolderKey("Folders/Source");
inline constexpr QLatin1StringView kRomFolderKey("Folders/Rom");
inline constexpr QLatin1StringView kDestFolderKey("Folders/Destination");
/// Whether "Match by title" was checked when the window last closed.
inline constexpr QLatin1StringView kMatchByTitleKey("Settings/MatchByTitle");
/// The score below which proposed matches are doubtful.
inline constexpr QLatin1StringView kDoubtfulBelowKey("Settings/DoubtfulBelow");
/// The folder of the list last saved or opened.
inline constexpr QLatin1StringView kListFolderKey("Settings/ListFolder");

/// The column widths of the list control `controlId` ("ListCtrls/1003"): a count, then each
/// width as a little-endian 32-bit number. Only read: a profile may hold them.
inline QString ColumnWidthsKey(int controlId) {
    return QStringLiteral("ListCtrls/%1").arg(controlId);
}
