// SPDX-License-Identifier: MIT
#pragma once

#include <csignal>
#include <functional>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/mount.h>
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

/// Runs `work` in a child process whose standard error is a pipe, and waits for the child to end
/// and for every process holding the pipe to close it: a helper the child started, which keeps
/// standard error open until it has done its work, has then finished too. Gives the child's wait
/// status, or nothing when there was no child to wait for.
inline std::optional<int> RunWithErrorsPiped(const std::function<void()>& work) {
    int errors[2];
    if (pipe(errors) != 0) {
        return std::nullopt;
    }
    const pid_t child = fork();
    if (child == 0) {
        dup2(errors[1], STDERR_FILENO);
        close(errors[0]);
        close(errors[1]);
        work();
        _exit(0);
    }
    close(errors[1]);
    int status = 0;
    const bool waited = child > 0 && waitpid(child, &status, 0) == child;
    char buffer[256];
    while (read(errors[0], buffer, sizeof buffer) > 0) {
    }
    close(errors[0]);
    return waited ? std::optional<int>(status) : std::nullopt;
}

/// Whether a wait status is that of a process killed by SIGKILL.
inline bool KilledBySigkill(std::optional<int> status) {
    return status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL;
}

/// Puts this process in a mount namespace of its own whose /proc is an empty folder, as on a
/// system without /proc (no path of an open file to link it by); true when it could, which
/// needs root. For a child process only: the namespace is for good.
inline bool HideProc() {
    return unshare(CLONE_NEWNS) == 0 &&
           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("none", "/proc", "tmpfs", 0, nullptr) == 0;
}

/// Gives up root for good, as the user "nobody"; true for a process that is not root anyway.
inline bool GiveUpRoot() {
    constexpr uid_t kNobody = 65534;
    return geteuid() != 0 || (setgid(kNobody) == 0 && setuid(kNobody) == 0);
}

} // namespace tallowick::testing_support
