// SPDX-License-Identifier: MIT
// See conversion_budget.h.
#include "copy/conversion_budget.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <sys/resource.h>
#include <utility>

namespace tallowick {

namespace {

// How often a waiting conversion looks whether it was asked to stop.
constexpr std::chrono::milliseconds kStopCheck{50};

// The address space the process takes now, from /proc; 0 where it does not tell.
std::uint64_t AddressSpaceInUse() {
    std::FILE* status = std::fopen("/proc/self/statm", "re");
    if (status == nullptr) {
        return 0;
    }
    unsigned long long pages = 0;
    const bool read = std::fscanf(status, "%llu", &pages) == 1;
    std::fclose(status);
    return read ? pages * 4096 : 0;
}

std::uint64_t SharedBudgetBytes() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return kConversionMemory;
    }
    // Half of what is left: the other half for the threads, the copies and what decoders
    // allocate beyond their estimate.
    const std::uint64_t inUse = AddressSpaceInUse();
    const std::uint64_t left = limit.rlim_cur > inUse ? limit.rlim_cur - inUse : 0;
    return std::min(kConversionMemory, left / 2);
}

// The memory a conversion freed handed back to the system before its share goes to the next:
// the allocator keeps what is freed for later (the command line asks it to), in the arena of
// each thread that converted, which the budget would not see.
void GiveBackFreedMemory() {
    malloc_trim(0);
}

} // namespace

MemoryShare::MemoryShare(MemoryShare&& other) noexcept
    : m_budget(std::exchange(other.m_budget, nullptr)), m_ticket(other.m_ticket),
      m_granted(other.m_granted), m_bytes(std::exchange(other.m_bytes, 0)) {}

MemoryShare& MemoryShare::operator=(MemoryShare&& other) noexcept {
    if (this != &other) {
        Drop();
        m_budget = std::exchange(other.m_budget, nullptr);
        m_ticket = other.m_ticket;
        m_granted = other.m_granted;
        m_bytes = std::exchange(other.m_bytes, 0);
    }
    return *this;
}

MemoryShare::~MemoryShare() {
    Drop();
}

void MemoryShare::Drop() {
    if (m_budget == nullptr) {
        return;
    }
    {
        const std::lock_guard lock(m_budget->m_mutex);
        if (m_granted) {
            m_budget->m_held -= m_bytes;
        } else {
            m_budget->m_waiting.erase(m_ticket);
        }
    }
    if (m_bytes > 0) {
        GiveBackFreedMemory();
    }
    m_budget->m_changed.notify_all();
    m_budget = nullptr;
    m_bytes = 0;
}

bool MemoryShare::Wait(std::uint64_t bytes, const std::atomic<bool>* stop) {
    if (m_budget == nullptr || m_granted) {
        return m_budget != nullptr;
    }
    ConversionBudget& budget = *m_budget;
    std::unique_lock lock(budget.m_mutex);
    const auto mayGo = [&] {
        return *budget.m_waiting.begin() == m_ticket &&
               (budget.m_held == 0 || budget.m_held + bytes <= budget.m_total);
    };
    while (!mayGo()) {
        if (stop != nullptr && stop->load()) {
            return false;
        }
        budget.m_changed.wait_for(lock, kStopCheck);
    }
    budget.m_waiting.erase(m_ticket);
    budget.m_held += bytes;
    budget.m_mostHeld = std::max(budget.m_mostHeld, budget.m_held);
    m_granted = true;
    m_bytes = bytes;
    lock.unlock();
    budget.m_changed.notify_all(); // the next in line may fit too
    return true;
}

void MemoryShare::Keep(std::uint64_t bytes) {
    if (m_budget == nullptr || !m_granted || bytes >= m_bytes) {
        return;
    }
    GiveBackFreedMemory();
    {
        const std::lock_guard lock(m_budget->m_mutex);
        m_budget->m_held -= m_bytes - bytes;
    }
    m_bytes = bytes;
    m_budget->m_changed.notify_all();
}

ConversionBudget& ConversionBudget::Shared() {
    static ConversionBudget budget(SharedBudgetBytes());
    return budget;
}

MemoryShare ConversionBudget::Queue() {
    const std::lock_guard lock(m_mutex);
    const std::uint64_t ticket = m_nextTicket++;
    m_waiting.insert(ticket);
    return {this, ticket};
}

std::uint64_t ConversionBudget::MostHeld() const {
    const std::lock_guard lock(m_mutex);
    return m_mostHeld;
}

} // namespace tallowick
