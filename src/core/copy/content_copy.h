// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <sys/types.h>

namespace tallowick {

/// Copies the content of the open file `source`, `size` bytes long when the copy began, into
/// the open, empty file `target`. Uses a reflink where the file system shares blocks, else the
/// kernel's in-kernel copy, else reads and writes; holes of a sparse source stay holes wherever
/// the file system reports them. A source whose size reads 0 is read to its end, since some
/// files (those under /proc) have content but report no size. Stops at once when `abandon` is
/// set. Returns 0, or the errno of the step that failed: ENODATA when the source ended before
/// `size` bytes, ECANCELED when abandoned.
int CopyFileContent(int source, int target, off_t size, const std::atomic<bool>* abandon = nullptr);

} // namespace tallowick
