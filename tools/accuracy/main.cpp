// SPDX-License-Identifier: MIT
// Prints how well the lookup pass pairs real ROM names with real thumbnail folders, matching by
// name with and without the bracket option and matching by title, and the totals of each over
// the thumbnail folders and over folders named by other conventions.
// Usage: tallowick-accuracy DATA_DIR

#include "listing/file_listing.h"
#include "match_quality.h"
#include "matching/lookup_pass.h"
#include "rows/name_parts.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

using namespace tallowick;
namespace fs = std::filesystem;

// Folders whose list names one of these count as thumbnail folders. Each mode gets a printed table
// row for them and adds to the thumbnail totals.
constexpr std::array<std::string_view, 3> kImageFolders{"snaps", "boxarts", "titles"};
// Folders named here only add to the second set of totals and get no table row of their own. Main
// skips them for the "arcade" system.
constexpr std::array<std::string_view, 3> kOtherFolders{"nointro-2016", "tosec", "cheats"};

// The minimum scores (--min-score) whose effect gets a column of its own.
constexpr std::array kMinimumScores{1.5, 1.7};

// Reads one name per line and drops blank lines. A file that cannot be opened just gives an empty
// list, because the failed stream ends the loop at once.
std::vector<std::string> ReadNames(const fs::path& file) {
    std::vector<std::string> names;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) {
            names.push_back(std::move(line));
        }
    }
    return names;
}

// The names as paths of one folder, in the order a listing of that folder gives them.
std::vector<std::string> AsListedPaths(const std::vector<std::string>& names,
                                       std::string_view folder) {
    std::vector<std::string> paths;
    paths.reserve(names.size());
    for (const auto& name : names) {
        paths.push_back(std::string(folder) + '/' + name);
    }
    // The sort uses ComparePathsFolded, not plain string order. The ROM and image paths both go
    // through this, so LookUpNames gets them in the same order for every mode.
    std::sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
        return ComparePathsFolded(a, b) < 0;
    });
    return paths;
}

// A zero whole gives "-" rather than dividing by zero. The share is rounded to a whole percent, so
// part 2 of whole 3 prints "67 %". Sixteen characters hold the longest text, "100 %".
std::string Percent(int part, int whole) {
    if (whole == 0) {
        return "-";
    }
    char text[16];
    std::snprintf(text, sizeof text, "%.0f %%", 100.0 * part / whole);
    return text;
}

// Per minimum score: the share of right titles among the rows still matched, and the picks of
// the right title (right image or same title) that the minimum took away.
std::string MinimumScoreColumns(const std::vector<ResultRow>& rows, const accuracy::Tally& all,
                                const std::unordered_set<std::string>& imageBaseNames) {
    std::string columns;
    for (const double minimumScore : kMinimumScores) {
        // DropMatchesBelow takes the vector to change, so each score works on its own copy. The
        // caller's rows stay whole for the next score and for the row it prints.
        std::vector<ResultRow> strict = rows;
        DropMatchesBelow(strict, minimumScore);
        const accuracy::Tally t = accuracy::Judge(strict, imageBaseNames);
        // The loss counts right or same-title picks at no minimum, minus those left at this one.
        // With 40 before and 35 after, the column reads "5 lost". The percent is over the rows
        // still matched at this minimum.
        columns += " " + Percent(t.right + t.sameTitle, t.Matched()) + " (" +
                   std::to_string(all.right + all.sameTitle - t.right - t.sameTitle) + " lost) |";
    }
    return columns;
}

// A way of matching that the table compares.
struct Mode {
    const char* name;
    bool ignoreBrackets;
    MatchMode match;
};

// The order matters: main takes index 1 as the "name, brackets" rows to compare every mode
// against. Moving that entry would change which mode the extra columns speak of.
constexpr std::array kModes{Mode{"name", false, MatchMode::Name},
                            Mode{"name, brackets", true, MatchMode::Name},
                            Mode{"title", false, MatchMode::Title}};

// What a mode gave over a group of folders.
struct Totals {
    accuracy::Tally tally;
    // One per call to Add, so it counts the folders that went into these totals.
    int folders = 0;
    // Add never touches this field or the next one. Main counts them row by row.
    int leftUnmatched = 0;      ///< rows without a match where the bracket option matched one
    int leftUnmatchedRight = 0; ///< of those, the bracket option's pick had the right title

    // Each Tally field is summed by hand, so a new field in Tally needs a line here too.
    void Add(const accuracy::Tally& t) {
        ++folders;
        tally.right += t.right;
        tally.sameTitle += t.sameTitle;
        tally.wrong += t.wrong;
        tally.correctlyUnmatched += t.correctlyUnmatched;
        tally.missed += t.missed;
        tally.wrongWhereRightExists += t.wrongWhereRightExists;
        tally.looseTitleRight += t.looseTitleRight;
    }
};

// The cells must keep the column order of the header that main prints. The "same, spelling aside"
// cell is looseTitleRight as a share of the matched rows.
void PrintRow(const std::string& system, const char* folder, std::size_t romCount,
              std::size_t imageCount, const Mode& mode, const std::vector<ResultRow>& rows,
              const accuracy::Tally& t, const std::unordered_set<std::string>& imageBaseNames) {
    std::cout << "| " << system << " | " << folder << " | " << romCount << " | " << imageCount
              << " | " << mode.name << " | " << t.right << " | " << t.sameTitle << " | " << t.wrong
              << " | " << t.correctlyUnmatched << " | " << t.missed << " | "
              << t.wrongWhereRightExists << " | " << Percent(t.right + t.sameTitle, t.Matched())
              << " | " << Percent(t.looseTitleRight, t.Matched()) << " | " << t.Matched() << " |"
              << MinimumScoreColumns(rows, t, imageBaseNames) << "\n";
}

void PrintTotals(const char* group, const std::array<Totals, kModes.size()>& totals) {
    // The folder count comes from the first mode alone. Every folder calls Add once for each mode,
    // so all modes hold the same count.
    std::cout << "\n"
              << group << " (" << totals[0].folders << " folders):\n\n"
              << "| mode | right | same title, other tags | wrong | wrong, spelling aside "
                 "| correctly unmatched | missed | ROMs matched "
                 "| unmatched where \"name, brackets\" matched (its pick's title right) |\n"
              << "|---|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    for (std::size_t m = 0; m < kModes.size(); ++m) {
        const accuracy::Tally& t = totals[m].tally;
        std::cout << "| " << kModes[m].name << " | " << t.right << " | " << t.sameTitle << " | "
                  << t.wrong << " | " << t.Matched() - t.looseTitleRight << " | "
                  << t.correctlyUnmatched << " | " << t.missed << " | " << t.Matched() << " | "
                  << totals[m].leftUnmatched << " (" << totals[m].leftUnmatchedRight << ") |\n";
    }
}

} // namespace

int main(int argc, char** argv) {
    // Exit code 2 covers both a wrong argument count and a data directory that does not exist.
    if (argc != 2) {
        std::cerr << "Usage: tallowick-accuracy DATA_DIR\n";
        return 2;
    }
    const fs::path dataDir = argv[1];
    if (!fs::is_directory(dataDir)) {
        std::cerr << "tallowick-accuracy: no name lists at " << dataDir << "\n";
        return 2;
    }
    std::vector<fs::path> systems;
    // Only subfolders holding a roms.txt are systems. The sort fixes the output order, since
    // directory_iterator gives no set order.
    for (const auto& entry : fs::directory_iterator(dataDir)) {
        if (entry.is_directory() && fs::exists(entry.path() / "roms.txt")) {
            systems.push_back(entry.path());
        }
    }
    std::sort(systems.begin(), systems.end());

    std::cout << "| system | folder | ROMs | images | mode | right | same title, other tags "
                 "| wrong | correctly unmatched | missed | other pick where right exists "
                 "| title right of matched | same, spelling aside | ROMs matched |";
    for (const double minimumScore : kMinimumScores) {
        std::cout << " same, at --min-score " << minimumScore << " (right titles lost) |";
    }
    // The header row carries the fourteen fixed columns plus one per minimum score. Both header
    // lines must stay in step with PrintRow.
    std::cout << "\n|---|---|---:|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|";
    for (std::size_t i = 0; i < kMinimumScores.size(); ++i) {
        std::cout << "---:|";
    }
    std::cout << '\n';
    std::array<Totals, kModes.size()> thumbnailTotals{};
    std::array<Totals, kModes.size()> otherTotals{};
    for (const auto& system : systems) {
        // "/roms" and "/images" are only prefixes that give both sides folder paths. Nothing is
        // read from them on disk.
        const auto romPaths = AsListedPaths(ReadNames(system / "roms.txt"), "/roms");
        std::vector<fs::path> lists;
        // This takes every entry of the system folder, roms.txt included. Entries whose stem is in
        // neither folder array are skipped just below.
        for (const auto& entry : fs::directory_iterator(system)) {
            lists.push_back(entry.path());
        }
        std::sort(lists.begin(), lists.end());
        for (const fs::path& list : lists) {
            // The stem drops the extension, so "snaps.txt" gives "snaps".
            const std::string folder = list.stem().string();
            const bool thumbnails = std::find(kImageFolders.begin(), kImageFolders.end(), folder) !=
                                    kImageFolders.end();
            // Arcade ROMs are named by set names, which carry no title to match.
            const bool otherConvention = std::find(kOtherFolders.begin(), kOtherFolders.end(),
                                                   folder) != kOtherFolders.end() &&
                                         system.filename() != "arcade";
            if (!thumbnails && !otherConvention) {
                continue;
            }
            const auto images = ReadNames(list);
            // These base names are what the verdicts check ROMs against, not the full image paths.
            std::unordered_set<std::string> imageBaseNames;
            for (const auto& image : images) {
                imageBaseNames.emplace(BaseNameOf(image));
            }
            const auto imagePaths = AsListedPaths(images, "/images");
            std::array<std::vector<ResultRow>, kModes.size()> rowsOf;
            for (std::size_t m = 0; m < kModes.size(); ++m) {
                // There is one full lookup pass per mode, each over the same ROM and image paths.
                rowsOf[m] = LookUpNames(romPaths, imagePaths,
                                        {.match = {.mode = kModes[m].match,
                                                   .ignoreBrackets = kModes[m].ignoreBrackets}});
            }
            const std::vector<ResultRow>& withBrackets = rowsOf[1];
            for (std::size_t m = 0; m < kModes.size(); ++m) {
                const std::vector<ResultRow>& rows = rowsOf[m];
                const accuracy::Tally t = accuracy::Judge(rows, imageBaseNames);
                Totals& totals = (thumbnails ? thumbnailTotals : otherTotals)[m];
                totals.Add(t);
                // Rows of different modes are paired by index r. For the "name, brackets" mode
                // itself, both conditions can never hold together, so its counts stay zero.
                for (std::size_t r = 0; r < rows.size(); ++r) {
                    if (rows[r].closestMatch.empty() && !withBrackets[r].closestMatch.empty()) {
                        ++totals.leftUnmatched;
                        const std::string_view picked = BaseNameOf(withBrackets[r].closestMatch);
                        // The bracket mode's pick counts as right here when its loose title equals
                        // the ROM's, whatever its tags.
                        if (accuracy::LooseTitleOf(picked) ==
                            accuracy::LooseTitleOf(BaseNameOf(rows[r].romName))) {
                            ++totals.leftUnmatchedRight;
                        }
                    }
                }
                // Other-convention folders still add to their totals above but print no row.
                if (thumbnails) {
                    PrintRow(system.filename().string(), folder.c_str(), romPaths.size(),
                             images.size(), kModes[m], rows, t, imageBaseNames);
                }
            }
        }
    }
    PrintTotals("Thumbnail folders", thumbnailTotals);
    PrintTotals("Folders named by other conventions (older No-Intro, TOSEC, cheat files)",
                otherTotals);
    return 0;
}
