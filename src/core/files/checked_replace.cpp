// SPDX-License-Identifier: MIT
// See checked_replace.h.
#include "files/checked_replace.h"

#include "files/file_descriptor.h"
#include "files/file_state.h"
#include "files/file_text.h"
#include "files/replace_test_hooks.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <system_error>
#include <unistd.h>

namespace tallowick {

namespace detail {

ReplaceTestHooks& ReplaceHooks() {
    static ReplaceTestHooks hooks;
    return hooks;
}

} // namespace detail

namespace {

constexpr int kReadTries = 4;
constexpr int kTempNameTries = 16;

// What `name` holds, without following a link; nothing where it holds nothing.
std::optional<struct stat> StateOf(int folder, const std::string& name) {
    struct stat state {};
    if (fstatat(folder, name.c_str(), &state, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt;
    }
    return state;
}

// Whether `state` is of the file `file` described, its content as it was then: the same file,
// size and modification time. Not its change time, which an exchange of names moves on.
bool SameFile(const std::optional<struct stat>& state, const struct stat& file) {
    return state && state->st_dev == file.st_dev && state->st_ino == file.st_ino &&
           state->st_size == file.st_size && SameTime(state->st_mtim, file.st_mtim);
}

// The new text, whole and on disk, without a name where the file system allows; else under a
// hidden name the guard watches.
struct NewFile {
    FileDescriptor file;
    struct stat state {};   ///< once written and synced
    std::string hiddenName; ///< empty while it has none
    std::optional<detail::HiddenNameGuard::Ticket> ticket;
};

// Makes the new file under a hidden name, as where the file system has no unnamed files.
int CreateHidden(NewFile& made, detail::HiddenNameGuard& guard) {
    int error = EEXIST;
    for (int i = 0; i < kTempNameTries && error == EEXIST; ++i) {
        made.hiddenName = detail::RandomTempName();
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
        made.hiddenName.clear();
    }
    return error;
}

std::variant<NewFile, int> WrittenFile(int folder, std::string_view text, mode_t mode,
                                       detail::HiddenNameGuard& guard) {
    NewFile made;
    made.file = FileDescriptor(openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (!made.file.IsOpen() || access("/proc/self/fd", X_OK) != 0) {
        made.file.Close();
        if (const int error = CreateHidden(made, guard)) {
            return error;
        }
    }
    if (const int error = WriteAll(made.file.Get(), text)) {
        return error;
    }
    if (fchmod(made.file.Get(), mode) != 0 || fsync(made.file.Get()) != 0 ||
        fstat(made.file.Get(), &made.state) != 0) {
        return errno;
    }
    return made;
}

// Links the unnamed file under `name`; gives 0 or the errno (EEXIST where the name is taken).
int LinkUnnamed(const NewFile& made, int folder, const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(made.file.Get());
    return linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

// Gives the unnamed file the hidden name an exchange needs, watched from its first moment.
// Gives 0 or the errno.
int LinkHidden(NewFile& made, int folder, detail::HiddenNameGuard& guard) {
    int error = EEXIST;
    for (int i = 0; i < kTempNameTries && error == EEXIST; ++i) {
        made.hiddenName = detail::RandomTempName();
        made.ticket = guard.Watch(made.hiddenName, {made.state.st_dev, made.state.st_ino});
        error = LinkUnnamed(made, folder, made.hiddenName);
        if (error != 0) {
            if (made.ticket) {
                guard.Forget(*made.ticket);
                made.ticket.reset();
            }
            made.hiddenName.clear();
        }
    }
    return error;
}

// Names the new file where there was none, never over a file made there meanwhile. Gives 0,
// kFileChanged or the errno.
int NameNew(NewFile& made, int folder, const std::string& name) {
    const int error = made.hiddenName.empty() ? LinkUnnamed(made, folder, name)
                                              : (renameat2(folder, made.hiddenName.c_str(), folder,
                                                           name.c_str(), RENAME_NOREPLACE) == 0
                                                     ? 0
                                                     : errno);
    if (error == 0) {
        made.hiddenName.clear();
    }
    return error == EEXIST ? kFileChanged : error;
}

bool ExchangeUnsupported(int error) {
    return error == EINVAL || error == ENOTSUP || error == ENOSYS;
}

// Whether the file at the name is still the one read, its bytes too: the last look where names
// cannot be exchanged, and the new file is renamed over it.
bool StillAsRead(int folder, const std::string& name, const FileAsRead& read) {
    if (!IsUnchanged(folder, name, read)) {
        return false;
    }
    const auto again = ReadFileAsIs(folder, name, read.text.size());
    const auto* file = std::get_if<FileAsRead>(&again);
    return file != nullptr && file->exists && SameContentState(read.state, file->state) &&
           file->text == read.text;
}

// The name was saved meanwhile: the version the exchange took out of it, now under the hidden
// name, takes it back, and the new file goes back under the hidden name. Nothing of another
// program's is ever left without a name: where the name is gone, theirs takes it unless it was
// taken since; where it was saved once more, the exchange back brings that newer version out,
// which takes the name again. Gives kFileChanged, or the errno of an exchange back that failed
// while the name was there.
int GiveBack(int folder, const std::string& name, NewFile& made) {
    const char* hidden = made.hiddenName.c_str();
    if (renameat2(folder, hidden, folder, name.c_str(), RENAME_EXCHANGE) != 0) {
        const int error = errno;
        if (renameat2(folder, hidden, folder, name.c_str(), RENAME_NOREPLACE) == 0) {
            made.hiddenName.clear();
            return kFileChanged;
        }
        return error == ENOENT ? kFileChanged : error;
    }
    if (!SameFile(StateOf(folder, made.hiddenName), made.state)) {
        renameat2(folder, hidden, folder, name.c_str(), RENAME_EXCHANGE);
    }
    return kFileChanged;
}

// Puts the new file, under its hidden name, in the place of the old one, and the old one under
// the hidden name, which the guard removes should the process be killed now. Gives 0,
// kFileChanged (the names as they were), or the errno.
int ExchangeChecked(int folder, const std::string& name, NewFile& made, const FileAsRead& read,
                    detail::HiddenNameGuard& guard) {
    const std::string hidden = made.hiddenName;
    const auto oldTicket = guard.Watch(hidden, {read.state.st_dev, read.state.st_ino});
    struct ForgetOld {
        detail::HiddenNameGuard& guard;
        const std::optional<detail::HiddenNameGuard::Ticket>& ticket;
        ~ForgetOld() {
            if (ticket) {
                guard.Forget(*ticket);
            }
        }
    } forgetOld{guard, oldTicket};
    if (const auto hook = detail::ReplaceHooks().beforeExchange) {
        hook(name);
    }
    // Looked at once more after the new text was synced, which may take seconds: a version
    // saved in place within one tick of the modification time shows only in the change time.
    if (!IsUnchanged(folder, name, read)) {
        return kFileChanged;
    }
    if (renameat2(folder, hidden.c_str(), folder, name.c_str(), RENAME_EXCHANGE) != 0) {
        const int error = errno;
        if (!ExchangeUnsupported(error)) {
            return error;
        }
        if (!StillAsRead(folder, name, read)) {
            return kFileChanged;
        }
        if (renameat(folder, hidden.c_str(), folder, name.c_str()) != 0) {
            return errno;
        }
        made.hiddenName.clear();
        return 0;
    }
    if (const auto hook = detail::ReplaceHooks().afterExchange) {
        hook(name);
    }
    // Its change time is the exchange's now: the rest tells whether it was written meanwhile.
    if (!SameFile(StateOf(folder, hidden), read.state)) {
        return GiveBack(folder, name, made);
    }
    unlinkat(folder, hidden.c_str(), 0);
    made.hiddenName.clear();
    return 0;
}

// Removes the new file's hidden name while it holds the new file as written; else what it holds
// is another program's, and it is said.
void RemoveHidden(int folder, const NewFile& made, Replacement& result) {
    if (SameFile(StateOf(folder, made.hiddenName), made.state)) {
        unlinkat(folder, made.hiddenName.c_str(), 0);
    } else if (StateOf(folder, made.hiddenName)) {
        result.setAside = made.hiddenName;
    }
}

} // namespace

bool IsUnchanged(int folder, const std::string& name, const FileAsRead& read) {
    struct stat now {};
    if (fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
        return !read.exists && errno == ENOENT;
    }
    return read.exists && SameContentState(read.state, now);
}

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
            // Replaced through a link, the link would become a file: the file it leads to is
            // left to its owner.
            if (errno == ELOOP) {
                return std::string("is a symbolic link, which is not followed");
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

Replacement ReplaceIfUnchanged(int folder, const std::string& name, std::string_view text,
                               const FileAsRead& read, detail::HiddenNameGuard& guard) {
    if (!IsUnchanged(folder, name, read)) {
        return {kFileChanged, {}};
    }
    const mode_t mode = read.exists ? read.state.st_mode & 07777 : 0644;
    auto written = WrittenFile(folder, text, mode, guard);
    if (const int* error = std::get_if<int>(&written)) {
        return {*error, {}};
    }
    NewFile& made = std::get<NewFile>(written);
    Replacement result;
    if (!read.exists) {
        result.error = NameNew(made, folder, name);
    } else {
        result.error = made.hiddenName.empty() ? LinkHidden(made, folder, guard) : 0;
        if (result.error == 0) {
            result.error = ExchangeChecked(folder, name, made, read, guard);
        }
    }
    if (!made.hiddenName.empty()) {
        RemoveHidden(folder, made, result);
    }
    if (made.ticket) {
        guard.Forget(*made.ticket);
    }
    if (result.error == 0) {
        // The name is the new file's already: a folder that cannot be synced weakens only how
        // surely that outlives a power cut, which nothing here can mend.
        fsync(folder);
    }
    return result;
}

int RemoveIfUnchanged(int folder, const std::string& name, const FileAsRead& read) {
    if (!IsUnchanged(folder, name, read)) {
        return kFileChanged;
    }
    if (unlinkat(folder, name.c_str(), 0) != 0) {
        return errno;
    }
    fsync(folder);
    return 0;
}

} // namespace tallowick
