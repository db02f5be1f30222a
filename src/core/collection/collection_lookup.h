// SPDX-License-Identifier: MIT
// The lookups of a collection, one per pair of folders, run side by side on all cores with one
// progress and one stop for the whole job.
#pragma once

#include "collection/collection_pairing.h"
#include "pipeline/folder_lookup.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <span>
#include <vector>

namespace tallowick {

/// How far a collection's lookups have come.
struct CollectionProgress {
    std::size_t pairsDone = 0;
    std::size_t pairs = 0;
    std::size_t romFilesDone = 0; ///< of the pairs' ROM files, as the pairing counted them
    std::size_t romFiles = 0;
};

/// Lets a caller follow and stop a collection's lookups, from any thread.
struct CollectionLookupControl {
    /// Called as ROM files are done, from any of the lookups' threads but never by two at once.
    std::function<void(const CollectionProgress&)> onProgress;
    /// When set to true, every lookup stops between two ROM files (see LookupControl); the
    /// lookups not started then give no rows.
    const std::atomic<bool>* cancelRequested = nullptr;
};

/// Runs LookUpFolders for every pair (its art folder as the source folder), as `options` ask,
/// several pairs at once on the threads `options.threads` allows (0: one per core), the largest
/// first. Gives the lookups in the order of `pairs`. The folders of `listed` (as PairCollection
/// gives them) are not read again: their listings are taken from there.
std::vector<FolderLookup> LookUpCollection(std::span<const CollectionPair> pairs,
                                           const LookupOptions& options = {},
                                           const CollectionLookupControl& control = {},
                                           ListedFolders* listed = nullptr);

/// The ROM files of each folder left without art (`folders`, as PairCollection gives them),
/// looked up against no art: a row without a match per ROM file, as a pair's lookup would give
/// it, and what of the folder could not be read. The folders of `listed` are not read again.
std::vector<FolderLookup> LookUpWithoutArt(std::span<const RomsWithoutArt> folders,
                                           const LookupOptions& options = {},
                                           ListedFolders* listed = nullptr);

} // namespace tallowick
