// SPDX-License-Identifier: MIT
// How the matching passes share a run of independent items out to threads: how many threads,
// and the items handed out in small ranges to whichever thread is free.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace tallowick::detail {

/// The threads to work on `items` items with: `requested`, or one per processor core when it
/// is 0, but never more than there are items, and at least one.
inline unsigned WorkerCount(unsigned requested, std::size_t items) {
    const unsigned wanted =
        requested != 0 ? requested : std::max(1U, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::clamp<std::size_t>(items, 1, wanted));
}

/// Calls `work(begin, end)` on ranges of at most `rangeSize` items that together cover
/// [0, count) once each, on `threads` threads, the calling one among them; returns when all
/// are done. The first exception a call throws is rethrown here, once the threads have
/// stopped taking ranges.
template <typename Work>
void ShareOut(std::size_t count, unsigned threads, std::size_t rangeSize, const Work& work) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr error;
    std::mutex errorMutex;
    const auto worker = [&] {
        try {
            for (std::size_t begin = next.fetch_add(rangeSize); begin < count && !failed.load();
                 begin = next.fetch_add(rangeSize)) {
                work(begin, std::min(count, begin + rangeSize));
            }
        } catch (...) {
            const std::scoped_lock lock(errorMutex);
            if (!error) {
                error = std::current_exception();
            }
            failed = true;
        }
    };
    {
        std::vector<std::jthread> helpers;
        const std::size_t ranges = (count + rangeSize - 1) / rangeSize;
        for (unsigned i = 1; i < std::min<std::size_t>(threads, ranges); ++i) {
            helpers.emplace_back(worker);
        }
        worker();
    }
    if (error) {
        std::rethrow_exception(error);
    }
}

} // namespace tallowick::detail
