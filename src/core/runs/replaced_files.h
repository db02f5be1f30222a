// SPDX-License-Identifier: MIT
// Where a run's replaced files are kept until it is undone: the trash or a hidden folder.
// Part of the run's history: the copies put files there, the undo takes them back.
#pragma once

#include "files/file_descriptor.h"
#include "files/file_identity.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_set>
#include <variant>
#include <vector>

namespace tallowick {

namespace detail {
class HiddenNameGuard;
} // namespace detail

/// Where the files that a copy run replaces are kept: the freedesktop.org trash of the
/// destination's file system, or, where none can be used there, a hidden folder of the run's
/// own inside the destination folder. Either is on the destination's file system, so a file
/// moves there by a rename, never by a copy. Its folders are open: each was reached from the one
/// above it without following a link, and is a real folder of this user's.
struct KeepingPlace {
    std::string destFolder;  ///< the destination folder, absolute and without links
    std::string filesFolder; ///< where the files go
    std::string infoFolder;  ///< the trash's .trashinfo files; empty for the hidden folder
    /// What a .trashinfo's Path is relative to: empty for the home trash (absolute paths), the
    /// file system's top folder for a trash there.
    std::string topFolder;
    /// Why the files go to the hidden folder; empty when they go to a trash.
    std::string whyNotTrash;
    FileDescriptor files; ///< filesFolder, open
    FileDescriptor info;  ///< infoFolder, open; none for the hidden folder

    bool IsTrash() const { return whyNotTrash.empty(); }
};

/// The trash for files of the folder `destFolder`, made where missing: $XDG_DATA_HOME/Trash
/// (else ~/.local/share/Trash) when it is on the same file system as the folder, else
/// $topdir/.Trash/$uid where the top folder of that file system has a .Trash folder with the
/// sticky bit (and no link), else $topdir/.Trash-$uid. A trash, its files and its info folder are
/// used only as real folders of this user's, those at the top of the file system only where
/// nobody else may enter them (mode 0700). Where none of them can be used, the hidden folder
/// `destFolder`/.tallowick-replaced/`runId`, with the reason; a link there is not followed either.
std::variant<KeepingPlace, std::string> FindKeepingPlace(const std::string& destFolder,
                                                         std::string_view runId);

/// Every keeping place there is now for files of `destFolder` that FindKeepingPlace could have
/// chosen for the run `runId`, checked as it checks them, opened, and none made: the places an
/// undo of that run may take files back from.
std::vector<KeepingPlace> KeepingPlacesOf(const std::string& destFolder, std::string_view runId);

/// A name reserved in the keeping place for one replaced file, not yet holding it. In a trash,
/// its .trashinfo is there already: made first, and only where no other has that name, which is
/// what reserves the name against every other program that trashes files.
struct KeepingSlot {
    std::string name;                       ///< the entry in the files folder
    std::string filePath;                   ///< the files folder and that name
    std::string originalPath;               ///< where the file is until it goes there
    std::string infoPath;                   ///< its .trashinfo; empty in the hidden folder
    FileIdentity info;                      ///< the .trashinfo's own file
    std::optional<std::uint32_t> infoWatch; ///< while a kill would leave the .trashinfo alone
};

/// The keeping place of one run, opened: reserves names in it and watches the names that
/// hold a copy or a .trashinfo for a moment, so that a killed run leaves none of them behind.
class ReplacedFiles {
public:
    explicit ReplacedFiles(KeepingPlace place);
    ~ReplacedFiles();
    ReplacedFiles(const ReplacedFiles&) = delete;
    ReplacedFiles& operator=(const ReplacedFiles&) = delete;

    const KeepingPlace& Place() const { return m_place; }
    /// The files folder, open; -1 when it is not (OpenError says why).
    int FilesFolder() const { return m_place.files.Get(); }
    int OpenError() const { return m_error; }

    /// Reserves a name for the file that `originalPath` names now, deleted at `deletionTime`
    /// (seconds since the epoch): one that the files folder has not, and, in a trash, whose
    /// .trashinfo this call made. Gives the slot or the errno.
    std::variant<KeepingSlot, int> Reserve(const std::string& originalPath, time_t deletionTime);
    /// The slot's file never came: its .trashinfo goes.
    void Release(const KeepingSlot& slot) const;
    /// The slot holds its file now: its .trashinfo stays, whatever happens to this process.
    void Kept(const KeepingSlot& slot) const;

    /// Watches names in the files folder for the moment a copy holds them, and the .trashinfo
    /// files until their files come.
    const std::shared_ptr<detail::HiddenNameGuard>& Guard() const { return m_guard; }

private:
    /// Makes the slot's .trashinfo where no file has its name; gives 0 or the errno (EEXIST when
    /// the name is taken).
    int MakeInfo(KeepingSlot& slot, time_t deletionTime) const;

    KeepingPlace m_place;
    int m_error = 0;
    /// Removes what a killed run leaves in the files folder, and the .trashinfo files of slots
    /// whose file has not come.
    std::shared_ptr<detail::HiddenNameGuard> m_guard;
    std::unordered_set<std::string> m_taken; ///< names reserved in this run
};

/// `path` as a .trashinfo's Path holds it: every byte but the unreserved ones and '/' as %XX.
std::string TrashInfoPath(std::string_view path);

/// The lines of a .trashinfo for `path` (already as TrashInfoPath writes it) deleted at
/// `deletionTime`, in local time as the trash asks.
std::string TrashInfoText(std::string_view path, time_t deletionTime);

} // namespace tallowick
