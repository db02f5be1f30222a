// SPDX-License-Identifier: MIT
// Unnamed files, hidden temporary names and the ways of naming a copy; see pending_file.h.
#include "copy/pending_file.h"

#include "copy/copy_test_hooks.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>

namespace tallowick::detail {

namespace {

constexpr int kTempNameAttempts = 16;

// Tries `attempt` with fresh hidden names until one is not taken; gives its errno or 0.
int WithFreshTempName(std::string& name, const std::function<int(const std::string&)>& attempt) {
    int error = EEXIST;
    for (int i = 0; i < kTempNameAttempts && error == EEXIST; ++i) {
        name = RandomTempName();
        error = attempt(name);
    }
    return error;
}

// An unnamed file is given a name through /proc; without /proc the copies take hidden names.
bool ProcFdAvailable() {
    static const bool available = access("/proc/self/fd", X_OK) == 0;
    return available;
}

// The errors by which a file system says it has no unnamed files.
bool UnnamedFilesUnsupported(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

} // namespace

PendingFile::PendingFile(int folder, std::shared_ptr<HiddenNameGuard> guard)
    : m_folder(folder), m_guard(std::move(guard)) {
    if (!TestHooks().namedTemporaryFiles && ProcFdAvailable()) {
        m_file = FileDescriptor(
            openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR));
        if (m_file.IsOpen() || !UnnamedFilesUnsupported(errno)) {
            m_error = m_file.IsOpen() ? 0 : errno;
            return;
        }
    }
    // Exclusively: never a file or link that is there already, whoever made it. Made by the
    // guard, so that it is watched from its first moment, and a name another file took is not.
    const int error = WithFreshTempName(m_name, [&](const std::string& name) {
        if (!m_guard) {
            m_file = FileDescriptor(openat(
                folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR));
            return m_file.IsOpen() ? 0 : errno;
        }
        auto made = m_guard->Create(name);
        if (const int* failed = std::get_if<int>(&made)) {
            return *failed;
        }
        auto& created = std::get<HiddenNameGuard::Created>(made);
        m_file = std::move(created.file);
        m_nameTicket = created.ticket;
        return 0;
    });
    m_error = Reported("create", m_name, error);
    if (m_error != 0) {
        m_name.clear();
    }
}

PendingFile::~PendingFile() {
    if (m_slot) {
        m_keeper->Release(*m_slot);
    }
    m_file.Close();
    if (!m_name.empty()) {
        unlinkat(m_folder, m_name.c_str(), 0);
        Forget(m_nameTicket);
    }
}

std::optional<HiddenNameGuard::Ticket> PendingFile::Watch(const std::string& name) const {
    struct stat info {};
    if (!m_guard || fstat(m_file.Get(), &info) != 0) {
        return std::nullopt;
    }
    return m_guard->Watch(name, FileIdentity{info.st_dev, info.st_ino});
}

void PendingFile::Forget(std::optional<HiddenNameGuard::Ticket>& ticket) const {
    if (ticket) {
        m_guard->Forget(*ticket);
        ticket.reset();
    }
}

int PendingFile::Publish(const std::string& target, bool noReplace, bool targetSeen) {
    return m_name.empty() ? PublishUnnamed(target, noReplace, targetSeen)
                          : PublishNamed(target, noReplace);
}

void PendingFile::KeepReplacedIn(ReplacedFiles& keeper, KeepingSlot slot) {
    m_keeper = &keeper;
    m_slot = std::move(slot);
}

int PendingFile::PublishKeeping(const std::string& target) {
    int error = 0;
    if (m_name.empty()) {
        error = ExchangeThroughSlot(target);
        if (error != EINVAL && error != ENOTSUP && error != ENOSYS) {
            if (error == 0) {
                KeptInSlot();
            }
            return error;
        }
    }
    bool moved = false;
    if ((error = KeepOldFile(target, moved)) != 0) {
        return error;
    }
    // The slot holds the old file now: whatever happens next, it stays.
    KeptInSlot();
    return m_name.empty() ? PublishUnnamed(target, false, !moved) : PublishNamed(target, false);
}

void PendingFile::KeptInSlot() {
    m_keeper->Kept(*m_slot);
    m_slot.reset();
}

int PendingFile::ExchangeThroughSlot(const std::string& target) {
    const int files = m_keeper->FilesFolder();
    const std::string& slot = m_slot->name;
    struct stat info {};
    std::optional<HiddenNameGuard::Ticket> ticket;
    // Watched before the link, by the copy's identity: once the names are exchanged the slot
    // holds the old file, which the guard then leaves alone.
    if (fstat(m_file.Get(), &info) == 0) {
        ticket = m_keeper->Guard()->Watch(slot, FileIdentity{info.st_dev, info.st_ino});
    }
    const std::string self = "/proc/self/fd/" + std::to_string(m_file.Get());
    int error =
        Reported("link", slot,
                 CallError(linkat(AT_FDCWD, self.c_str(), files, slot.c_str(), AT_SYMLINK_FOLLOW)));
    if (error == 0) {
        error = Reported(
            "exchange", target,
            CallError(renameat2(files, slot.c_str(), m_folder, target.c_str(), RENAME_EXCHANGE)));
        if (error != 0) {
            unlinkat(files, slot.c_str(), 0);
        }
    }
    if (ticket) {
        m_keeper->Guard()->Forget(*ticket);
    }
    if (error == 0) {
        m_file.Close();
    }
    return error;
}

int PendingFile::KeepOldFile(const std::string& target, bool& moved) const {
    const int files = m_keeper->FilesFolder();
    const std::string& slot = m_slot->name;
    const int error =
        Reported("link", slot, CallError(linkat(m_folder, target.c_str(), files, slot.c_str(), 0)));
    if (error != EPERM && error != EMLINK && error != ENOTSUP) {
        return error;
    }
    moved = true;
    return Reported("rename", slot,
                    CallError(renameat(m_folder, target.c_str(), files, slot.c_str())));
}

int PendingFile::LinkAs(const std::string& name) const {
    const std::string self = "/proc/self/fd/" + std::to_string(m_file.Get());
    return Reported(
        "link", name,
        CallError(linkat(AT_FDCWD, self.c_str(), m_folder, name.c_str(), AT_SYMLINK_FOLLOW)));
}

int PendingFile::PublishUnnamed(const std::string& target, bool noReplace, bool targetSeen) {
    if (noReplace || !targetSeen) {
        // Fails with EEXIST where the target exists, kept as asked or made meanwhile.
        const int error = LinkAs(target);
        if (error != EEXIST || noReplace) {
            if (error == 0) {
                m_file.Close();
            }
            return error;
        }
    }
    // No call links over an existing name, so the file gets a hidden name for the moment of
    // the rename. What a kill in that moment leaves, the guard removes; what a power cut leaves
    // is whole.
    std::string name;
    std::optional<HiddenNameGuard::Ticket> ticket;
    if (const int error = LinkAsHidden(name, ticket)) {
        return error;
    }
    if (const int error =
            Reported("rename", target,
                     CallError(renameat(m_folder, name.c_str(), m_folder, target.c_str())))) {
        unlinkat(m_folder, name.c_str(), 0);
        Forget(ticket);
        return error;
    }
    Forget(ticket);
    m_file.Close();
    return 0;
}

int PendingFile::LinkAsHidden(std::string& name, std::optional<HiddenNameGuard::Ticket>& ticket) {
    // Watched before the link, by the file's own identity: a name that another file has is
    // never removed, and one that is ours is watched from its first moment.
    return WithFreshTempName(name, [&](const std::string& candidate) {
        ticket = Watch(candidate);
        const int error = LinkAs(candidate);
        if (error != 0) {
            Forget(ticket);
        }
        return error;
    });
}

int PendingFile::PublishNamed(const std::string& target, bool noReplace) {
    // Some file systems (NFS among them) report a failed write only when the file closes.
    if (const int error = Reported("close", m_name, m_file.Close())) {
        return error;
    }
    const unsigned flags = noReplace ? RENAME_NOREPLACE : 0U;
    int error =
        Reported("rename", target,
                 CallError(renameat2(m_folder, m_name.c_str(), m_folder, target.c_str(), flags)));
    // A file system that cannot keep the target atomically: the caller has just seen that no
    // target exists, which is as close as it gets there.
    if (error == EINVAL && noReplace) {
        error = Reported("rename", target,
                         CallError(renameat(m_folder, m_name.c_str(), m_folder, target.c_str())));
    }
    if (error != 0) {
        return error;
    }
    m_name.clear();
    Forget(m_nameTicket);
    return 0;
}

} // namespace tallowick::detail
