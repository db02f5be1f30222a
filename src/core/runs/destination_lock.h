// SPDX-License-Identifier: MIT
// One run at a time per destination: a copy run and an undo hold the destination's lock for as
// long as they change it, so that two of them never move the same files at once. Part of the
// run's history, which both the copies and the undo use.
#pragma once

#include "files/file_descriptor.h"

#include <atomic>
#include <functional>

namespace tallowick {

/// How a run waits for the lock of its destination.
struct LockWaiting {
    /// Called once, when another run holds the destination and this one starts to wait.
    std::function<void()> onWait;
    /// When set to true, the waiting stops and the lock is not taken.
    const std::atomic<bool>* cancel = nullptr;
};

/// The lock of one destination folder, held as long as the object lives: an advisory lock
/// (flock) on the folder itself, which every run of this program into it takes, whoever runs
/// it. Where the folder's file system has no such locks (some network file systems), a lock file
/// in the runs folder named after the folder's device and inode stands in, shared by this user's
/// runs.
class DestinationLock {
public:
    /// Takes the lock of the open folder `folder`, waiting as `waiting` says while another run
    /// holds it.
    DestinationLock(int folder, const LockWaiting& waiting);
    DestinationLock(const DestinationLock&) = delete;
    DestinationLock& operator=(const DestinationLock&) = delete;

    /// False when the waiting was cancelled or no lock could be taken (Error says why).
    bool Held() const { return m_held; }
    /// The errno of a lock that could not be taken; 0 when held or cancelled.
    int Error() const { return m_error; }

private:
    /// Takes the lock of `file`, waiting while it is held; false when cancelled or failed.
    bool Lock(int file, const LockWaiting& waiting);
    bool LockFileInRunsFolder(int folder, const LockWaiting& waiting);

    FileDescriptor m_file; ///< what the lock is on; closing it lets the lock go
    bool m_held = false;
    bool m_waited = false; ///< onWait was called
    int m_error = 0;
};

} // namespace tallowick
