// SPDX-License-Identifier: MIT
// A collection's lookups side by side: every pair of the test collection (made of the
// repository's name lists) gives exactly the rows a single-folder lookup of that pair gives.
#include "collection/collection_lookup.h"
#include "test_collection.h"

#include <atomic>

#include <gtest/gtest.h>

namespace tallowick {
namespace {

using testing_support::TempDir;

// Also where the lookups take the listings the pairing read instead of reading the folders again.
TEST(CollectionLookupTest, EveryPairsRowsAreThoseOfItsSingleFolderLookup) {
    const TempDir root;
    const auto collection = testing_support::MakeTestCollection(root, 120);
    // Fewer than 20 pairs means the name lists the collection is made from were not found.
    ASSERT_GE(collection.pairs, 20U) << "the name lists were not found";
    // Once with the pairing filling `listed` and handing it to the lookups, once with no listings,
    // so each lookup reads its own folders.
    for (const bool listedByThePairing : {false, true}) {
        SCOPED_TRACE(listedByThePairing ? "listed by the pairing" : "listed by the lookups");
        ListedFolders listed;
        const CollectionPairing pairing =
            PairCollection(BuiltInSystems(), root / "roms", collection.artRoots,
                           listedByThePairing ? &listed : nullptr);
        ASSERT_EQ(pairing.pairs.size(), collection.pairs);
        // The collection holds two folders the pairing cannot pair.
        EXPECT_EQ(pairing.unpaired.size(), 2U);
        EXPECT_EQ(listed.empty(), !listedByThePairing);

        // Progress reports are counted in an atomic while two threads do the lookups.
        std::atomic<std::size_t> reports{0};
        CollectionProgress last;
        const std::vector<FolderLookup> lookups =
            LookUpCollection(pairing.pairs, {.threads = 2},
                             {.onProgress =
                                  [&](const CollectionProgress& progress) {
                                      ++reports;
                                      last = progress;
                                  }},
                             &listed);

        ASSERT_EQ(lookups.size(), pairing.pairs.size());
        // Lookups come back in the order of the pairs they were given, so index i of each matches.
        for (std::size_t i = 0; i < lookups.size(); ++i) {
            const CollectionPair& pair = pairing.pairs[i];
            const FolderLookup single = LookUpFolders(pair.artFolder, pair.romFolder);
            EXPECT_EQ(lookups[i].rows, single.rows) << pair.artFolder;
            EXPECT_EQ(lookups[i].sourcePaths, single.sourcePaths) << pair.artFolder;
            EXPECT_EQ(lookups[i].romPaths, single.romPaths) << pair.romFolder;
            // One row per ROM file the pairing counted.
            EXPECT_EQ(lookups[i].rows.size(), pair.romFiles) << pair.romFolder;
        }
        // Each lookup takes its listing out of `listed`, so none is left once all have run.
        EXPECT_TRUE(listed.empty()) << "every listing is taken by a lookup";
        EXPECT_GT(reports.load(), 0U);
        // The last report counts every pair and every ROM file as done.
        EXPECT_EQ(last.pairsDone, pairing.pairs.size());
        EXPECT_EQ(last.romFilesDone, last.romFiles);
    }
}

TEST(CollectionLookupTest, StopLeavesTheLookupsNotStartedEmpty) {
    const TempDir root;
    const auto collection = testing_support::MakeTestCollection(root, 20);
    const CollectionPairing pairing =
        PairCollection(BuiltInSystems(), root / "roms", collection.artRoots);
    // Set before the call, so no lookup starts and each comes back with no rows.
    const std::atomic<bool> stop{true};

    const auto lookups =
        LookUpCollection(pairing.pairs, {}, {.onProgress = {}, .cancelRequested = &stop});

    for (const FolderLookup& lookup : lookups) {
        EXPECT_TRUE(lookup.rows.empty());
    }
}

} // namespace
} // namespace tallowick
