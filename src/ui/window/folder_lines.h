// SPDX-License-Identifier: MIT
// The line under the result list that names the folders picked, so that the user sees which
// folders the rows come from and where they will go.
#pragma once

#include <array>

#include <QWidget>

class QLabel;
class Session;

/// A line under the list that shows the three folders picked, each cut short in its middle
/// where it has not the room, and whole in its tooltip (for the ROM folder: every ROM folder the
/// list holds rows of).
class FolderLines : public QWidget {
    Q_OBJECT

public:
    explicit FolderLines(QWidget* parent = nullptr);

    void ShowFoldersOf(const Session& session);
    /// What the line of each folder says in full: source, ROM, destination.
    QString FullText(int folder) const { return m_texts[static_cast<std::size_t>(folder)]; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowFitting();

    std::array<QLabel*, 3> m_labels{}; ///< Qt children
    std::array<QString, 3> m_texts;
};
