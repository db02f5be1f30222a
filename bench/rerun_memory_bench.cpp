// SPDX-License-Identifier: MIT
// What the main window holds in memory as a user toggles "Match by title" on a large list: the
// combined name lists as empty files (about 28,600 ROMs and 56,700 pictures), one ROM pick,
// then eleven reruns of the lookup, then a new source pick that empties the list. Reports the
// resident memory after each step and its ratio to the memory after the first lookup; the time
// is that of the eleven reruns.
#include "ui/commands/list_edits.h"
#include "ui/window/tallowick_dlg.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

namespace fs = std::filesystem;

constexpr int kReruns = 11;

/// The resident memory of this process in MiB, as the system counts it.
double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

/// An empty file for each name of the list `listFile`, in `folder`.
void MakeEmptyFiles(const fs::path& listFile, const fs::path& folder) {
    fs::create_directories(folder);
    std::ifstream names(listFile);
    for (std::string name; std::getline(names, name);) {
        std::ofstream{folder / name};
    }
}

/// Lets the window do what it left for later: the view's layout, the counts line.
void Settle() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

void BM_WindowRerunMemory(benchmark::State& state) {
    QTemporaryDir temporary;
    const fs::path root = temporary.path().toStdString();
    const fs::path lists = fs::path(TALLOWICK_DATA_DIR) / "combined";
    MakeEmptyFiles(lists / "images.txt", root / "images");
    MakeEmptyFiles(lists / "roms.txt", root / "roms");
    const fs::path emptySource = root / "empty";
    fs::create_directories(emptySource);

    CTallowickDlg window;
    window.resize(1000, 700);
    window.show();
    window.Parts().matchByTitleCheck.setChecked(false);
    window.UseSourceFolder((root / "images").string());
    window.UseRomFolder((root / "roms").string());
    Settle();
    const double afterLookup = ResidentMiB();
    double afterFirstRerun = 0.0;

    for (auto _ : state) {
        for (int rerun = 0; rerun < kReruns; ++rerun) {
            window.Parts().matchByTitleCheck.click();
            Settle();
            if (rerun == 0) {
                afterFirstRerun = ResidentMiB();
            }
        }
    }
    const double afterReruns = ResidentMiB();
    const int undoSteps = window.Parts().listEdits.Count();
    const double undoMiB =
        static_cast<double>(window.Parts().listEdits.ApproximateBytes()) / (1024.0 * 1024.0);
    window.UseSourceFolder(emptySource.string());
    Settle();
    const double emptied = ResidentMiB();

    state.counters["lookup_MiB"] = afterLookup;
    state.counters["first_rerun_MiB"] = afterFirstRerun;
    state.counters["reruns_MiB"] = afterReruns;
    state.counters["reruns_to_lookup"] = afterReruns / afterLookup;
    state.counters["reruns_to_first_rerun"] = afterReruns / afterFirstRerun;
    state.counters["emptied_MiB"] = emptied;
    state.counters["undo_steps"] = undoSteps;
    state.counters["undo_MiB"] = undoMiB;
}
BENCHMARK(BM_WindowRerunMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
