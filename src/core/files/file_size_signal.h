// SPDX-License-Identifier: MIT
// The signal a file over the size limit would end the process with, held off while files are
// written: process-wide state shared by everything that writes at the same time.
#pragma once

namespace tallowick::detail {

/// While a copy run, its loop or an undo runs, a file over the size limit (RLIMIT_FSIZE), a copy
/// or a run's journal, fails its write with EFBIG instead of ending the process without a word.
/// Those running at the same time share it: the last one to end puts back what the program had.
class FileSizeSignalIgnored {
public:
    FileSizeSignalIgnored();
    ~FileSizeSignalIgnored();
    FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
    FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;
};

} // namespace tallowick::detail
