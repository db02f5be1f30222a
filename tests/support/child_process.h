// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace tallowick::testing_support {

/// How a child process of RunInChild ended.
struct ChildRun {
    bool prepared = false; ///< false when the child could not take its limits or rights
    bool finished = false; ///< `work` returned and its text was passed on
    std::string text;      ///< what `work` returned
};

/// Runs `work` in a child process, after `prepare` has taken limits or rights there that the
/// test process must not keep.
inline ChildRun RunInChild(const std::function<bool()>& prepare,
                           const std::function<std::string()>& work) {
    constexpr int kCouldNotPrepare = 3;
    int channel[2];
    if (pipe(channel) != 0) {
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        if (!prepare()) {
            _exit(kCouldNotPrepare);
        }
        const std::string text = work();
        const bool written =
            write(channel[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        _exit(written ? 0 : 1);
    }
    close(channel[1]);
    std::string text;
    std::string chunk(1024, '\0');
    for (ssize_t got = 0; (got = read(channel[0], chunk.data(), chunk.size())) > 0;) {
        text.append(chunk.data(), static_cast<std::size_t>(got));
    }
    close(channel[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) {
        return {};
    }
    const bool exited = WIFEXITED(status);
    return {!exited || WEXITSTATUS(status) != kCouldNotPrepare, exited && WEXITSTATUS(status) == 0,
            std::move(text)};
}

/// Gives up root for good, as the user "nobody"; true for a process that is not root anyway.
inline bool GiveUpRoot() {
    constexpr uid_t kNobody = 65534;
    return geteuid() != 0 || (setgid(kNobody) == 0 && setuid(kNobody) == 0);
}

} // namespace tallowick::testing_support
