// SPDX-License-Identifier: MIT
#pragma once

#include "ui/settings/settings_keys.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

/// Points the application's settings at a fresh temporary folder for the life of the object,
/// so that tests never read or write the user's own settings.
class TemporarySettings {
public:
    TemporarySettings() {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("Tallowick Tests"));
        QCoreApplication::setApplicationName(QStringLiteral("tallowick"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_folder.path());
    }

    /// Stores `value` under the key of the list control `controlId`, as a profile holding column
    /// widths would.
    static void StoreColumnWidths(int controlId, const QByteArray& value) {
        QSettings settings;
        settings.setValue(ColumnWidthsKey(controlId), value);
        settings.sync();
    }

    static void Clear() {
        QSettings settings;
        settings.clear();
        settings.sync();
    }

private:
    QTemporaryDir m_folder;
};
