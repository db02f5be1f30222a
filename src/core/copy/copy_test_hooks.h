// SPDX-License-Identifier: MIT
#pragma once

namespace tallowick::detail {

/// Seams through which tests reach the middle of a copy at a known point, without timing races.
/// Outside tests they keep their defaults.
struct CopyTestHooks {
    /// Called with the open source file after each stretch of its content is copied.
    void (*afterStretch)(int source) = nullptr;
    /// Writes every copy under a hidden name first, as on a file system without unnamed files.
    bool namedTemporaryFiles = false;
};

/// The hooks of this process.
CopyTestHooks& TestHooks();

} // namespace tallowick::detail
