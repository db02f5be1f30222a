// SPDX-License-Identifier: MIT
// The phases of tallowick-cli --format tsv on real folders, each on its own: listing both
// folders, the lookup pass (matching by name and by title), and writing the rows. The folders hold
// empty files named after the combined name lists, made in a temporary folder for the run.
#include "formats/row_writer.h"
#include "listing/file_listing.h"
#include "pipeline/folder_lookup.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <streambuf>
#include <string>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

using namespace tallowick;
namespace fs = std::filesystem;

// The run's folders, made once, removed at exit.
struct Folders {
    fs::path root;
    std::string images;
    std::string roms;
    bool made = false;

    Folders() {
        const fs::path data = TALLOWICK_DATA_DIR;
        // Only the ROM list is checked. A missing images list still creates the images folder, but
        // it stays empty because the read loop ends at once. When this returns early, made stays
        // false and every benchmark skips.
        if (!fs::exists(data / "combined/roms.txt")) {
            return;
        }
        std::string pattern = (fs::temp_directory_path() / "tallowick-pipeline-XXXXXX").string();
        // mkdtemp swaps the trailing XXXXXX for a unique suffix inside the buffer itself, so it
        // needs the writable data() of a string that outlives the call.
        root = mkdtemp(pattern.data());
        images = (root / "images").string();
        roms = (root / "roms").string();
        Fill(data / "combined/images.txt", images);
        Fill(data / "combined/roms.txt", roms);
        made = true;
    }
    ~Folders() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // Makes one empty file per line of the list. Empty lines are skipped, and so are lines with a
    // slash, since they would not name a single entry in the folder. In binary mode, a carriage
    // return at a line end stays part of the name.
    static void Fill(const fs::path& list, const std::string& folder) {
        fs::create_directory(folder);
        std::ifstream in(list, std::ios::binary);
        for (std::string name; std::getline(in, name);) {
            if (!name.empty() && name.find('/') == std::string::npos) {
                // Without O_TRUNC, a name listed twice just opens the existing empty file again,
                // so duplicates cost nothing. The descriptor is closed at once because only the
                // file's existence matters.
                close(open((folder + '/' + name).c_str(), O_CREAT | O_WRONLY, 0644));
            }
        }
    }
};

// A function-local static, so the folders are built on the first benchmark that asks and not at
// all if none runs. They are destroyed at program exit, which removes the whole tree.
const Folders& TheFolders() {
    static const Folders folders;
    return folders;
}

// Swallows the output as /dev/null would, without the system calls.
class NullBuffer : public std::streambuf {
protected:
    // With no put area set, every character reaches overflow or xsputn. Both report success, so
    // the stream never sets badbit and keeps formatting.
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

void BM_ListBothFolders(benchmark::State& state) {
    const Folders& folders = TheFolders();
    if (!folders.made) {
        state.SkipWithError("no name lists");
        return;
    }
    // The listings are built inside the loop, so each pass starts from empty listings and times
    // two complete reads of the folders.
    for (auto _ : state) {
        CFileListing images;
        CFileListing roms;
        RelistFolder(images, folders.images, EntryDetail::NamesAndTypes);
        RelistFolder(roms, folders.roms, EntryDetail::NamesAndTypes);
        benchmark::DoNotOptimize(images.m_entries.data());
    }
}
// Real time includes time spent waiting in filesystem calls, not just processor time.
BENCHMARK(BM_ListBothFolders)->Unit(benchmark::kMillisecond)->UseRealTime();

// Listing and lookup, matching by name (as the default) or by title (as --match title).
void BM_LookUpFoldersWhole(benchmark::State& state, MatchMode mode) {
    const Folders& folders = TheFolders();
    if (!folders.made) {
        state.SkipWithError("no name lists");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            LookUpFolders(folders.images, folders.roms, {.match = {.mode = mode}}).rows.data());
    }
}
BENCHMARK_CAPTURE(BM_LookUpFoldersWhole, by_name, MatchMode::Name)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_LookUpFoldersWhole, by_title, MatchMode::Title)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_LookupPassOnly(benchmark::State& state, MatchMode mode) {
    const Folders& folders = TheFolders();
    if (!folders.made) {
        state.SkipWithError("no name lists");
        return;
    }
    // The folders are listed once before the loop, so only LookUpNames is timed. The ROM paths go
    // first here, while LookUpFolders takes the image folder first.
    CFileListing images;
    CFileListing roms;
    RelistFolder(images, folders.images, EntryDetail::NamesAndTypes);
    RelistFolder(roms, folders.roms, EntryDetail::NamesAndTypes);
    const auto imagePaths = PathsOf(images);
    const auto romPaths = PathsOf(roms);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            LookUpNames(romPaths, imagePaths, {.match = {.mode = mode}}).data());
    }
}
BENCHMARK_CAPTURE(BM_LookupPassOnly, by_name, MatchMode::Name)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_LookupPassOnly, by_title, MatchMode::Title)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_WriteTsv(benchmark::State& state) {
    const Folders& folders = TheFolders();
    if (!folders.made) {
        state.SkipWithError("no name lists");
        return;
    }
    // The rows are computed once, and the same rows are written on every pass. The null stream
    // means only the formatting is timed.
    const auto rows = LookUpFolders(folders.images, folders.roms).rows;
    NullBuffer buffer;
    std::ostream out(&buffer);
    for (auto _ : state) {
        WriteRows(out, rows, RowFormat::Tsv);
    }
}
BENCHMARK(BM_WriteTsv)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// Defines main, which reads the benchmark flags and runs every registered benchmark.
BENCHMARK_MAIN();
