// SPDX-License-Identifier: MIT
// The memory budget of the conversions in flight: shares granted in the order they were queued,
// within the budget, one larger than it alone, and a wait given up when asked.
#include "copy/conversion_budget.h"

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace tallowick {
namespace {

using namespace std::chrono_literals;

TEST(ConversionBudgetTest, SharesAreGrantedInTheirOrderWithinTheBudget) {
    ConversionBudget budget(100);
    // Queued in this order; the waits are started in the opposite one.
    std::vector<MemoryShare> shares;
    for (int i = 0; i < 4; ++i) {
        shares.push_back(budget.Queue());
    }
    std::mutex mutex;
    std::vector<int> granted;
    std::vector<std::future<void>> waits;
    for (int i = 3; i >= 1; --i) {
        waits.push_back(std::async(std::launch::async, [&, i] {
            ASSERT_TRUE(shares[i].Wait(60, nullptr));
            const std::lock_guard lock(mutex);
            granted.push_back(i);
        }));
    }
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(granted.empty()); // all behind the first, which has not asked yet
    ASSERT_TRUE(shares[0].Wait(60, nullptr));
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(granted.empty()); // 60 + 60 is beyond 100
    shares[0].Keep(30);           // what it holds after its work: 30 + 60 fit
    std::this_thread::sleep_for(100ms);
    {
        const std::lock_guard lock(mutex);
        EXPECT_EQ(granted, std::vector<int>{1});
    }
    shares[0] = MemoryShare();
    shares[1] = MemoryShare();
    std::this_thread::sleep_for(100ms);
    shares[2] = MemoryShare();
    for (auto& wait : waits) {
        wait.get();
    }
    EXPECT_EQ(granted, (std::vector<int>{1, 2, 3}));
    EXPECT_LE(budget.MostHeld(), 100U);
}

TEST(ConversionBudgetTest, AShareLargerThanTheBudgetGoesAloneAndADroppedOneLetsTheNextGo) {
    ConversionBudget budget(100);
    MemoryShare dropped = budget.Queue();
    MemoryShare large = budget.Queue();
    MemoryShare small = budget.Queue();
    auto largeWait = std::async(std::launch::async, [&] { return large.Wait(500, nullptr); });
    dropped = MemoryShare(); // never waited: its place is given up
    EXPECT_TRUE(largeWait.get());
    std::atomic<bool> stop = false;
    auto smallWait = std::async(std::launch::async, [&] { return small.Wait(1, &stop); });
    EXPECT_EQ(smallWait.wait_for(150ms), std::future_status::timeout);
    stop = true;
    EXPECT_FALSE(smallWait.get()); // given up, nothing granted
    EXPECT_EQ(small.Held(), 0U);
    EXPECT_EQ(budget.MostHeld(), 500U);
}

} // namespace
} // namespace tallowick
