// SPDX-License-Identifier: MIT
// Every file dialog the desktop program opens goes through FolderPicker, so that a test can
// answer in the user's place; Qt's own dialogs are the answer the program itself gives.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QString>
#include <QStringList>

class QWidget;

/// Asks the user for a folder, or for a file of a folder. An interface so that tests can answer
/// in the user's place.
class FolderPicker {
public:
    virtual ~FolderPicker() = default;
    /// The chosen folder's path, or nothing when the user cancelled; the dialog opens at
    /// `start`.
    virtual std::optional<QString> PickFolder(const QString& title, const QString& start,
                                              QWidget* owner) = 0;
    /// The path of the chosen existing file, shown first the files of `folder`; or nothing when
    /// the user cancelled.
    virtual std::optional<QString> PickFile(const QString& title, const QString& folder,
                                            QWidget* owner) = 0;
    /// The path of a file to write, new or existing, suggested as `proposed` (a path) and of
    /// one of the types of `filters` ("Name (*.ext)"); or nothing when the user cancelled.
    virtual std::optional<QString> PickSaveFile(const QString& title, const QString& proposed,
                                                const QStringList& filters, QWidget* owner) = 0;
};

/// Qt's own file dialogs, where a name can also be typed.
class FileDialogFolderPicker final : public FolderPicker {
public:
    std::optional<QString> PickFolder(const QString& title, const QString& start,
                                      QWidget* owner) override;
    std::optional<QString> PickFile(const QString& title, const QString& folder,
                                    QWidget* owner) override;
    std::optional<QString> PickSaveFile(const QString& title, const QString& proposed,
                                        const QStringList& filters, QWidget* owner) override;
};

/// The main window's folder picker, which a test may replace at any time to answer in the
/// user's place: the parts ask the slot each time they pick, so that none keeps a picker that
/// was replaced.
class FolderPickerSlot {
public:
    explicit FolderPickerSlot(
        std::unique_ptr<FolderPicker> picker = std::make_unique<FileDialogFolderPicker>())
        : m_picker(std::move(picker)) {}

    FolderPicker& Picker() const { return *m_picker; }
    void Replace(std::unique_ptr<FolderPicker> picker) { m_picker = std::move(picker); }

private:
    std::unique_ptr<FolderPicker> m_picker; ///< never null
};

/// Lets the user pick a folder with `picker`, starting at `start` (the home folder when empty).
/// Gives 1 and writes the folder's path (its file name bytes) into `path`, or gives 0 and
/// leaves `path` as it was.
int BrowseForFolder(std::string& path, const QString& title, FolderPicker& picker,
                    QWidget* owner = nullptr, const QString& start = {});
