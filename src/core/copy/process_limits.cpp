// SPDX-License-Identifier: MIT
// See process_limits.h.
#include "copy/process_limits.h"

#include <algorithm>
#include <dirent.h>
#include <mutex>
#include <optional>
#include <sys/resource.h>

namespace tallowick::detail {

namespace {

// The files this process has open now, or nothing where /proc does not tell.
std::optional<std::size_t> OpenDescriptors() {
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr) {
        return std::nullopt;
    }
    std::size_t entries = 0;
    while (const dirent* entry = readdir(folder)) {
        entries += entry->d_name[0] != '.' ? 1 : 0;
    }
    closedir(folder);
    return entries - 1; // the listing's own descriptor
}

// The open-file limit as the copy loops running now share it.
struct OpenFileLimitState {
    std::mutex mutex;
    int loops = 0;
    std::optional<rlim_t> previous; ///< the soft limit before the first loop
    rlim_t raised = 0;              ///< the soft limit it was raised to
};

OpenFileLimitState& OpenFileLimit() {
    static OpenFileLimitState state;
    return state;
}

} // namespace

std::size_t BatchFilesAllowed(std::size_t largest, std::size_t spare) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return largest;
    }
    const auto allowed = static_cast<std::size_t>(limit.rlim_cur);
    const std::size_t open = OpenDescriptors().value_or(allowed / 2);
    const std::size_t free = allowed > open ? allowed - open : 0;
    return std::clamp<std::size_t>(free > spare ? (free - spare) / 2 : 0, 1, largest);
}

OpenFileLimitRaised::OpenFileLimitRaised(std::size_t wanted) {
    OpenFileLimitState& state = OpenFileLimit();
    const std::lock_guard lock(state.mutex);
    if (state.loops++ > 0) {
        return;
    }
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return;
    }
    const std::size_t open = OpenDescriptors().value_or(limit.rlim_cur);
    const rlim_t needed = open + wanted;
    const rlimit raised{std::min(needed, limit.rlim_max), limit.rlim_max};
    if (raised.rlim_cur <= limit.rlim_cur || setrlimit(RLIMIT_NOFILE, &raised) != 0) {
        return;
    }
    state.previous = limit.rlim_cur;
    state.raised = raised.rlim_cur;
}

OpenFileLimitRaised::~OpenFileLimitRaised() {
    OpenFileLimitState& state = OpenFileLimit();
    const std::lock_guard lock(state.mutex);
    if (--state.loops > 0 || !state.previous) {
        return;
    }
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur == state.raised) {
        limit.rlim_cur = *state.previous;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    state.previous.reset();
}

} // namespace tallowick::detail
