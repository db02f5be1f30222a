// SPDX-License-Identifier: MIT
// The helper process that removes hidden names left behind by a process killed mid-copy. Used
// by the copies in the destination folder and by the keeping place of replaced files alike.
#pragma once

#include "files/file_descriptor.h"
#include "files/file_identity.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace tallowick::detail {

/// Removes the hidden names that copies have for a moment in a destination folder when this
/// process ends before it can remove or rename them itself, SIGKILL included. A helper process,
/// started when the first name is watched, is told each name as it comes and goes; when this
/// process has gone, it removes every name still watched that names the file it was told of,
/// and nothing else. The helper leaves the terminal's signals alone and keeps standard error
/// open, so that whoever waits for that to close waits for the clean-up too.
class HiddenNameGuard {
public:
    using Ticket = std::uint32_t;

    /// Guards names in `folder`, which stays open as long as the guard.
    explicit HiddenNameGuard(int folder);
    /// Tells the helper to end, and waits for it.
    ~HiddenNameGuard();
    HiddenNameGuard(const HiddenNameGuard&) = delete;
    HiddenNameGuard& operator=(const HiddenNameGuard&) = delete;

    /// From now on, `name` in the folder is removed should this process end, as long as it
    /// names the file `identity`. Gives the ticket to forget it by, or nothing when no helper
    /// can watch (it could not be started, or too many names are watched at once).
    std::optional<Ticket> Watch(std::string_view name, FileIdentity identity);
    /// The name no longer needs removing: it is gone, or is the name the copy keeps.
    void Forget(Ticket ticket);

private:
    bool StartHelper();
    void Send(Ticket ticket, std::string_view name, FileIdentity identity);

    int m_folder;             ///< not owned
    std::mutex m_mutex;       ///< the names are watched from the copying and syncing threads
    FileDescriptor m_channel; ///< to the helper; closed when it cannot be reached
    pid_t m_helper = -1;      ///< -1 until started
    bool m_startFailed = false;
    std::vector<Ticket> m_freeTickets; ///< a ticket is a slot in the helper's table
};

} // namespace tallowick::detail
