// SPDX-License-Identifier: MIT
// Qt's file dialogs behind FolderPicker; see folder_picker.h. Qt's own rather than the
// desktop's, so that a name can always be typed.
#include "ui/dialogs/folder_picker.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>

std::optional<QString> FileDialogFolderPicker::PickFolder(const QString& title,
                                                          const QString& start, QWidget* owner) {
    // Qt's own dialog, not the desktop's: it always has the line where a name can be typed.
    QFileDialog dialog(owner, title, start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> FileDialogFolderPicker::PickFile(const QString& title, const QString& folder,
                                                        QWidget* owner) {
    QFileDialog dialog(owner, title, folder);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

namespace {

/// The extension of a name filter such as "JSON (*.json)", without its dot; empty when none.
QString FilterExtension(const QString& filter) {
    const qsizetype star = filter.lastIndexOf(QStringLiteral("*."));
    const qsizetype end = filter.indexOf(QLatin1Char(')'), star);
    return star < 0 || end < 0 ? QString() : filter.mid(star + 2, end - star - 2);
}

} // namespace

std::optional<QString> FileDialogFolderPicker::PickSaveFile(const QString& title,
                                                            const QString& proposed,
                                                            const QStringList& filters,
                                                            QWidget* owner) {
    QFileDialog dialog(owner, title, proposed);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(filters);
    // A name typed without an extension gets the one of the type chosen.
    dialog.setDefaultSuffix(FilterExtension(filters.value(0)));
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, &dialog,
        [&dialog](const QString& filter) { dialog.setDefaultSuffix(FilterExtension(filter)); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

int BrowseForFolder(std::string& path, const QString& title, FolderPicker& picker, QWidget* owner,
                    const QString& start) {
    const std::optional<QString> folder =
        picker.PickFolder(title, start.isEmpty() ? QDir::homePath() : start, owner);
    if (!folder || folder->isEmpty()) {
        return 0;
    }
    path = QFile::encodeName(*folder).toStdString();
    return 1;
}
