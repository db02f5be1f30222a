// SPDX-License-Identifier: MIT
#include "ui/folder_picker.h"

#include <QFile>
#include <QFileDialog>

// Opens at the root folder and lists only folders. It gives nothing when the user cancels or
// nothing is selected, and otherwise the first selected path.
std::optional<QString> FileDialogFolderPicker::PickFolder(const QString& title, QWidget* owner) {
    // Qt's own dialog, not the desktop's: it always has the line where a name can be typed.
    QFileDialog dialog(owner, title, QStringLiteral("/"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

// Opens in `folder` and accepts only a file that already exists. Like PickFolder, it gives nothing
// on cancel or an empty selection.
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

// Returns 1 after storing the chosen folder in `path` as the file system's bytes
// (QFile::encodeName). It returns 0 and leaves `path` untouched on cancel or an empty name.
int BrowseForFolder(std::string& path, const QString& title, FolderPicker& picker, QWidget* owner) {
    const std::optional<QString> folder = picker.PickFolder(title, owner);
    if (!folder || folder->isEmpty()) {
        return 0;
    }
    path = QFile::encodeName(*folder).toStdString();
    return 1;
}
