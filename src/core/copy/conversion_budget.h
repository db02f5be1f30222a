// SPDX-License-Identifier: MIT
// The memory the conversions of pictures in flight take together: each waits for its share,
// estimated from the picture's header before it is decoded, so that large pictures are
// converted one after another rather than all at once beyond what the machine holds.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>

namespace tallowick {

/// The memory all conversions in flight may take together when nothing limits the process
/// further: two of the largest progressive JPEGs allowed, with their coefficients.
inline constexpr std::uint64_t kConversionMemory = std::uint64_t{768} << 20;

class ConversionBudget;

/// One conversion's share of the budget: first a place in the line, then, once waited for, the
/// bytes granted; given back when dropped.
class MemoryShare {
public:
    MemoryShare() = default;
    MemoryShare(MemoryShare&& other) noexcept;
    MemoryShare& operator=(MemoryShare&& other) noexcept;
    MemoryShare(const MemoryShare&) = delete;
    MemoryShare& operator=(const MemoryShare&) = delete;
    ~MemoryShare();

    /// Waits until every share queued before this one has been granted or dropped and `bytes`
    /// fit beside those held (or nothing is held: a share larger than the budget goes alone).
    /// Gives false, granting nothing, when `stop` is set first.
    bool Wait(std::uint64_t bytes, const std::atomic<bool>* stop);
    /// Keeps `bytes` of what was granted (what is still held when the work is done) and gives
    /// the rest back.
    void Keep(std::uint64_t bytes);
    std::uint64_t Held() const { return m_bytes; }

private:
    friend class ConversionBudget;
    MemoryShare(ConversionBudget* budget, std::uint64_t ticket)
        : m_budget(budget), m_ticket(ticket) {}
    void Drop();

    ConversionBudget* m_budget = nullptr;
    std::uint64_t m_ticket = 0;
    bool m_granted = false;
    std::uint64_t m_bytes = 0;
};

/// Shares of memory granted in the order they were queued: the copy loop queues its
/// conversions in the order it takes their results, so that none waits for memory held by a
/// conversion the loop takes only after it.
class ConversionBudget {
public:
    explicit ConversionBudget(std::uint64_t bytes) : m_total(bytes) {}

    /// The budget every copy loop of the process shares: kConversionMemory, or less where the
    /// address space the process may take (RLIMIT_AS) leaves less room.
    static ConversionBudget& Shared();

    /// A place at the end of the line.
    MemoryShare Queue();

    std::uint64_t Total() const { return m_total; }
    /// The most bytes held at once so far.
    std::uint64_t MostHeld() const;

private:
    friend class MemoryShare;

    std::uint64_t m_total;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::uint64_t m_nextTicket = 0;
    std::set<std::uint64_t> m_waiting; ///< tickets queued and neither granted nor dropped
    std::uint64_t m_held = 0;
    std::uint64_t m_mostHeld = 0;
};

} // namespace tallowick
