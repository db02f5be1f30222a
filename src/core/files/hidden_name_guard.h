// SPDX-License-Identifier: MIT
// The helper process that removes hidden names left behind by a process killed mid-copy. Used
// by the copies in the destination folder and by the keeping place of replaced files alike.
#pragma once

#include "files/file_descriptor.h"
#include "files/file_identity.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <variant>
#include <vector>

namespace tallowick::detail {

/// A fresh hidden name (".tallowick-<random hex>.tmp"), so that a file left by a crash does not
/// pass for one of the user's files.
std::string RandomTempName();

/// Removes the hidden names that copies have for a moment in a destination folder when this
/// process ends before it can remove or rename them itself, SIGKILL included. A helper process,
/// started when the first name is watched, is told each name as it comes and goes; when this
/// process has gone, it removes every name still watched that names the file it was told of,
/// and nothing else. A file that only gets its name when it is made (a named temporary file, a
/// .trashinfo) is made by the helper itself, which takes note of it before it hands it over: no
/// moment passes in which a kill would leave it behind. The helper leaves the terminal's
/// signals alone and keeps standard error open, so that whoever waits for that to close waits
/// for the clean-up too.
class HiddenNameGuard {
public:
    using Ticket = std::uint32_t;

    /// Guards names in `folder`, and, for a trash, the .trashinfo files in `infoFolder` that
    /// tell of names in `folder` (its files folder). Both stay open as long as the guard.
    explicit HiddenNameGuard(int folder, int infoFolder = -1);
    /// Tells the helper to end, and waits for it.
    ~HiddenNameGuard();
    HiddenNameGuard(const HiddenNameGuard&) = delete;
    HiddenNameGuard& operator=(const HiddenNameGuard&) = delete;

    /// From now on, `name` in the folder is removed should this process end, as long as it
    /// names the file `identity`. Gives the ticket to forget it by, or nothing when no helper
    /// can watch (it could not be started, or too many names are watched at once).
    std::optional<Ticket> Watch(std::string_view name, FileIdentity identity);

    /// A file made by Create or CreateInfo: open for writing, and watched under `ticket` unless
    /// no helper could watch it.
    struct Created {
        FileDescriptor file;
        std::optional<Ticket> ticket;
        FileIdentity identity; ///< the file's own, which its name holds
    };
    /// Makes the file `name` in the folder, only this user's, exclusively (a name that is
    /// there already, a link included, fails with EEXIST), watched from its first moment as
    /// Watch watches. Gives the file or the errno.
    std::variant<Created, int> Create(std::string_view name);
    /// Makes the .trashinfo `name` in the info folder holding `text`, as Create does (where the
    /// file system allows, without a name first, written, and linked under the name once
    /// watched, which costs the helper no work). Should this process end, it is removed unless,
    /// once the names of the folder have been cleaned up, the folder holds the name it tells of
    /// (its own without ".trashinfo"): the file it tells of came.
    std::variant<Created, int> CreateInfo(std::string_view name, std::string_view text);

    /// The name no longer needs removing: it is gone, or is the name the copy keeps.
    void Forget(Ticket ticket);

private:
    enum class Place : std::uint32_t { Folder, InfoFolder };

    int FolderOf(Place place) const;
    std::optional<Ticket> WatchIn(Place place, std::string_view name, FileIdentity identity);
    /// Makes the file as Create does through the helper.
    std::variant<Created, int> CreateIn(Place place, std::string_view name);
    /// Makes the file as Create does without the helper's making it: without a name first
    /// (O_TMPFILE), `text` written, watched by its identity, then linked under the name, which
    /// fails where the name is taken. Nothing where the file system has no unnamed files or
    /// /proc is missing.
    std::optional<std::variant<Created, int>> CreateByLink(Place place, std::string_view name,
                                                           std::string_view text);
    /// Makes the file as Create does, unwatched, where no helper can watch it.
    std::variant<Created, int> CreateUnwatched(Place place, std::string_view name) const;
    /// Has the helper make the file, with m_mutex held and a ticket taken for it.
    std::variant<Created, int> CreateThroughHelper(Place place, std::string_view name,
                                                   Ticket ticket);
    bool StartHelper();
    bool Send(Ticket ticket, std::string_view name, FileIdentity identity, Place place,
              bool create);

    int m_folder;             ///< not owned
    int m_infoFolder;         ///< not owned; -1 when there is none
    std::mutex m_mutex;       ///< the names are watched from the copying and syncing threads
    FileDescriptor m_channel; ///< to the helper; closed when it cannot be reached
    pid_t m_helper = -1;      ///< -1 until started
    bool m_startFailed = false;
    std::vector<Ticket> m_freeTickets; ///< a ticket is a slot in the helper's table
};

} // namespace tallowick::detail
