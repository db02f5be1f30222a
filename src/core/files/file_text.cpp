// SPDX-License-Identifier: MIT
// See file_text.h.
#include "files/file_text.h"

#include "files/file_descriptor.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tallowick {

namespace {

constexpr std::size_t kReadStep = std::size_t{1} << 16;

UnreadText Failed(int error) {
    return {UnreadText::Why::Failed, error};
}

// Reads what `fd` holds after the `filled` bytes of `text` into it, growing it as it goes;
// gives 0 at the end, or the errno. Stops once `text` holds more than `largest` bytes.
int ReadRest(int fd, std::string& text, std::size_t filled, std::uint64_t largest) {
    for (;;) {
        if (filled == text.size()) {
            text.resize(text.size() + kReadStep);
        }
        const ssize_t got = read(fd, text.data() + filled, text.size() - filled);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return errno;
        }
        filled += static_cast<std::size_t>(got);
        if (got == 0 || filled > largest) {
            text.resize(filled);
            return 0;
        }
    }
}

// Waits until `fd`, which does not block, has something to read; gives 0 or the errno.
int WaitForInput(int fd) {
    pollfd wanted{fd, POLLIN, 0};
    while (poll(&wanted, 1, -1) < 0) {
        if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

// "1 MiB", "1024 MiB": a limit as the messages give it, in whole MiB rounded up.
std::string Mebibytes(std::uint64_t bytes) {
    return std::to_string((bytes + kMebibyte - 1) / kMebibyte) + " MiB";
}

} // namespace

std::variant<std::string, UnreadText> ReadRegularFile(const std::string& path,
                                                      std::uint64_t largest) {
    // Without waiting: a named pipe with no writer would hold the open, as a terminal would
    // become the program's own without O_NOCTTY.
    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.IsOpen()) {
        // A socket cannot be opened at all.
        return errno == ENXIO ? UnreadText{UnreadText::Why::NotRegularFile} : Failed(errno);
    }
    return ReadOpenRegularFile(file.Get(), largest);
}

std::variant<std::string, UnreadText> ReadOpenRegularFile(int fd, std::uint64_t largest) {
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        return Failed(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return UnreadText{UnreadText::Why::NotRegularFile};
    }
    const auto size = static_cast<std::uint64_t>(std::max<off_t>(info.st_size, 0));
    if (size > largest) {
        return UnreadText{UnreadText::Why::TooLarge, 0, size, largest};
    }
    // Read at its size in one piece: a string grown as it reads would take twice the memory at
    // its peak. Some files (those of /proc) say they are empty and are not, or grow meanwhile.
    std::string text(static_cast<std::size_t>(size), '\0');
    if (const int error = ReadRest(fd, text, 0, largest)) {
        return Failed(error);
    }
    if (text.size() > largest) {
        return UnreadText{UnreadText::Why::TooLarge, 0, text.size(), largest};
    }
    return text;
}

std::variant<std::string, UnreadText> ReadStream(int fd, std::uint64_t largest,
                                                 std::uint64_t longestLine) {
    // A file given as the stream tells its size: one too large is not read at all.
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<std::uint64_t>(info.st_size) > largest) {
        return UnreadText{UnreadText::Why::TooLarge, 0, static_cast<std::uint64_t>(info.st_size),
                          largest};
    }
    std::string text;
    std::size_t line = 1;
    std::uint64_t lineLength = 0;
    for (;;) {
        const std::size_t filled = text.size();
        text.resize(filled + kReadStep);
        const ssize_t got = read(fd, text.data() + filled, kReadStep);
        text.resize(filled + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Left without waiting by whoever gave it to this program.
            if (const int error = WaitForInput(fd)) {
                return Failed(error);
            }
            continue;
        }
        if (got < 0) {
            return Failed(errno);
        }
        if (got == 0) {
            return text;
        }
        for (std::string_view rest(text.data() + filled, text.size() - filled);;) {
            const std::size_t end = std::min(rest.find('\n'), rest.size());
            lineLength += end;
            if (lineLength > longestLine) {
                return UnreadText{UnreadText::Why::LineTooLong, 0, 0, longestLine, line};
            }
            if (end == rest.size()) {
                break;
            }
            ++line;
            lineLength = 0;
            rest.remove_prefix(end + 1);
        }
        if (text.size() > largest) {
            return UnreadText{UnreadText::Why::TooLarge, 0, 0, largest};
        }
    }
}

std::string UnreadTextReason(const UnreadText& unread, std::string_view what) {
    switch (unread.why) {
    case UnreadText::Why::Failed:
        return "cannot be read: " + std::generic_category().message(unread.error);
    case UnreadText::Why::NotRegularFile:
        return "is not a regular file";
    case UnreadText::Why::TooLarge:
        return "is larger than " + Mebibytes(unread.limit) +
               (unread.size > 0 ? " (" + Mebibytes(unread.size) + ")" : std::string()) +
               "; it cannot be " + std::string(what);
    case UnreadText::Why::LineTooLong:
        return "has a line longer than " + Mebibytes(unread.limit) + " (line " +
               std::to_string(unread.line) + "); it cannot be " + std::string(what);
    }
    return {};
}

int WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return written < 0 ? errno : EIO;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

} // namespace tallowick
