// SPDX-License-Identifier: MIT
// What the copy loop changes or asks of the whole process while it runs: the open files it may
// have (the signal of a file over the size limit is held off in files/file_size_signal.h).
// Process-wide state shared by loops that run at the same time, kept apart from the batch
// pipeline that uses it.
#pragma once

#include <cstddef>

namespace tallowick::detail {

/// The most copies one batch may hold: half of the descriptors this process may still open
/// (two batches are in hand, each holding one per copy) less `spare`, at least 1 and at most
/// `largest`.
std::size_t BatchFilesAllowed(std::size_t largest, std::size_t spare);

/// While copy loops run, the soft limit of open files is raised toward the hard limit, as far as
/// the files open now and `wanted` more, and put back when the last loop ends (unless someone
/// else changed it meanwhile). The soft limit is kept low (often 1024) for programs that watch
/// descriptors with select(), which cannot take those from 1024 on: this program watches none
/// that way and runs no other program, and its one child, the hidden-name guard's helper, runs
/// nothing else either, so no program that might use select() inherits the raised limit.
class OpenFileLimitRaised {
public:
    explicit OpenFileLimitRaised(std::size_t wanted);
    ~OpenFileLimitRaised();
    OpenFileLimitRaised(const OpenFileLimitRaised&) = delete;
    OpenFileLimitRaised& operator=(const OpenFileLimitRaised&) = delete;
};

} // namespace tallowick::detail
