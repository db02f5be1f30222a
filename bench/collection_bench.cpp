// SPDX-License-Identifier: MIT
// A whole collection's lookups in one job against the same lookups run pair after pair, as a
// user running one single-folder job per pair would: the collection made of the repository's
// name lists (every system with pictures, its snaps, titles, box art and logos in three layouts),
// as empty files in a temporary folder. Compare the two medians:
//   collection_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "collection/collection_lookup.h"
#include "layouts/systems.h"
#include "test_collection.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tallowick;

// The collection, made once for the run.
struct Collection {
    testing_support::TempDir root;
    CollectionPairing pairing;

    Collection() {
        const auto made = testing_support::MakeTestCollection(root, static_cast<std::size_t>(-1));
        pairing = PairCollection(BuiltInSystems(), root / "roms", made.artRoots);
    }
};

const Collection& TheCollection() {
    static const Collection collection;
    return collection;
}

void BM_CollectionInOneJob(benchmark::State& state) {
    const Collection& collection = TheCollection();
    for (auto _ : state) {
        benchmark::DoNotOptimize(LookUpCollection(collection.pairing.pairs));
    }
    state.counters["pairs"] = static_cast<double>(collection.pairing.pairs.size());
}
BENCHMARK(BM_CollectionInOneJob)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PairsOneAfterAnother(benchmark::State& state) {
    const Collection& collection = TheCollection();
    for (auto _ : state) {
        for (const CollectionPair& pair : collection.pairing.pairs) {
            benchmark::DoNotOptimize(LookUpFolders(pair.artFolder, pair.romFolder));
        }
    }
}
BENCHMARK(BM_PairsOneAfterAnother)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
