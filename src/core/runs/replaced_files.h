// SPDX-License-Identifier: MIT
// Where a run's replaced files are kept until it is undone: the trash or a hidden folder.
// Part of the run's history: the copies put files there, the undo takes them back.
#pragma once

#include "files/file_descriptor.h"
#include "files/file_identity.h"
#include "files/hidden_name_guard.h"

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_set>
#include <variant>

namespace tallowick {

/// Where the files that a copy run replaces are kept: the freedesktop.org trash of the
/// destination's file system, or, where none can be made there, a hidden folder of the run's
/// own inside the destination folder. Either is on the destination's file system, so a file
/// moves there by a rename, never by a copy.
struct KeepingPlace {
    std::string destFolder;  ///< the destination folder, absolute and without links
    std::string filesFolder; ///< where the files go
    std::string infoFolder;  ///< the trash's .trashinfo files; empty for the hidden folder
    /// What a .trashinfo's Path is relative to: empty for the home trash (absolute paths), the
    /// file system's top folder for a trash there.
    std::string topFolder;
    /// Why the files go to the hidden folder; empty when they go to a trash.
    std::string whyNotTrash;

    bool IsTrash() const { return whyNotTrash.empty(); }
};

/// The trash for files of the folder `destFolder`, made where missing: $XDG_DATA_HOME/Trash
/// (else ~/.local/share/Trash) when it is on the same file system as the folder, else
/// $topdir/.Trash/$uid where the top folder of that file system has a .Trash folder with the
/// sticky bit, else $topdir/.Trash-$uid. Where none of them can be used, the hidden folder
/// `destFolder`/.tallowick-replaced/`runId`, with the reason.
std::variant<KeepingPlace, std::string> FindKeepingPlace(const std::string& destFolder,
                                                         std::string_view runId);

/// A name reserved in the keeping place for one replaced file, not yet holding it.
struct KeepingSlot {
    std::string name;         ///< the entry in the files folder
    std::string filePath;     ///< the files folder and that name
    std::string originalPath; ///< where the file is until it goes there
    std::string infoPath;     ///< its .trashinfo; empty in the hidden folder
    /// Its .trashinfo's, while the guard watches it: from when it is written until the file
    /// comes (KeepInfo) or it is removed (RemoveInfo).
    std::optional<detail::HiddenNameGuard::Ticket> infoTicket;
};

/// The keeping place of one run, opened: reserves names in it and watches the names that
/// hold a copy for a moment, so that a killed run leaves none of them behind.
class ReplacedFiles {
public:
    explicit ReplacedFiles(KeepingPlace place);
    ~ReplacedFiles();
    ReplacedFiles(const ReplacedFiles&) = delete;
    ReplacedFiles& operator=(const ReplacedFiles&) = delete;

    const KeepingPlace& Place() const { return m_place; }
    /// The files folder, open; -1 when it could not be opened (OpenError says why).
    int FilesFolder() const { return m_files.Get(); }
    int OpenError() const { return m_error; }

    /// Reserves a name for the file that `originalPath` names now: one that neither the files
    /// folder nor, in a trash, its .trashinfo files have. Gives the slot or the errno.
    std::variant<KeepingSlot, int> Reserve(const std::string& originalPath);
    /// Writes the slot's .trashinfo (nothing in the hidden folder), deleted at `deletionTime`
    /// (seconds since the epoch), just before the file goes there. It is watched from its
    /// first moment: should the process end before its file came, the guard removes it, so
    /// that no .trashinfo tells of a file that is not there. Gives 0 or the errno.
    int WriteInfo(KeepingSlot& slot, time_t deletionTime) const;
    /// The slot's file came: its .trashinfo stays, unwatched.
    void KeepInfo(KeepingSlot& slot) const;
    /// Removes the slot's .trashinfo: its file never came, or went back.
    void RemoveInfo(KeepingSlot& slot) const;

    /// Watches names in the files folder for the moment a copy holds them, and the .trashinfo
    /// files until their files come.
    const std::shared_ptr<detail::HiddenNameGuard>& Guard() const { return m_guard; }

private:
    KeepingPlace m_place;
    FileDescriptor m_files;
    FileDescriptor m_info;
    int m_error = 0;
    std::shared_ptr<detail::HiddenNameGuard> m_guard;
    std::unordered_set<std::string> m_taken; ///< names reserved in this run
};

/// `path` as a .trashinfo's Path holds it: every byte but the unreserved ones and '/' as %XX.
std::string TrashInfoPath(std::string_view path);

/// The lines of a .trashinfo for `path` (already as TrashInfoPath writes it) deleted at
/// `deletionTime`, in local time as the trash asks.
std::string TrashInfoText(std::string_view path, time_t deletionTime);

} // namespace tallowick
