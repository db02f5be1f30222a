// SPDX-License-Identifier: MIT
// The main window's settings and their keys; see window_settings.h.
#include "ui/window/window_settings.h"

#include "ui/list/sort_header_ctrl.h"
#include "ui/list/sort_list_ctrl.h"

#include <QSettings>
#include <QWidget>

namespace window_settings {

namespace {

const QString kGeometryKey = QStringLiteral("Window/Geometry");
const QString kColumnsKey = QStringLiteral("Window/Columns");

QString FolderKey(Browse browse) {
    switch (browse) {
    case Browse::Source:
        return QStringLiteral("Folders/Source");
    case Browse::Rom:
        return QStringLiteral("Folders/Rom");
    case Browse::Dest:
        break;
    }
    return QStringLiteral("Folders/Destination");
}

} // namespace

void RestoreGeometry(QWidget& window) {
    const QByteArray geometry = QSettings().value(kGeometryKey).toByteArray();
    if (!geometry.isEmpty()) {
        window.restoreGeometry(geometry);
    }
}

void SaveGeometry(const QWidget& window) {
    QSettings().setValue(kGeometryKey, window.saveGeometry());
}

void RestoreColumns(CSortListCtrl& list) {
    const QByteArray columns = QSettings().value(kColumnsKey).toByteArray();
    if (!columns.isEmpty()) {
        list.Header().restoreState(columns);
    }
}

void SaveColumns(const CSortListCtrl& list) {
    QSettings().setValue(kColumnsKey, list.Header().saveState());
}

QString LastFolder(Browse browse) {
    return QSettings().value(FolderKey(browse)).toString();
}

void SetLastFolder(Browse browse, const QString& folder) {
    QSettings().setValue(FolderKey(browse), folder);
}

bool MatchByTitle() {
    return QSettings().value(QStringLiteral("Settings/MatchByTitle"), false).toBool();
}

void SetMatchByTitle(bool checked) {
    QSettings().setValue(QStringLiteral("Settings/MatchByTitle"), checked);
}

} // namespace window_settings
