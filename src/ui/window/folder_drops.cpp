// SPDX-License-Identifier: MIT
// Folders dropped on the main window; see folder_drops.h.
#include "ui/window/folder_drops.h"

#include "pictures/file_kinds.h"
#include "ui/base/byte_names.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace {

/// The files of a folder looked at to tell what it holds: enough to tell, quick on any disk.
constexpr int kFilesLookedAt = 200;

/// Whether the folder holds pictures or videos more than other files: the files to rename.
bool HoldsArt(const std::string& folder) {
    int art = 0;
    int files = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (files == kFilesLookedAt) {
            break;
        }
        if (!entry.is_regular_file(error)) {
            continue;
        }
        const std::string name = entry.path().filename().string();
        ++files;
        art += tallowick::IsPictureName(name) || tallowick::IsVideoName(name) ? 1 : 0;
    }
    return art > 0 && 2 * art > files;
}

} // namespace

FolderDrops::FolderDrops(QWidget& window, const QWidget& list, std::array<FolderField, 3> fields,
                         CollectionDrop collection, std::function<void(const QString&)> note)
    : QObject(&window), m_list(list), m_fields(std::move(fields)),
      m_collection(std::move(collection)), m_note(std::move(note)) {
    window.setAcceptDrops(true);
    window.installEventFilter(this);
}

bool FolderDrops::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Taken whatever it is, so that what is no folder is told why on its drop.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (drag->mimeData()->hasUrls()) {
            drag->acceptProposedAction();
            return true;
        }
        return false;
    }
    case QEvent::Drop:
        Drop(*static_cast<QDropEvent*>(event));
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

void FolderDrops::Drop(const QDropEvent& event) {
    std::vector<std::string> folders;
    for (const QUrl& url : event.mimeData()->urls()) {
        if (!url.isLocalFile()) {
            m_note(tr("Only folders on this computer can be dropped here: %1 is none.")
                       .arg(url.toDisplayString()));
            return;
        }
        // The path's bytes as the file manager gave them, percent-encoded: a name that is no
        // valid UTF-8 comes back byte for byte, which a decoded QString would not give.
        const std::string path =
            QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
        struct stat info {};
        if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            m_note(tr("Only folders can be dropped here: %1 is no folder.").arg(ShownPath(path)));
            return;
        }
        folders.push_back(path);
    }
    if (folders.empty()) {
        return;
    }
    if (!std::all_of(m_fields.begin(), m_fields.end(),
                     [](const FolderField& field) { return field.browse->isEnabled(); })) {
        m_note(tr("The folders cannot change while a job runs: drop them once it has ended."));
        return;
    }
    const QPoint at = event.position().toPoint();
    if (m_collection.button->geometry().contains(at)) {
        m_collection.use(folders);
        return;
    }
    if (at.y() >= m_list.geometry().top()) {
        DropOnList(folders);
        return;
    }
    const auto distance = [&](const FolderField& field) {
        return std::abs(field.browse->geometry().center().x() - at.x());
    };
    const auto nearest = std::min_element(
        m_fields.begin(), m_fields.end(),
        [&](const FolderField& a, const FolderField& b) { return distance(a) < distance(b); });
    DropOnField(static_cast<Field>(nearest - m_fields.begin()), folders);
}

void FolderDrops::DropOnField(Field field, const std::vector<std::string>& folders) {
    if (folders.size() != 1) {
        m_note(tr("Drop one folder on a folder's Browse button, not %1.").arg(folders.size()));
        return;
    }
    m_fields[field].use(folders.front());
}

void FolderDrops::DropOnList(const std::vector<std::string>& folders) {
    if (folders.size() == 1) {
        m_fields[HoldsArt(folders.front()) ? kSource : kRom].use(folders.front());
        return;
    }
    if (folders.size() == 2 && HoldsArt(folders[0]) != HoldsArt(folders[1])) {
        const bool firstIsArt = HoldsArt(folders[0]);
        // The files to rename first, so that the ROM folder's lookup runs once, on both.
        m_fields[kSource].use(folders[firstIsArt ? 0 : 1]);
        m_fields[kRom].use(folders[firstIsArt ? 1 : 0]);
        return;
    }
    if (folders.size() == 2) {
        m_note(tr("Which of %1 and %2 holds the files to rename cannot be told: drop each on "
                  "its Browse button.")
                   .arg(ShownPath(folders[0]), ShownPath(folders[1])));
        return;
    }
    m_note(tr("Drop at most two folders on the list (the files to rename and the ROM folder), "
              "not %1.")
               .arg(folders.size()));
}
