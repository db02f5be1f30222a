// SPDX-License-Identifier: MIT
// See destination_lock.h. The lock is polled while it waits, so that a request to stop is heard.
#include "runs/destination_lock.h"

#include "files/folders.h"
#include "rows/name_parts.h"
#include "runs/run_journal.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>

namespace tallowick {

namespace {

constexpr std::chrono::milliseconds kPollEvery{10};

// Errors by which a file system says it has no flock, or none on a folder opened for reading.
bool LocksUnsupported(int error) {
    return error == ENOLCK || error == EOPNOTSUPP || error == EINVAL || error == EBADF;
}

} // namespace

DestinationLock::DestinationLock(int folder, const LockWaiting& waiting) {
    // A descriptor of its own, so that the lock lives as long as this object, not the caller's.
    m_file = FileDescriptor(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!m_file.IsOpen()) {
        m_error = errno;
        return;
    }
    m_held = Lock(m_file.Get(), waiting);
    if (!m_held && LocksUnsupported(m_error)) {
        m_error = 0;
        m_held = LockFileInRunsFolder(folder, waiting);
    }
}

bool DestinationLock::Lock(int file, const LockWaiting& waiting) {
    while (flock(file, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            m_error = errno;
            return false;
        }
        if (!m_waited && waiting.onWait) {
            waiting.onWait();
        }
        m_waited = true;
        if (waiting.cancel != nullptr && waiting.cancel->load()) {
            return false;
        }
        std::this_thread::sleep_for(kPollEvery);
    }
    return true;
}

bool DestinationLock::LockFileInRunsFolder(int folder, const LockWaiting& waiting) {
    struct stat info {};
    const std::string runs = RunsFolder();
    if (fstat(folder, &info) != 0 || !MakeFolders(runs)) {
        m_error = errno;
        return false;
    }
    const std::string name = "lock-" + std::to_string(static_cast<std::uint64_t>(info.st_dev)) +
                             '-' + std::to_string(static_cast<std::uint64_t>(info.st_ino));
    m_file = FileDescriptor(open(JoinPath(runs, name).c_str(),
                                 O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!m_file.IsOpen()) {
        m_error = errno;
        return false;
    }
    return Lock(m_file.Get(), waiting);
}

} // namespace tallowick
