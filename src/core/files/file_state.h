// SPDX-License-Identifier: MIT
// Whether a file is still as it was when first looked at: what a copy or a conversion checks
// after reading its source, so that a source written meanwhile fails rather than gives a mix.
#pragma once

#include <sys/stat.h>

namespace tallowick {

inline bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

/// Whether `after` describes the same file as `before` with the same content. The change time
/// moves with every write, also one whose writer puts the modification time back (as
/// `rsync --inplace -t` does), and no program can set it.
inline bool SameContentState(const struct stat& before, const struct stat& after) {
    return before.st_dev == after.st_dev && before.st_ino == after.st_ino &&
           before.st_size == after.st_size && SameTime(before.st_mtim, after.st_mtim) &&
           SameTime(before.st_ctim, after.st_ctim);
}

} // namespace tallowick
