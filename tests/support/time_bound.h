// SPDX-License-Identifier: MIT
#pragma once

#include "child_process.h"

#include <functional>
#include <optional>
#include <string>
#include <unistd.h>

namespace tallowick::testing_support {

/// Runs `work` in a child process that SIGALRM ends after `seconds`, so that a call that would
/// wait forever fails its test instead of stalling the whole run. Gives what `work` returned, or
/// nothing when the child did not finish in time (or could not be run).
inline std::optional<std::string> WithinSeconds(unsigned seconds,
                                                const std::function<std::string()>& work) {
    const ChildRun run = RunInChild(
        [seconds] {
            alarm(seconds);
            return true;
        },
        work);
    return run.finished ? std::optional<std::string>(run.text) : std::nullopt;
}

} // namespace tallowick::testing_support
