// SPDX-License-Identifier: MIT
// Folders dropped on the main window from a file manager: on a folder's field (its caption and
// Browse button) it is used as Browse would use it; on the list, the folder of pictures is taken
// for the files to rename and any other for the ROM folder; on the Collection button, they are
// a collection's roots. Anything that is no folder is
// refused with a word why. Watches the window's drag and drop events; uses folders through the
// functions it is given, so it never includes the window.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

class QDropEvent;
class QWidget;

/// One of the window's folder fields: its Browse button, whose column above the list it takes
/// drops in, and what picking a folder there does.
struct FolderField {
    QWidget* browse;
    std::function<void(const std::string& folder)> use;
};

/// The button that starts a collection's job, and what dropping a collection's roots on it does:
/// the first folder is the ROM root, the others the art roots.
struct CollectionDrop {
    QWidget* button;
    std::function<void(const std::vector<std::string>& roots)> use;
};

/// Takes the folders dropped on `window` (which it lets accept drops). The fields are the
/// source's, the ROM folder's and the destination's, in that order; a drop above `list` goes to
/// the field whose Browse button stands nearest across, one below it to the list, one on the
/// collection's button to it. What is refused, or cannot be told, is said through `note`.
class FolderDrops : public QObject {
    Q_OBJECT

public:
    enum Field { kSource, kRom, kDest };

    FolderDrops(QWidget& window, const QWidget& list, std::array<FolderField, 3> fields,
                CollectionDrop collection, std::function<void(const QString&)> note);

    /// Uses the folders that `event` brought where it took place in the window.
    void Drop(const QDropEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DropOnField(Field field, const std::vector<std::string>& folders);
    void DropOnList(const std::vector<std::string>& folders);

    const QWidget& m_list;
    std::array<FolderField, 3> m_fields;
    CollectionDrop m_collection;
    std::function<void(const QString&)> m_note;
};
