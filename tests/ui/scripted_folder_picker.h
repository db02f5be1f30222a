// SPDX-License-Identifier: MIT
#pragma once

#include "ui/dialogs/folder_picker.h"

#include <deque>
#include <memory>
#include <optional>

#include <QStringList>

/// Answers the folder picker in the user's place with the answers it was given, in order
/// (none left: the user cancels), whether a folder or a file is asked for, and remembers the
/// titles it was asked with.
class ScriptedFolderPicker final : public FolderPicker {
public:
    std::optional<QString> PickFolder(const QString& title, const QString& start,
                                      QWidget* /*owner*/) override {
        m_folderStarts << start;
        return NextAnswer(title);
    }
    std::optional<QString> PickFile(const QString& title, const QString& folder,
                                    QWidget* /*owner*/) override {
        m_fileFolders << folder;
        return NextAnswer(title);
    }
    std::optional<QString> PickSaveFile(const QString& title, const QString& proposed,
                                        const QStringList& /*filters*/,
                                        QWidget* /*owner*/) override {
        m_fileFolders << proposed;
        return NextAnswer(title);
    }

    /// The next pick gives `folder` (or a file); nothing stands for a cancelled pick.
    void Answer(const std::optional<QString>& folder) {
        m_answers.push_back({folder.has_value(), folder.value_or(QString())});
    }

    QStringList m_titles;
    QStringList m_fileFolders;  ///< where each file pick started, or the path it proposed
    QStringList m_folderStarts; ///< where each folder pick started

private:
    std::optional<QString> NextAnswer(const QString& title) {
        m_titles << title;
        if (m_answers.empty()) {
            return std::nullopt;
        }
        const Given next = m_answers.front();
        m_answers.pop_front();
        if (!next.picked) {
            return std::nullopt;
        }
        return next.path;
    }

    /// One answer to give: a path, or a cancelled pick.
    struct Given {
        bool picked = false;
        QString path;
    };
    std::deque<Given> m_answers;
};

/// Gives `window` (a main window, or anything that takes a folder picker) a scripted picker, and
/// gives it back to be told its answers; the window owns it.
template <typename Window> ScriptedFolderPicker& ScriptedPickerOf(Window& window) {
    auto picker = std::make_unique<ScriptedFolderPicker>();
    ScriptedFolderPicker& answers = *picker;
    window.SetFolderPicker(std::move(picker));
    return answers;
}
