// SPDX-License-Identifier: MIT
// See file_size_signal.h.
#include "files/file_size_signal.h"

#include <csignal>
#include <mutex>

namespace tallowick::detail {

namespace {

// SIGXFSZ's handling as the writers running now share it.
struct FileSizeSignalState {
    std::mutex mutex;
    int writers = 0;
    struct sigaction previous {};
};

FileSizeSignalState& FileSizeSignal() {
    static FileSizeSignalState state;
    return state;
}

} // namespace

FileSizeSignalIgnored::FileSizeSignalIgnored() {
    FileSizeSignalState& state = FileSizeSignal();
    const std::lock_guard lock(state.mutex);
    if (state.writers++ == 0) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, &state.previous);
    }
}

FileSizeSignalIgnored::~FileSizeSignalIgnored() {
    FileSizeSignalState& state = FileSizeSignal();
    const std::lock_guard lock(state.mutex);
    if (--state.writers == 0) {
        sigaction(SIGXFSZ, &state.previous, nullptr);
    }
}

} // namespace tallowick::detail
