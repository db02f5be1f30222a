// SPDX-License-Identifier: MIT
// The whole text of a file that anything may stand in the place of: a named pipe that never
// ends, a device without an end, a file too large for memory. Plans, saved lists and the runs'
// journals are read through here, so that no input can stall or exhaust the program; and text
// written whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace tallowick {

inline constexpr std::uint64_t kMebibyte = std::uint64_t{1} << 20;

/// Why the text of a file or a stream was not read.
struct UnreadText {
    enum class Why {
        Failed,         ///< a system call failed: `error`
        NotRegularFile, ///< a named pipe, a device, a socket or a folder
        TooLarge,       ///< more than `limit` bytes
        LineTooLong,    ///< a stream whose line `line` is longer than `limit` bytes
    };
    Why why = Why::Failed;
    int error = 0;           ///< the errno, for Failed
    std::uint64_t size = 0;  ///< the file's size in bytes, for TooLarge; 0 for a stream
    std::uint64_t limit = 0; ///< the most bytes allowed, of the text or of a line
    std::size_t line = 0;    ///< for LineTooLong, from 1
};

/// Reads the whole of the regular file at `path`, following a link, if it holds no more than
/// `largest` bytes. The file is opened without waiting and looked at before anything is read,
/// so a named pipe, a device, a socket or a folder is refused at once.
std::variant<std::string, UnreadText> ReadRegularFile(const std::string& path,
                                                      std::uint64_t largest);

/// Reads the whole of the open file `fd` (opened by the caller, who may need it opened relative to
/// a folder or without following a link) if it is a regular file of no more than `largest` bytes.
std::variant<std::string, UnreadText> ReadOpenRegularFile(int fd, std::uint64_t largest);

/// Reads the stream `fd` (standard input: a pipe, a terminal or a file) to its end, if it holds
/// no more than `largest` bytes and no line of more than `longestLine` bytes: a stream has no
/// size to be looked at first (but for a file, which is refused unread when too large), and may
/// never end.
std::variant<std::string, UnreadText> ReadStream(int fd, std::uint64_t largest,
                                                 std::uint64_t longestLine);

/// What became of the text, to follow its subject ("'plan.tsv' ", "it "): "is not a regular
/// file", "is larger than 1024 MiB (1537 MiB); it cannot be a plan", "has a line longer than 1
/// MiB (line 3); it cannot be a plan", or "cannot be read: " and the errno's text. `what` names
/// what the text was to be ("a plan").
std::string UnreadTextReason(const UnreadText& unread, std::string_view what);

/// Writes the whole of `text` to `fd`, going on after a signal cut a write short; gives 0, or
/// the errno of the write that failed (EIO for one that wrote nothing).
int WriteAll(int fd, std::string_view text);

} // namespace tallowick
