// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace tallowick::detail {

/// Seams through which tests reach the middle of a copy at a known point, without timing races.
/// Outside tests they keep their defaults.
struct CopyTestHooks {
    /// Called with the open source file after each stretch of its content is copied.
    void (*afterStretch)(int source) = nullptr;
    /// Writes every copy under a hidden name first, as on a file system without unnamed files.
    bool namedTemporaryFiles = false;
    /// Called at each step that makes a copy durable or named: "written" (its content, with
    /// the target's name), "sync" (the content of the copies in hand to disk), "link" and
    /// "rename" (with the name given), "sync folder". "sync" comes from the thread that makes a
    /// batch durable, at the same time as the next batch is written.
    void (*onStep)(std::string_view step, std::string_view name) = nullptr;
    /// Called just before a durable copy is given its name, with that name.
    void (*beforeName)(std::string_view name) = nullptr;
};

/// The hooks of this process.
CopyTestHooks& TestHooks();

} // namespace tallowick::detail
