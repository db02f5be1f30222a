// SPDX-License-Identifier: MIT
// The lookup pass over real name lists: the literal reference search against the production
// engine, on every kernel this processor runs. Usage: lookup_bench [benchmark flags]. The
// lists are read from $TALLOWICK_DATA_DIR, by default the data folder known at build time.

#include "listing/file_listing.h"
#include "matching/closest_name_finder.h"
#include "matching/lookup_pass.h"
#include "reference_search.h"
#include "rows/name_parts.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sys/resource.h>
#include <thread>
#include <time.h>
#include <utility>

#include <benchmark/benchmark.h>

namespace {

using namespace tallowick;
namespace fs = std::filesystem;

struct Corpus {
    std::string name;
    std::vector<std::string> romPaths;
    std::vector<std::string> sourcePaths;
    std::size_t fileBytes = 0; ///< size of the two lists on disk
    int literalStride = 1;     ///< the literal search runs on every literalStride-th ROM file
};

// What the summary needs of the runs: wall seconds of whole passes, literal ones extrapolated.
struct Timings {
    double literalSearch = 0.0; ///< the tests' reference FindClosestName per ROM file
    bool literalExtrapolated = false;
    double engine = 0.0;
    std::map<std::size_t, double> withCandidates; ///< candidates asked for → best pass, s
};

// The candidate counts that the pass is timed with, 0 being the pass without candidates.
constexpr std::array<std::size_t, 4> kCandidateCounts = {0, 1, 5, 10};
std::map<std::string, Timings> g_timings;

fs::path DataDir() {
    const char* fromEnvironment = std::getenv("TALLOWICK_DATA_DIR");
    return fromEnvironment != nullptr ? fs::path(fromEnvironment) : fs::path(TALLOWICK_DATA_DIR);
}

// The names of a list as paths of one folder, in the order a listing of that folder has them.
std::vector<std::string> ListedPaths(const fs::path& list, std::string_view folder) {
    std::vector<std::string> paths;
    std::ifstream in(list);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) {
            paths.push_back(std::string(folder) + '/' + line);
        }
    }
    std::sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
        return ComparePathsFolded(a, b) < 0;
    });
    return paths;
}

Corpus LoadCorpus(const std::string& name, const std::string& roms, const std::string& sources,
                  int literalStride) {
    const fs::path dir = DataDir();
    return Corpus{name, ListedPaths(dir / roms, "/roms"), ListedPaths(dir / sources, "/images"),
                  fs::file_size(dir / roms) + fs::file_size(dir / sources), literalStride};
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Processor time of all threads of the process: on a machine shared with other work it shows
// the cost that wall time hides behind waiting.
double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Per scored pair: ns_per_pair from the best wall time, cpu_ns_per_pair from the least
// processor time of all threads (the two differ on several threads and on a busy machine).
void SetPairCounters(benchmark::State& state, double wallSeconds, double cpuSeconds,
                     std::uint64_t pairs) {
    const auto perPair = 1e9 / static_cast<double>(std::max<std::uint64_t>(1, pairs));
    state.counters["ns_per_pair"] = wallSeconds * perPair;
    state.counters["cpu_ns_per_pair"] = cpuSeconds * perPair;
    state.counters["pairs_scored"] = static_cast<double>(pairs);
}

// The pairs the literal walk scores: sources that pass the first-byte filter, up to an exact
// base name, which ends the walk.
std::uint64_t LiteralPairs(std::span<const std::string> romPaths,
                           std::span<const std::string> sourcePaths) {
    std::uint64_t pairs = 0;
    for (const std::string& romPath : romPaths) {
        const std::string_view rom = Trim(BaseNameOf(FileNameOf(romPath)));
        for (const std::string& sourcePath : sourcePaths) {
            const std::string_view base = BaseNameOf(FileNameOf(sourcePath));
            if (base.substr(0, 1) != rom.substr(0, 1)) {
                continue;
            }
            if (base == rom) {
                break;
            }
            ++pairs;
        }
    }
    return pairs;
}

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The pass as plainly as it can be written: the tests' reference, FindClosestName (the walk of
// the closest-match search with two two-row LCS tables per candidate) once for every ROM file.
void LiteralPass(benchmark::State& state, const Corpus& corpus) {
    std::vector<std::string> sample;
    for (std::size_t i = 0; i < corpus.romPaths.size(); i += corpus.literalStride) {
        sample.push_back(corpus.romPaths[i]);
    }
    const std::uint64_t samplePairs = LiteralPairs(sample, corpus.sourcePaths);
    double seconds = 0.0;
    double cpuSeconds = 0.0;
    std::vector<ResultRow> rows;
    for (auto _ : state) {
        const double cpuStart = ProcessCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        rows = reference::LookUp(sample, corpus.sourcePaths, false);
        seconds = Seconds(std::chrono::steady_clock::now() - start);
        cpuSeconds = ProcessCpuSeconds() - cpuStart;
        state.SetIterationTime(seconds);
    }
    // The engine must give these very rows; a benchmark of wrong answers would be worthless.
    const auto engineRows = LookUpNames(sample, corpus.sourcePaths);
    const bool same = std::equal(rows.begin(), rows.end(), engineRows.begin(), engineRows.end(),
                                 [](const ResultRow& a, const ResultRow& b) {
                                     return a.closestMatch == b.closestMatch &&
                                            a.newName == b.newName && a.score == b.score;
                                 });
    if (!same) {
        state.SkipWithError("the engine's rows differ from the literal search's");
    }
    const std::uint64_t allPairs =
        corpus.literalStride == 1 ? samplePairs : LiteralPairs(corpus.romPaths, corpus.sourcePaths);
    Timings& timings = g_timings[corpus.name];
    const double wholePass =
        seconds * static_cast<double>(allPairs) / static_cast<double>(samplePairs);
    timings.literalSearch = wholePass;
    timings.literalExtrapolated = corpus.literalStride != 1;
    state.counters["roms"] = static_cast<double>(sample.size());
    SetPairCounters(state, seconds, cpuSeconds, samplePairs);
    state.counters["whole_pass_s"] = wholePass;
}

// Runs `pass` once an iteration, reports each wall time to the benchmark, and gives the fastest
// wall and processor times in seconds.
template <typename Pass> std::pair<double, double> TimeBest(benchmark::State& state, Pass pass) {
    double best = 1e30;
    double bestCpu = 1e30;
    for (auto _ : state) {
        const double cpuStart = ProcessCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        pass();
        const double seconds = Seconds(std::chrono::steady_clock::now() - start);
        state.SetIterationTime(seconds);
        best = std::min(best, seconds);
        bestCpu = std::min(bestCpu, ProcessCpuSeconds() - cpuStart);
    }
    return {best, bestCpu};
}

void Engine(benchmark::State& state, const Corpus& corpus, LcsKernel kernel, unsigned threads) {
    LookupStats stats;
    const auto [best, bestCpu] = TimeBest(state, [&] {
        stats = LookupStats{};
        benchmark::DoNotOptimize(LookUpNames(corpus.romPaths, corpus.sourcePaths,
                                             {.kernel = kernel, .threads = threads}, {}, &stats));
    });
    if (kernel == LcsKernel::Auto && threads == 0) {
        g_timings[corpus.name].engine = best;
    }
    // The whole pass counts: index, hashing and rows included.
    SetPairCounters(state, best, bestCpu, stats.pairsScored);
    state.counters["skipped_index"] = static_cast<double>(stats.pairsSkippedByIndex);
    state.counters["skipped_pruning"] = static_cast<double>(stats.pairsSkippedByPruning);
    state.counters["best_pass_ms"] = best * 1e3;
}

// The whole pass asked for `count` ranked candidates per row, on every core.
void EngineWithCandidates(benchmark::State& state, const Corpus& corpus, std::size_t count) {
    const LookupOptions options{.match = {.candidates = count}};
    LookupStats stats;
    const auto [best, bestCpu] = TimeBest(state, [&] {
        stats = LookupStats{};
        benchmark::DoNotOptimize(
            LookUpNames(corpus.romPaths, corpus.sourcePaths, options, {}, &stats));
    });
    state.counters["pairs_scored"] = static_cast<double>(stats.pairsScored);
    state.counters["pairs_pruned"] = static_cast<double>(stats.pairsSkippedByPruning);
    g_timings[corpus.name].withCandidates[count] = best;
    state.counters["best_pass_ms"] = best * 1e3;
    state.counters["cpu_ms"] = bestCpu * 1e3;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Matching by title against matching by name, on `threads` threads (0 for every core): each
// iteration times one pass of each, one after the other, so that both meet the same load.
void ByTitle(benchmark::State& state, const Corpus& corpus, unsigned threads) {
    std::vector<double> byName;
    std::vector<double> byTitle;
    for (auto _ : state) {
        for (const MatchMode mode : {MatchMode::Name, MatchMode::Title}) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(LookUpNames(corpus.romPaths, corpus.sourcePaths,
                                                 {.match = {.mode = mode}, .threads = threads}));
            (mode == MatchMode::Name ? byName : byTitle)
                .push_back(Seconds(std::chrono::steady_clock::now() - start));
        }
        state.SetIterationTime(byTitle.back());
    }
    state.counters["title_median_ms"] = Median(byTitle) * 1e3;
    state.counters["name_median_ms"] = Median(byName) * 1e3;
    state.counters["title_to_name"] = Median(byTitle) / Median(byName);
}

// The searches alone, one thread, over an index built beforehand: what scoring costs per pair
// without the index, the rows and the threads around it.
void Searches(benchmark::State& state, const Corpus& corpus, LcsKernel kernel) {
    const detail::SourceIndex index(corpus.sourcePaths, false);
    detail::ClosestNameFinder finder(index, kernel);
    std::vector<std::string_view> romNames;
    for (const std::string& path : corpus.romPaths) {
        romNames.push_back(FileNameOf(path));
    }
    LookupStats stats;
    const auto [best, bestCpu] = TimeBest(state, [&] {
        stats = LookupStats{};
        for (const std::string_view romName : romNames) {
            benchmark::DoNotOptimize(finder.Find(romName, stats));
        }
    });
    SetPairCounters(state, best, bestCpu, stats.pairsScored);
}

// Synthetic collections of n ROM files and n pictures, for how the pass grows with n: titles of
// one to five words drawn from the words of the real lists, each picture with a region; most
// ROM files name a picture's title with another region, a word left out or one more, and the
// rest are titles of their own. No ROM file has a picture of its very name.
class SyntheticNames {
public:
    explicit SyntheticNames(const Corpus& words) : m_random(2026) {
        std::set<std::string> distinct;
        for (const std::string& path : words.sourcePaths) {
            std::string_view base = BaseNameOf(FileNameOf(path));
            base = base.substr(0, base.find(" ("));
            for (std::size_t start = 0; start < base.size();) {
                const std::size_t end = std::min(base.find(' ', start), base.size());
                if (end > start) {
                    distinct.emplace(base.substr(start, end - start));
                }
                start = end + 1;
            }
        }
        m_words.assign(distinct.begin(), distinct.end());
    }

    /// `n` ROM paths and `n` picture paths, each in listing order.
    std::pair<std::vector<std::string>, std::vector<std::string>> Folders(std::size_t n) {
        std::vector<std::string> roms;
        std::vector<std::string> pictures;
        for (std::size_t i = 0; i < n; ++i) {
            std::vector<std::string> title = Title();
            pictures.push_back("/images/" + Joined(title) + " (" + Region() + ").png");
            if (Chance(5)) {
                title = Title(); // a game without a picture
            } else if (Chance(3)) {
                title.erase(title.begin() + static_cast<long>(Below(title.size())));
                title.push_back(Word());
            } else if (Chance(2)) {
                title.push_back(Word());
            }
            roms.push_back("/roms/" + Joined(title) + " (" + Region() + ") [!].zip");
        }
        const auto listed = [](std::vector<std::string>& paths) {
            std::sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
                return ComparePathsFolded(a, b) < 0;
            });
        };
        listed(roms);
        listed(pictures);
        return {std::move(roms), std::move(pictures)};
    }

private:
    std::size_t Below(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(m_random);
    }
    bool Chance(std::size_t n) { return Below(n) == 0; }
    const std::string& Word() { return m_words[Below(m_words.size())]; }
    std::string Region() {
        static const std::array<const char*, 6> kRegions{"USA",   "Europe",      "Japan",
                                                         "World", "USA, Europe", "Germany"};
        return kRegions[Below(kRegions.size())];
    }
    std::vector<std::string> Title() {
        std::vector<std::string> title(1 + Below(5));
        for (std::string& word : title) {
            word = Word();
        }
        return title;
    }
    static std::string Joined(const std::vector<std::string>& words) {
        std::string joined;
        for (const std::string& word : words) {
            joined += (joined.empty() ? "" : " ") + word;
        }
        return joined;
    }

    std::mt19937_64 m_random;
    std::vector<std::string> m_words;
};

// Seconds of one whole pass over synthetic folders of each size, wall and processor time.
std::map<std::size_t, std::pair<double, double>> g_synthetic;

void Synthetic(benchmark::State& state, SyntheticNames& names, std::size_t n) {
    const auto [roms, pictures] = names.Folders(n);
    LookupStats stats;
    const auto [best, bestCpu] = TimeBest(state, [&] {
        stats = LookupStats{};
        benchmark::DoNotOptimize(LookUpNames(roms, pictures, {}, {}, &stats));
    });
    g_synthetic[n] = {best, bestCpu};
    SetPairCounters(state, best, bestCpu, stats.pairsScored);
    state.counters["cpu_s"] = bestCpu;
}

void RegisterSynthetic(SyntheticNames& names) {
    for (const std::size_t n : {10'000UL, 30'000UL, 100'000UL, 300'000UL, 1'000'000UL}) {
        benchmark::RegisterBenchmark(("synthetic/" + std::to_string(n)).c_str(), Synthetic,
                                     std::ref(names), n)
            ->Iterations(n >= 300'000 ? 1 : 3)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
}

void RegisterCorpus(const Corpus& corpus) {
    benchmark::RegisterBenchmark(("literal_search/" + corpus.name).c_str(), LiteralPass,
                                 std::cref(corpus))
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("engine/" + corpus.name + "/auto/all_cores").c_str(), Engine,
                                 std::cref(corpus), LcsKernel::Auto, 0U)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    for (const LcsKernel kernel : {LcsKernel::Portable, LcsKernel::Avx2, LcsKernel::Avx512}) {
        if (IsKernelSupported(kernel)) {
            benchmark::RegisterBenchmark(
                ("engine/" + corpus.name + "/" + std::string(KernelName(kernel)) + "/1_thread")
                    .c_str(),
                Engine, std::cref(corpus), kernel, 1U)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    for (const std::size_t count : kCandidateCounts) {
        benchmark::RegisterBenchmark(
            ("candidates/" + corpus.name + "/" + std::to_string(count)).c_str(),
            EngineWithCandidates, std::cref(corpus), count)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    for (const unsigned threads : {0U, 1U}) {
        benchmark::RegisterBenchmark(
            ("by_title/" + corpus.name + (threads == 0 ? "/all_cores" : "/1_thread")).c_str(),
            ByTitle, std::cref(corpus), threads)
            ->Iterations(7)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    for (const LcsKernel kernel : {LcsKernel::Portable, LcsKernel::Avx2, LcsKernel::Avx512}) {
        if (IsKernelSupported(kernel)) {
            benchmark::RegisterBenchmark(
                ("search/" + corpus.name + "/" + std::string(KernelName(kernel)) + "/1_thread")
                    .c_str(),
                Searches, std::cref(corpus), kernel)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
}

// Peak memory of one whole pass over `corpus`, measured before anything else has run, so that
// the high-water mark before the pass is that of the loaded lists.
void ReportPassMemory(const Corpus& corpus, long kilobytesBefore) {
    const long listed = PeakKilobytes();
    const auto rows = LookUpNames(corpus.romPaths, corpus.sourcePaths);
    const long after = PeakKilobytes();
    std::printf("Peak memory, %s: lists on disk %.1f MB; process peak %.1f MB before loading, "
                "%.1f MB with the lists loaded (all corpora), %.1f MB after the pass: the pass "
                "added %.1f MB (%zu rows)\n",
                corpus.name.c_str(), static_cast<double>(corpus.fileBytes) / 1e6,
                static_cast<double>(kilobytesBefore) / 1e3, static_cast<double>(listed) / 1e3,
                static_cast<double>(after) / 1e3, static_cast<double>(after - listed) / 1e3,
                rows.size());
}

void PrintSummary() {
    std::printf("\nWhole lookup pass against the engine (%s kernel, %u threads), wall time:\n",
                std::string(KernelName(ResolveKernel(LcsKernel::Auto))).c_str(),
                std::max(1U, std::thread::hardware_concurrency()));
    for (const auto& [name, t] : g_timings) {
        if (t.engine <= 0.0) {
            continue;
        }
        std::printf("  %-9s engine %7.4f s | literal search %8.2f s: %5.0fx%s\n", name.c_str(),
                    t.engine, t.literalSearch, t.literalSearch / t.engine,
                    t.literalExtrapolated ? "  (literal time extrapolated from a sample)" : "");
    }
    std::printf("\nThe pass with ranked candidates, against the pass without (best wall time):\n");
    for (const auto& [name, t] : g_timings) {
        const auto without = t.withCandidates.find(0);
        if (without == t.withCandidates.end() || without->second <= 0.0) {
            continue;
        }
        std::printf("  %-9s", name.c_str());
        for (const auto& [count, seconds] : t.withCandidates) {
            std::printf(" | N=%zu %7.4f s (%.2fx)", count, seconds, seconds / without->second);
        }
        std::printf("\n");
    }
    if (g_synthetic.size() >= 2) {
        const auto& [smallest, smallestTimes] = *g_synthetic.begin();
        std::printf("\nSynthetic n x n folders, one pass on every core (wall / processor time):\n");
        for (const auto& [n, times] : g_synthetic) {
            const double growth =
                n == smallest
                    ? 0.0
                    : std::log(times.second / smallestTimes.second) /
                          std::log(static_cast<double>(n) / static_cast<double>(smallest));
            std::printf("  n = %8zu  %8.3f s / %8.3f s%s\n", n, times.first, times.second,
                        n == smallest ? ""
                                      : (std::string("  processor time grows as n^") +
                                         std::to_string(growth).substr(0, 4) +
                                         " from n = " + std::to_string(smallest))
                                            .c_str());
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    const long kilobytesAtStart = PeakKilobytes();
    benchmark::Initialize(&argc, argv);
    if (!fs::is_directory(DataDir())) {
        std::printf("No name lists at %s: nothing to measure.\n", DataDir().c_str());
        return 0;
    }
    // The literal search takes minutes over the whole combined pair, so it runs on every 20th ROM
    // file there and its time is scaled by the pairs the whole pass would score.
    const std::vector<Corpus> corpora{
        LoadCorpus("snes", "snes/roms.txt", "snes/nointro-2016.txt", 1),
        LoadCorpus("nes", "nes/roms.txt", "nes/tosec.txt", 1),
        LoadCorpus("combined", "combined/roms.txt", "combined/images.txt", 20),
    };
    ReportPassMemory(corpora.back(), kilobytesAtStart);
    for (const Corpus& corpus : corpora) {
        RegisterCorpus(corpus);
    }
    SyntheticNames syntheticNames(corpora.back());
    RegisterSynthetic(syntheticNames);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
