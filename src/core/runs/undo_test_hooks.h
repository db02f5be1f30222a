// SPDX-License-Identifier: MIT
// A seam in the undo that tests use to meet a file system they cannot mount. In a header of its
// own, which no public header of the undo includes.
#pragma once

namespace tallowick::detail {

/// Outside tests it keeps its default.
struct UndoTestHooks {
    /// Renames refuse every flag (EINVAL), as where a file system cannot exchange two names or
    /// keep a name from being replaced (FAT through FUSE, some network file systems).
    bool renameFlagsRefused = false;
};

/// The hooks of this process.
UndoTestHooks& UndoHooks();

} // namespace tallowick::detail
