// SPDX-License-Identifier: MIT
// See hidden_name_guard.h; the helper's side lives here too, as it reads what this side sends.
#include "files/hidden_name_guard.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tallowick::detail {

namespace {

// A file name's most bytes: besides hidden names, the guard watches a copy's moment under a
// name in the trash, which is the target's name.
constexpr std::size_t kMaxName = NAME_MAX;
// Every watched name belongs to a file this process holds open, so the descriptor limit bounds
// how many are watched at once.
constexpr std::size_t kMaxTickets = std::size_t{1} << 16;

/// One message to the helper: the slot `ticket` now holds the name, or is free again when the
/// name is empty. Sent whole, as one packet.
struct Message {
    std::uint32_t ticket = 0;
    std::uint32_t nameSize = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::array<char, kMaxName> name{};
};

std::size_t TicketCount() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return kMaxTickets;
    }
    return std::clamp<std::size_t>(static_cast<std::size_t>(limit.rlim_cur), 1, kMaxTickets);
}

// Closes every descriptor but the three kept, without opening any.
void CloseAllBut(std::array<int, 3> kept) {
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

bool Holds(int folder, const Message& entry) {
    std::array<char, kMaxName + 1> name{};
    std::memcpy(name.data(), entry.name.data(), entry.nameSize);
    struct stat info {};
    return fstatat(folder, name.data(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           static_cast<std::uint64_t>(info.st_dev) == entry.device &&
           static_cast<std::uint64_t>(info.st_ino) == entry.inode;
}

// The helper, in a child process forked from a process that may have other threads: only
// system calls from here on, no memory from the heap, no locks.
[[noreturn]] void RunHelper(int channel, int folder, std::size_t tickets) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (const int signal : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGPIPE, SIGTSTP}) {
        sigaction(signal, &ignore, nullptr);
    }
    // Its own process group: a signal to the program's group, from the terminal or a kill of
    // the group, leaves it to clean up after the program.
    setpgid(0, 0);
    CloseAllBut({channel, folder, STDERR_FILENO});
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
        if (got == sizeof message && message.ticket < tickets && message.nameSize <= kMaxName) {
            table[message.ticket] = message;
        }
    }
    for (std::size_t i = 0; i < tickets; ++i) {
        if (table[i].nameSize > 0 && Holds(folder, table[i])) {
            std::array<char, kMaxName + 1> name{};
            std::memcpy(name.data(), table[i].name.data(), table[i].nameSize);
            unlinkat(folder, name.data(), 0);
        }
    }
    _exit(0);
}

} // namespace

HiddenNameGuard::HiddenNameGuard(int folder) : m_folder(folder) {}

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
    const std::lock_guard lock(m_mutex);
    if (name.size() > kMaxName || (m_helper < 0 && !StartHelper()) || m_freeTickets.empty() ||
        !m_channel.IsOpen()) {
        return std::nullopt;
    }
    const Ticket ticket = m_freeTickets.back();
    m_freeTickets.pop_back();
    Send(ticket, name, identity);
    return ticket;
}

void HiddenNameGuard::Forget(Ticket ticket) {
    const std::lock_guard lock(m_mutex);
    Send(ticket, {}, {});
    m_freeTickets.push_back(ticket);
}

bool HiddenNameGuard::StartHelper() {
    if (m_startFailed) {
        return false;
    }
    int channel[2];
    // Packets, so that each message arrives whole; a socket, so that a helper gone by now
    // makes a send fail rather than raise SIGPIPE.
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, channel) != 0) {
        m_startFailed = true;
        return false;
    }
    const std::size_t tickets = TicketCount();
    const pid_t helper = fork();
    if (helper == 0) {
        RunHelper(channel[1], m_folder, tickets);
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

void HiddenNameGuard::Send(Ticket ticket, std::string_view name, FileIdentity identity) {
    if (!m_channel.IsOpen()) {
        return;
    }
    Message message;
    message.ticket = ticket;
    message.nameSize = static_cast<std::uint32_t>(name.size());
    message.device = static_cast<std::uint64_t>(identity.device);
    message.inode = static_cast<std::uint64_t>(identity.inode);
    std::copy(name.begin(), name.end(), message.name.begin());
    ssize_t sent = 0;
    do {
        sent = send(m_channel.Get(), &message, sizeof message, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent != static_cast<ssize_t>(sizeof message)) {
        m_channel.Close(); // the helper is gone: nothing is watched any more
    }
}

} // namespace tallowick::detail
