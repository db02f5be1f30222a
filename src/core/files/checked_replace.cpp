// SPDX-License-Identifier: MIT
// See checked_replace.h.
#include "files/checked_replace.h"

#include "files/file_descriptor.h"
#include "files/file_state.h"
#include "files/file_text.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <optional>
#include <random>
#include <system_error>
#include <unistd.h>

namespace tallowick {

namespace {

constexpr int kReadTries = 4;
constexpr int kTempNameTries = 16;

std::string HiddenName() {
    std::random_device random;
    const auto value = (std::uint64_t{random()} << 32U) | random();
    std::array<char, 16> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value, 16).ptr;
    return ".tallowick-" + std::string(digits.data(), end) + ".tmp";
}

bool Unchanged(int folder, const std::string& name, const FileAsRead& read) {
    struct stat now {};
    if (fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
        return !read.exists && errno == ENOENT;
    }
    return read.exists && SameContentState(read.state, now);
}

// The new text, whole and on disk, without a name where the file system allows; else under a
// hidden name the guard watches. Gives its descriptor and that name (empty when unnamed), or
// the errno.
struct NewFile {
    FileDescriptor file;
    std::string hiddenName;
    std::optional<detail::HiddenNameGuard::Ticket> ticket;
};

std::variant<NewFile, int> WrittenFile(int folder, std::string_view text, mode_t mode,
                                       detail::HiddenNameGuard& guard) {
    NewFile made;
    made.file = FileDescriptor(openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (!made.file.IsOpen() || access("/proc/self/fd", X_OK) != 0) {
        made.file.Close();
        int error = EEXIST;
        for (int i = 0; i < kTempNameTries && error == EEXIST; ++i) {
            made.hiddenName = HiddenName();
            auto created = guard.Create(made.hiddenName);
            if (const int* failed = std::get_if<int>(&created)) {
                error = *failed;
                continue;
            }
            auto& file = std::get<detail::HiddenNameGuard::Created>(created);
            made.file = std::move(file.file);
            made.ticket = file.ticket;
            error = 0;
        }
        if (error != 0) {
            return error;
        }
    }
    if (const int error = WriteAll(made.file.Get(), text)) {
        return error;
    }
    if (fchmod(made.file.Get(), mode) != 0 || fsync(made.file.Get()) != 0) {
        return errno;
    }
    return made;
}

// Links the unnamed file under `name`; gives 0 or the errno (EEXIST where the name is taken).
int LinkUnnamed(const NewFile& made, int folder, const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(made.file.Get());
    return linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

bool ExchangeUnsupported(int error) {
    return error == EINVAL || error == ENOTSUP || error == ENOSYS;
}

// Puts the new file, under its hidden name, in the place of the old one, and the old one under
// the hidden name, which the guard removes should the process be killed now. Gives 0,
// kFileChanged (the names as they were), or the errno.
int ExchangeChecked(int folder, const std::string& name, const std::string& hidden,
                    const FileAsRead& read, detail::HiddenNameGuard& guard) {
    const auto oldTicket = guard.Watch(hidden, {read.state.st_dev, read.state.st_ino});
    const auto forgetOld = [&] {
        if (oldTicket) {
            guard.Forget(*oldTicket);
        }
    };
    if (renameat2(folder, hidden.c_str(), folder, name.c_str(), RENAME_EXCHANGE) != 0) {
        const int error = errno;
        forgetOld();
        if (!ExchangeUnsupported(error)) {
            return error;
        }
        // Where names cannot be exchanged: looked at just before, as close as it gets there.
        if (!Unchanged(folder, name, read)) {
            return kFileChanged;
        }
        return renameat(folder, hidden.c_str(), folder, name.c_str()) == 0 ? 0 : errno;
    }
    // Its change time is the exchange's now: the rest tells whether it was written meanwhile.
    struct stat old {};
    const bool same = fstatat(folder, hidden.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
                      old.st_dev == read.state.st_dev && old.st_ino == read.state.st_ino &&
                      old.st_size == read.state.st_size &&
                      SameTime(old.st_mtim, read.state.st_mtim);
    if (!same) {
        // Saved meanwhile: that version takes its name back.
        renameat2(folder, hidden.c_str(), folder, name.c_str(), RENAME_EXCHANGE);
        forgetOld();
        return kFileChanged;
    }
    unlinkat(folder, hidden.c_str(), 0);
    forgetOld();
    return 0;
}

} // namespace

std::variant<FileAsRead, std::string> ReadFileAsIs(int folder, const std::string& name,
                                                   std::uint64_t largest) {
    for (int i = 0; i < kReadTries; ++i) {
        FileAsRead read;
        const FileDescriptor file(openat(
            folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!file.IsOpen()) {
            if (errno == ENOENT) {
                return read;
            }
            return "cannot be opened: " + std::generic_category().message(errno);
        }
        read.exists = true;
        if (fstat(file.Get(), &read.state) != 0) {
            return "cannot be read: " + std::generic_category().message(errno);
        }
        auto text = ReadOpenRegularFile(file.Get(), largest);
        if (const auto* unread = std::get_if<UnreadText>(&text)) {
            return std::string(UnreadTextReason(*unread, "a gamelist"));
        }
        struct stat after {};
        if (fstat(file.Get(), &after) == 0 && SameContentState(read.state, after)) {
            read.text = std::move(std::get<std::string>(text));
            return read;
        }
    }
    return std::string("is being written by another program all the time");
}

int ReplaceIfUnchanged(int folder, const std::string& name, std::string_view text,
                       const FileAsRead& read, detail::HiddenNameGuard& guard) {
    if (!Unchanged(folder, name, read)) {
        return kFileChanged;
    }
    const mode_t mode = read.exists ? read.state.st_mode & 07777 : 0644;
    auto written = WrittenFile(folder, text, mode, guard);
    if (const int* error = std::get_if<int>(&written)) {
        return *error;
    }
    NewFile& made = std::get<NewFile>(written);
    const auto forgetNew = [&] {
        if (made.ticket) {
            guard.Forget(*made.ticket);
            made.ticket.reset();
        }
    };
    int error = 0;
    if (!read.exists) {
        error = made.hiddenName.empty() ? LinkUnnamed(made, folder, name)
                                        : (renameat2(folder, made.hiddenName.c_str(), folder,
                                                     name.c_str(), RENAME_NOREPLACE) == 0
                                               ? 0
                                               : errno);
        if (error == 0) {
            made.hiddenName.clear();
        }
        error = error == EEXIST ? kFileChanged : error;
    } else {
        if (made.hiddenName.empty()) {
            // The exchange needs a name: a hidden one, watched from its first moment.
            error = EEXIST;
            for (int i = 0; i < kTempNameTries && error == EEXIST; ++i) {
                made.hiddenName = HiddenName();
                struct stat info {};
                fstat(made.file.Get(), &info);
                made.ticket = guard.Watch(made.hiddenName, {info.st_dev, info.st_ino});
                error = LinkUnnamed(made, folder, made.hiddenName);
                if (error != 0) {
                    forgetNew();
                    made.hiddenName.clear();
                }
            }
        }
        if (error == 0) {
            error = ExchangeChecked(folder, name, made.hiddenName, read, guard);
            if (error == 0) {
                made.hiddenName.clear();
            }
        }
    }
    if (!made.hiddenName.empty()) {
        unlinkat(folder, made.hiddenName.c_str(), 0);
    }
    forgetNew();
    if (error == 0) {
        fsync(folder);
    }
    return error;
}

int RemoveIfUnchanged(int folder, const std::string& name, const FileAsRead& read) {
    if (!Unchanged(folder, name, read)) {
        return kFileChanged;
    }
    if (unlinkat(folder, name.c_str(), 0) != 0) {
        return errno;
    }
    fsync(folder);
    return 0;
}

} // namespace tallowick
