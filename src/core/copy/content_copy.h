// SPDX-License-Identifier: MIT
// The bytes of one open file moved into another as fast as the file system allows (a reflink, the
// kernel's own copy, else reads and writes), holes kept. Knows nothing of names, folders or
// journals: the copier around it decides those.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <sys/types.h>

namespace tallowick {

/// What the copies into one destination have learnt about it: which ways of copying it takes.
/// Each way that fails as unsupported is not tried again.
struct ContentCopyWays {
    bool reflink = true;    ///< sharing the source's blocks (FICLONE)
    bool kernelCopy = true; ///< copy_file_range
};

/// How a content copy ended: 0, or the errno of the step that failed and which file it failed on.
struct ContentCopyResult {
    int error = 0;
    bool sourceFailed = false; ///< reading the source failed, or it ended early; not a write
};

/// Told of each stretch of the target written, as its offset and length: a caller may have it
/// written out early.
using WrittenStretch = std::function<void(off_t offset, off_t length)>;

/// Copies the content of the open file `source`, `size` bytes long when the copy began, into
/// the open, empty file `target`. Uses a reflink where the file system shares blocks, else the
/// kernel's in-kernel copy, else reads and writes; holes of a sparse source stay holes wherever
/// the file system reports them (in files of 1 MiB and more). A source whose size reads 0 is
/// read to its end, since some files (those under /proc) have content but report no size.
/// `ways` says which ways to try, and learns of those that do not work. Stops at once when
/// `abandon` is set. `written`, when given, is told of the stretches written as the copy goes
/// (a reflink writes none). Gives error 0, or the errno of the step that failed: ENODATA (from the
/// source) when the source ended before `size` bytes, ECANCELED when abandoned.
ContentCopyResult CopyFileContent(int source, int target, off_t size, ContentCopyWays& ways,
                                  const std::atomic<bool>* abandon = nullptr,
                                  const WrittenStretch& written = nullptr);

/// Writes `content` into the open, empty file `target`, in pieces so that a set `abandon` stops
/// it soon. Gives 0, or the errno of the write that failed: ECANCELED when abandoned.
int WriteContentOf(int target, std::span<const std::uint8_t> content,
                   const std::atomic<bool>* abandon = nullptr);

/// Whether the open file `file`, of `size` bytes, holds exactly what the open file `other`
/// does, read from the start of both (their offsets left as they are); false where either
/// cannot be read.
bool SameContent(int file, int other, off_t size);

/// Whether the open file `file`, of `size` bytes, holds exactly `content`; false where it
/// cannot be read.
bool HoldsContent(int file, off_t size, std::span<const std::uint8_t> content);

} // namespace tallowick
