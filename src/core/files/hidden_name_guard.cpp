// SPDX-License-Identifier: MIT
// See hidden_name_guard.h; the helper's side lives here too, as it reads what this side sends.
#include "files/hidden_name_guard.h"

#include "files/file_text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tallowick::detail {

std::string RandomTempName() {
    std::random_device random;
    const auto value = (std::uint64_t{random()} << 32U) | random();
    std::array<char, 16> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value, 16).ptr;
    return ".tallowick-" + std::string(digits.data(), end) + ".tmp";
}

namespace {

// A file name's most bytes: besides hidden names, the guard watches a copy's moment under a
// name in the trash, which is the target's name.
constexpr std::size_t kMaxName = NAME_MAX;
// Every watched name belongs to a file this process holds open, so the descriptor limit bounds
// how many are watched at once.
constexpr std::size_t kMaxTickets = std::size_t{1} << 16;
constexpr std::string_view kInfoSuffix = ".trashinfo";

/// One message to the helper: the slot `ticket` now holds the name, or is free again when the
/// name is empty; or, with `create`, the helper is to make the file of that name and hand it
/// over, the slot holding it from then on. Sent whole, as one packet.
struct Message {
    std::uint32_t ticket = 0;
    std::uint32_t nameSize = 0;
    std::uint32_t place = 0;  ///< 0: the folder, 1: the info folder
    std::uint32_t create = 0; ///< 1: make the file and answer
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::array<char, kMaxName> name{};
};

/// The helper's answer to a request to make a file: 0, the file's identity and the file itself
/// alongside, or the errno.
struct Answer {
    std::int32_t error = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

std::size_t TicketCount() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return kMaxTickets;
    }
    return std::clamp<std::size_t>(static_cast<std::size_t>(limit.rlim_cur), 1, kMaxTickets);
}

// Closes every descriptor but the four kept (-1 for none), without opening any.
void CloseAllBut(std::array<int, 4> kept) {
    std::sort(kept.begin(), kept.end());
    unsigned first = 0;
    for (const int fd : kept) {
        if (fd >= static_cast<int>(first)) {
            if (fd > static_cast<int>(first)) {
                close_range(first, static_cast<unsigned>(fd) - 1, 0);
            }
            first = static_cast<unsigned>(fd) + 1;
        }
    }
    close_range(first, ~0U, 0);
}

// The name a message holds, as a C string.
std::array<char, kMaxName + 1> NameOf(const Message& entry) {
    std::array<char, kMaxName + 1> name{};
    std::memcpy(name.data(), entry.name.data(), entry.nameSize);
    return name;
}

bool Holds(int folder, const Message& entry) {
    struct stat info {};
    return fstatat(folder, NameOf(entry).data(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           static_cast<std::uint64_t>(info.st_dev) == entry.device &&
           static_cast<std::uint64_t>(info.st_ino) == entry.inode;
}

// Whether `folder` holds the name a .trashinfo's name tells of.
bool HoldsFileOfInfo(int folder, const Message& info) {
    std::array<char, kMaxName + 1> name = NameOf(info);
    if (info.nameSize < kInfoSuffix.size()) {
        return false;
    }
    name[info.nameSize - kInfoSuffix.size()] = '\0';
    struct stat entry {};
    return fstatat(folder, name.data(), &entry, AT_SYMLINK_NOFOLLOW) == 0;
}

// Hands the file `fd` of `entry` (or, when -1, the failure `error`) to the other end of
// `channel`.
void HandOver(int channel, int fd, const Message& entry, int error) {
    const Answer answer{error, entry.device, entry.inode};
    iovec part{const_cast<Answer*>(&answer), sizeof answer};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int))> control{};
    if (fd >= 0) {
        message.msg_control = control.data();
        message.msg_controllen = control.size();
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &fd, sizeof fd);
    }
    while (sendmsg(channel, &message, MSG_NOSIGNAL) < 0 && errno == EINTR) {
    }
}

// Makes the file a message asks for, notes it in the table before it is handed over, and
// answers.
void MakeFile(int channel, const std::array<int, 2>& folders, Message& message, Message& slot) {
    const int fd = openat(folders[message.place], NameOf(message).data(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0) {
        const int error = errno;
        if (fd >= 0) {
            unlinkat(folders[message.place], NameOf(message).data(), 0);
            close(fd);
        }
        slot.nameSize = 0;
        HandOver(channel, -1, message, error);
        return;
    }
    message.device = static_cast<std::uint64_t>(info.st_dev);
    message.inode = static_cast<std::uint64_t>(info.st_ino);
    slot = message;
    HandOver(channel, fd, message, 0);
    close(fd);
}

// Removes what the table still watches: first the names of the folder, then the .trashinfo
// files whose file did not come, which only the first step may have told.
void CleanUp(const std::array<int, 2>& folders, const Message* table, std::size_t tickets) {
    for (const std::uint32_t place : {0U, 1U}) {
        for (std::size_t i = 0; i < tickets; ++i) {
            const Message& entry = table[i];
            if (entry.nameSize > 0 && entry.place == place && Holds(folders[place], entry) &&
                (place == 0 || !HoldsFileOfInfo(folders[0], entry))) {
                unlinkat(folders[place], NameOf(entry).data(), 0);
            }
        }
    }
}

// The helper, in a child process forked from a process that may have other threads: only
// system calls from here on, no memory from the heap, no locks.
[[noreturn]] void RunHelper(int channel, std::array<int, 2> folders, std::size_t tickets) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (const int signal : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGPIPE, SIGTSTP}) {
        sigaction(signal, &ignore, nullptr);
    }
    // Its own process group: a signal to the program's group, from the terminal or a kill of
    // the group, leaves it to clean up after the program.
    setpgid(0, 0);
    CloseAllBut({channel, folders[0], folders[1], STDERR_FILENO});
    void* memory = mmap(nullptr, tickets * sizeof(Message), PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        _exit(1);
    }
    auto* table = static_cast<Message*>(memory);
    for (;;) {
        Message message;
        const ssize_t got = recv(channel, &message, sizeof message, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break; // the program closed its end, or is gone
        }
        if (got != sizeof message || message.ticket >= tickets || message.nameSize > kMaxName ||
            message.place > 1 || folders[message.place] < 0) {
            continue;
        }
        if (message.create != 0) {
            MakeFile(channel, folders, message, table[message.ticket]);
        } else {
            table[message.ticket] = message;
        }
    }
    CleanUp(folders, table, tickets);
    _exit(0);
}

} // namespace

HiddenNameGuard::HiddenNameGuard(int folder, int infoFolder)
    : m_folder(folder), m_infoFolder(infoFolder) {}

int HiddenNameGuard::FolderOf(Place place) const {
    return place == Place::Folder ? m_folder : m_infoFolder;
}

HiddenNameGuard::~HiddenNameGuard() {
    if (m_helper < 0) {
        return;
    }
    m_channel.Close();
    while (waitpid(m_helper, nullptr, 0) < 0 && errno == EINTR) {
    }
}

std::optional<HiddenNameGuard::Ticket> HiddenNameGuard::Watch(std::string_view name,
                                                              FileIdentity identity) {
    return WatchIn(Place::Folder, name, identity);
}

std::optional<HiddenNameGuard::Ticket> HiddenNameGuard::WatchIn(Place place, std::string_view name,
                                                                FileIdentity identity) {
    const std::lock_guard lock(m_mutex);
    if (name.size() > kMaxName || (m_helper < 0 && !StartHelper()) || m_freeTickets.empty() ||
        !m_channel.IsOpen()) {
        return std::nullopt;
    }
    const Ticket ticket = m_freeTickets.back();
    m_freeTickets.pop_back();
    Send(ticket, name, identity, place, false);
    return ticket;
}

std::variant<HiddenNameGuard::Created, int> HiddenNameGuard::Create(std::string_view name) {
    return CreateIn(Place::Folder, name);
}

std::variant<HiddenNameGuard::Created, int> HiddenNameGuard::CreateInfo(std::string_view name,
                                                                        std::string_view text) {
    if (m_infoFolder < 0) {
        return EBADF;
    }
    if (auto linked = CreateByLink(Place::InfoFolder, name, text)) {
        return std::move(*linked);
    }
    auto created = CreateIn(Place::InfoFolder, name);
    if (auto* made = std::get_if<Created>(&created)) {
        if (const int error = WriteAll(made->file.Get(), text)) {
            unlinkat(m_infoFolder, std::string(name).c_str(), 0);
            if (made->ticket) {
                Forget(*made->ticket);
            }
            return error;
        }
    }
    return created;
}

std::optional<std::variant<HiddenNameGuard::Created, int>>
HiddenNameGuard::CreateByLink(Place place, std::string_view name, std::string_view text) {
    const int folder = FolderOf(place);
    FileDescriptor file(openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR));
    struct stat info {};
    if (!file.IsOpen() || fstat(file.Get(), &info) != 0) {
        return std::nullopt; // no unnamed files here: the helper makes it
    }
    // Whole before it has a name: no program finds it half written.
    if (const int error = WriteAll(file.Get(), text)) {
        return error;
    }
    // Watched by its identity before it has the name, and a name that is taken fails the link.
    const std::optional<Ticket> ticket = WatchIn(place, name, {info.st_dev, info.st_ino});
    const std::string self = "/proc/self/fd/" + std::to_string(file.Get());
    if (linkat(AT_FDCWD, self.c_str(), folder, std::string(name).c_str(), AT_SYMLINK_FOLLOW) != 0) {
        const int error = errno;
        if (ticket) {
            Forget(*ticket);
        }
        if (error == ENOENT) {
            return std::nullopt; // no /proc to tell the file's path: the helper makes it
        }
        return error;
    }
    return Created{std::move(file), ticket, {info.st_dev, info.st_ino}};
}

std::variant<HiddenNameGuard::Created, int> HiddenNameGuard::CreateIn(Place place,
                                                                      std::string_view name) {
    if (name.size() > kMaxName) {
        return ENAMETOOLONG;
    }
    const std::lock_guard lock(m_mutex);
    if ((m_helper < 0 && !StartHelper()) || m_freeTickets.empty() || !m_channel.IsOpen()) {
        return CreateUnwatched(place, name);
    }
    const Ticket ticket = m_freeTickets.back();
    m_freeTickets.pop_back();
    auto created = CreateThroughHelper(place, name, ticket);
    if (!std::holds_alternative<Created>(created)) {
        m_freeTickets.push_back(ticket);
    }
    if (!m_channel.IsOpen()) {
        return CreateUnwatched(place, name); // the helper is gone: nothing is watched any more
    }
    return created;
}

std::variant<HiddenNameGuard::Created, int>
HiddenNameGuard::CreateUnwatched(Place place, std::string_view name) const {
    const int folder = FolderOf(place);
    FileDescriptor file(openat(folder, std::string(name).c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                               S_IRUSR | S_IWUSR));
    struct stat info {};
    if (!file.IsOpen()) {
        return errno;
    }
    if (fstat(file.Get(), &info) != 0) {
        const int error = errno;
        unlinkat(folder, std::string(name).c_str(), 0);
        return error;
    }
    return Created{std::move(file), std::nullopt, {info.st_dev, info.st_ino}};
}

std::variant<HiddenNameGuard::Created, int>
HiddenNameGuard::CreateThroughHelper(Place place, std::string_view name, Ticket ticket) {
    if (!Send(ticket, name, {}, place, true)) {
        return EPIPE;
    }
    Answer answer;
    iovec part{&answer, sizeof answer};
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int))> control{};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control.data();
    message.msg_controllen = control.size();
    ssize_t got = 0;
    do {
        got = recvmsg(m_channel.Get(), &message, MSG_CMSG_CLOEXEC);
    } while (got < 0 && errno == EINTR);
    if (got != static_cast<ssize_t>(sizeof answer)) {
        m_channel.Close();
        return EPIPE;
    }
    if (answer.error != 0) {
        return answer.error;
    }
    const cmsghdr* header = CMSG_FIRSTHDR(&message);
    if (header == nullptr || header->cmsg_type != SCM_RIGHTS || (message.msg_flags & MSG_CTRUNC)) {
        // Made and watched, but this process may open no more files: it goes again.
        unlinkat(FolderOf(place), std::string(name).c_str(), 0);
        Send(ticket, {}, {}, Place::Folder, false);
        return EMFILE;
    }
    int fd = -1;
    std::memcpy(&fd, CMSG_DATA(header), sizeof fd);
    return Created{FileDescriptor(fd),
                   ticket,
                   {static_cast<dev_t>(answer.device), static_cast<ino_t>(answer.inode)}};
}

void HiddenNameGuard::Forget(Ticket ticket) {
    const std::lock_guard lock(m_mutex);
    Send(ticket, {}, {}, Place::Folder, false);
    m_freeTickets.push_back(ticket);
}

bool HiddenNameGuard::StartHelper() {
    if (m_startFailed) {
        return false;
    }
    int channel[2];
    // Packets, so that each message arrives whole; a socket, so that a helper gone by now
    // makes a send fail rather than raise SIGPIPE, and files can be handed over.
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, channel) != 0) {
        m_startFailed = true;
        return false;
    }
    const std::size_t tickets = TicketCount();
    const pid_t helper = fork();
    if (helper == 0) {
        RunHelper(channel[1], {m_folder, m_infoFolder}, tickets);
    }
    close(channel[1]);
    if (helper < 0) {
        close(channel[0]);
        m_startFailed = true;
        return false;
    }
    m_helper = helper;
    m_channel = FileDescriptor(channel[0]);
    m_freeTickets.resize(tickets);
    for (std::size_t i = 0; i < tickets; ++i) {
        m_freeTickets[i] = static_cast<Ticket>(tickets - 1 - i);
    }
    return true;
}

bool HiddenNameGuard::Send(Ticket ticket, std::string_view name, FileIdentity identity, Place place,
                           bool create) {
    if (!m_channel.IsOpen()) {
        return false;
    }
    Message message;
    message.ticket = ticket;
    message.nameSize = static_cast<std::uint32_t>(name.size());
    message.place = static_cast<std::uint32_t>(place);
    message.create = create ? 1 : 0;
    message.device = static_cast<std::uint64_t>(identity.device);
    message.inode = static_cast<std::uint64_t>(identity.inode);
    std::copy(name.begin(), name.end(), message.name.begin());
    ssize_t sent = 0;
    do {
        sent = send(m_channel.Get(), &message, sizeof message, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent != static_cast<ssize_t>(sizeof message)) {
        m_channel.Close(); // the helper is gone: nothing is watched any more
        return false;
    }
    return true;
}

} // namespace tallowick::detail
