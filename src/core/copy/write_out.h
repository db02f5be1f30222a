// SPDX-License-Identifier: MIT
// A thread that starts large copies on their way to disk while they are still being written. Only
// a head start for the copier, apart so that the copier need not manage a thread and a queue.
#pragma once

#include "files/file_descriptor.h"
#include "files/file_identity.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <stop_token>
#include <sys/types.h>
#include <thread>

namespace tallowick {

/// Starts writing stretches of files to disk on a thread of its own, so that the disk begins on
/// a large copy while the copy is still being written, and the thread that writes it never
/// waits: asking the kernel to write a stretch out blocks once the device's queue is full. Only
/// a head start: a copy is made durable by its own sync all the same.
class WriteOutStarter {
public:
    WriteOutStarter() = default;
    WriteOutStarter(const WriteOutStarter&) = delete;
    WriteOutStarter& operator=(const WriteOutStarter&) = delete;

    /// Asks for bytes [offset, offset + length) of the open file `fd` to go to disk soon. A
    /// stretch that follows the last one asked for of the same file joins it; while a few
    /// stretches wait already, one more is dropped, and the file's sync writes it.
    void Start(int fd, off_t offset, off_t length);

private:
    struct Stretch {
        FileDescriptor file; ///< a descriptor of its own, open however long the copy is
        FileIdentity identity;
        off_t offset = 0;
        off_t length = 0;
    };

    void Run(const std::stop_token& stop);

    std::mutex m_mutex;
    std::condition_variable_any m_waiting;
    std::deque<Stretch> m_stretches;
    /// Started with the first stretch. Last, so that it ends first: its end waits for the
    /// write-out under way and drops those not begun.
    std::jthread m_thread;
};

} // namespace tallowick
