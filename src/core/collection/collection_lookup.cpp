// SPDX-License-Identifier: MIT
// See collection_lookup.h. Pairs are shared out to workers, each running one pair's lookup at a
// time: most pairs are small, and a lookup's own threads would wait on one another's start more
// than they match. Only when fewer pairs are left than workers does a pair get several threads.
#include "collection/collection_lookup.h"

#include <algorithm>
#include <mutex>
#include <numeric>
#include <optional>
#include <thread>
#include <unordered_map>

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

// The listings of the pairs' folders: each ROM folder listed once, by the first of its pairs to
// need it (a system's pairs, one per media type, share it), and each folder's listing taken from
// those the pairing read where it read the folder already. A listing is taken once: were a
// folder the art folder of two pairs, the second would read it again. The sorting is left to
// the lookups' threads.
class PairListings {
public:
    PairListings(std::span<const CollectionPair> pairs, ListedFolders* listed)
        : m_romFolderOfPair(pairs.size()), m_artListings(pairs.size()) {
        std::unordered_map<std::string_view, std::size_t> romFolders;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            const auto [found, added] =
                romFolders.try_emplace(pairs[i].romFolder, romFolders.size());
            m_romFolderOfPair[i] = found->second;
        }
        m_romListed = std::vector<std::once_flag>(romFolders.size());
        m_romListings.resize(romFolders.size());
        m_romFiles.resize(romFolders.size());
        if (listed == nullptr) {
            return;
        }
        for (const auto& [folder, index] : romFolders) {
            m_romListings[index] = Taken(*listed, folder);
        }
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            m_artListings[i] = Taken(*listed, pairs[i].artFolder);
        }
    }

    const FolderFiles& RomFiles(std::size_t pair, const std::string& romFolder) {
        const std::size_t folder = m_romFolderOfPair[pair];
        // Below a collection's ROM root, a front end's own files are never ROMs.
        std::call_once(m_romListed[folder], [&] {
            m_romFiles[folder] = FilesOf(m_romListings[folder], romFolder);
            LeaveOutLayoutFiles(m_romFiles[folder]);
        });
        return m_romFiles[folder];
    }

    FolderFiles ArtFiles(std::size_t pair, const std::string& artFolder) {
        return FilesOf(m_artListings[pair], artFolder);
    }

private:
    static std::optional<CFileListing> Taken(ListedFolders& listed, std::string_view folder) {
        auto node = listed.extract(std::string(folder));
        return node.empty() ? std::nullopt : std::optional(std::move(node.mapped()));
    }

    static FolderFiles FilesOf(std::optional<CFileListing>& listing, const std::string& folder) {
        if (!listing) {
            return ListFolderFiles(folder);
        }
        FolderFiles files = FilesOfListing(std::move(*listing));
        listing.reset();
        return files;
    }

    std::vector<std::size_t> m_romFolderOfPair;
    std::vector<std::once_flag> m_romListed;
    std::vector<std::optional<CFileListing>> m_romListings;
    std::vector<FolderFiles> m_romFiles;
    std::vector<std::optional<CFileListing>> m_artListings;
};

bool IsSet(const std::atomic<bool>* flag) {
    return flag != nullptr && flag->load();
}

} // namespace

std::vector<FolderLookup> LookUpCollection(std::span<const CollectionPair> pairs,
                                           const LookupOptions& options,
                                           const CollectionLookupControl& control,
                                           ListedFolders* listed) {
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
    PairListings listings(pairs, listed);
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
            lookups[index] = LookUpListedFolders(listings.ArtFiles(index, pairs[index].artFolder),
                                                 listings.RomFiles(index, pairs[index].romFolder),
                                                 pairOptions, pairControl);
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

std::vector<FolderLookup> LookUpWithoutArt(std::span<const RomsWithoutArt> folders,
                                           const LookupOptions& options, ListedFolders* listed) {
    std::vector<FolderLookup> lookups;
    lookups.reserve(folders.size());
    // A system may lack several media types: its folder is looked up once.
    std::unordered_map<std::string_view, std::size_t> looked;
    for (const RomsWithoutArt& folder : folders) {
        if (const auto earlier = looked.find(folder.romFolder); earlier != looked.end()) {
            lookups.push_back(lookups[earlier->second]);
            continue;
        }
        looked.emplace(folder.romFolder, lookups.size());
        auto taken =
            listed != nullptr ? listed->extract(folder.romFolder) : ListedFolders::node_type{};
        const FolderFiles roms = taken.empty() ? ListFolderFiles(folder.romFolder)
                                               : FilesOfListing(std::move(taken.mapped()));
        lookups.push_back(LookUpListedFolders({}, roms, options));
    }
    return lookups;
}

} // namespace tallowick
