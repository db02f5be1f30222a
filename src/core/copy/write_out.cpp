// SPDX-License-Identifier: MIT
// The write-out thread and its short queue; see write_out.h.
#include "copy/write_out.h"

#include "copy/copy_test_hooks.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace tallowick {

namespace {

// Enough to keep the disk busy while the copying thread goes on; each holds a descriptor.
constexpr std::size_t kMostWaiting = 4;

} // namespace

void WriteOutStarter::Start(int fd, off_t offset, off_t length) {
    struct stat info {};
    if (length <= 0 || fstat(fd, &info) != 0) {
        return;
    }
    // Files are compared by device and inode, not by descriptor. So asking for bytes 0–8 and then
    // 8–12 of the same file grows the last waiting stretch to 0–12, even through another
    // descriptor.
    const FileIdentity identity{info.st_dev, info.st_ino};
    const std::lock_guard lock(m_mutex);
    if (!m_stretches.empty()) {
        Stretch& last = m_stretches.back();
        if (last.identity == identity && last.offset + last.length == offset) {
            last.length += length;
            return;
        }
    }
    // Dropped, not waited for, so the copying thread never blocks here.
    if (m_stretches.size() >= kMostWaiting) {
        return;
    }
    // The stretch gets its own descriptor, so it stays open after the caller closes fd.
    FileDescriptor own(fcntl(fd, F_DUPFD_CLOEXEC, 0));
    if (!own.IsOpen()) {
        return;
    }
    m_stretches.push_back({std::move(own), identity, offset, length});
    if (!m_thread.joinable()) {
        m_thread = std::jthread([this](const std::stop_token& stop) { Run(stop); });
    }
    m_waiting.notify_one();
}

void WriteOutStarter::Run(const std::stop_token& stop) {
    std::unique_lock lock(m_mutex);
    // This returns true once a stretch waits, or when stop is asked. The second test ends the loop
    // on stop, leaving any queued stretches unwritten.
    while (m_waiting.wait(lock, stop, [this] { return !m_stretches.empty(); }) &&
           !stop.stop_requested()) {
        const Stretch stretch = std::move(m_stretches.front());
        m_stretches.pop_front();
        // Unlocked while the call blocks on a full device queue, so Start can still queue or join
        // stretches.
        lock.unlock();
        detail::Reported("write out", {},
                         detail::CallError(sync_file_range(stretch.file.Get(), stretch.offset,
                                                           stretch.length, SYNC_FILE_RANGE_WRITE)));
        lock.lock();
    }
}

} // namespace tallowick
