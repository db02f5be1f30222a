// SPDX-License-Identifier: MIT
// See collection_lookup.h. Pairs are shared out to workers, each running one pair's lookup at a
// time: most pairs are small, and a lookup's own threads would wait on one another's start more
// than they match. Only when fewer pairs are left than workers does a pair get several threads.
#include "collection/collection_lookup.h"

#include <algorithm>
#include <mutex>
#include <numeric>
#include <thread>

namespace tallowick {

namespace {

class SharedProgress {
public:
    SharedProgress(std::span<const CollectionPair> pairs, const CollectionLookupControl& control)
        : m_control(control) {
        m_progress.pairs = pairs.size();
        for (const CollectionPair& pair : pairs) {
            m_progress.romFiles += pair.romFiles;
        }
    }

    /// A pair's lookup reports `done` of its ROM files; `previous` is what it reported before.
    void RomFilesDone(std::size_t done, std::size_t& previous) {
        const std::lock_guard lock(m_mutex);
        m_progress.romFilesDone += done - std::min(done, previous);
        previous = std::max(previous, done);
        Tell();
    }

    void PairDone() {
        const std::lock_guard lock(m_mutex);
        ++m_progress.pairsDone;
        Tell();
    }

private:
    void Tell() const {
        if (m_control.onProgress) {
            CollectionProgress shown = m_progress;
            shown.romFilesDone = std::min(shown.romFilesDone, shown.romFiles);
            m_control.onProgress(shown);
        }
    }

    const CollectionLookupControl& m_control;
    std::mutex m_mutex;
    CollectionProgress m_progress;
};

bool IsSet(const std::atomic<bool>* flag) {
    return flag != nullptr && flag->load();
}

} // namespace

std::vector<FolderLookup> LookUpCollection(std::span<const CollectionPair> pairs,
                                           bool ignoreBrackets, const LookupOptions& options,
                                           const CollectionLookupControl& control) {
    std::vector<FolderLookup> lookups(pairs.size());
    // The largest lookups first, so that no large one is left to run alone at the end.
    std::vector<std::size_t> order(pairs.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return pairs[a].romFiles * pairs[a].artFiles > pairs[b].romFiles * pairs[b].artFiles;
    });
    const unsigned cores =
        options.threads != 0 ? options.threads : std::max(1U, std::thread::hardware_concurrency());
    const unsigned workers = static_cast<unsigned>(std::min<std::size_t>(cores, pairs.size()));
    SharedProgress progress(pairs, control);
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t taken = next++; taken < order.size(); taken = next++) {
            if (IsSet(control.cancelRequested)) {
                return;
            }
            const std::size_t index = order[taken];
            const std::size_t left = order.size() - taken;
            LookupOptions pairOptions = options;
            pairOptions.threads =
                left >= cores ? 1U : std::max(1U, cores / static_cast<unsigned>(left));
            std::size_t reported = 0;
            LookupControl pairControl;
            pairControl.cancelRequested = control.cancelRequested;
            pairControl.onProgress = [&](std::size_t done) {
                progress.RomFilesDone(done, reported);
            };
            lookups[index] = LookUpFolders(pairs[index].artFolder, pairs[index].romFolder,
                                           ignoreBrackets, pairControl, pairOptions);
            progress.PairDone();
        }
    };
    {
        std::vector<std::jthread> helpers;
        for (unsigned i = 1; i < workers; ++i) {
            helpers.emplace_back(work);
        }
        work();
    }
    return lookups;
}

} // namespace tallowick
