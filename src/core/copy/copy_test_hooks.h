// SPDX-License-Identifier: MIT
// Seams in the copy that tests use to stop it at a known step or to see what each step gave. In
// a header of their own, which no public header of the copy includes.
#pragma once

#include <cerrno>
#include <string_view>

namespace tallowick::detail {

/// Seams through which tests reach the middle of a copy at a known point, without timing races.
/// Outside tests they keep their defaults.
struct CopyTestHooks {
    /// Called with the open source file after each stretch of its content is copied.
    void (*afterStretch)(int source) = nullptr;
    /// Writes every copy under a hidden name first, as on a file system without unnamed files.
    bool namedTemporaryFiles = false;
    /// Called after each step that makes a copy durable or named has run, with the name it
    /// concerned and its result (0 or the errno): "create" (a copy's file made under a hidden
    /// name, with that name), "written" (the copy's content, with the target's name), "syncfs"
    /// (the destination's file system, for a batch of copies), "fsync" (one copy's content, with
    /// the target's name), "link" and "rename" (with the name given), "close" (a copy under a
    /// hidden name, with that name, before it is renamed) and "sync folder" (the destination
    /// folder's entries).
    /// "syncfs" and "fsync" come from the thread that makes a batch durable, at the same time as
    /// the next batch is written; "write out" (a stretch of a large copy started for the disk,
    /// without a name) from a thread of its own.
    void (*onStep)(std::string_view step, std::string_view name, int error) = nullptr;
    /// Called just before a durable copy is given its name, with that name.
    void (*beforeName)(std::string_view name) = nullptr;
};

/// The hooks of this process.
CopyTestHooks& TestHooks();

/// Tells the onStep hook that `step` on `name` has run and ended with `error` (0 or an errno),
/// and gives `error` back: a call and its report make one expression, so the report is always
/// of a call that was made.
int Reported(std::string_view step, std::string_view name, int error);

/// The error a system call that gives 0 or -1 ended with: 0, or the errno it set.
inline int CallError(int result) {
    return result == 0 ? 0 : errno;
}

} // namespace tallowick::detail
