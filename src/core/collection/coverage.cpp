// SPDX-License-Identifier: MIT
// See coverage.h.
#include "collection/coverage.h"

namespace tallowick {

// Walks pairs and rows side by side only up to the shorter of the two spans, so an index present
// in one but not the other gives no line. Each row's band from BandOf counts toward matched when
// IsMatched holds, and toward doubtful when it is Doubtful, so doubtful ones are counted within
// matched too.
std::vector<CoverageLine> CoverageOf(std::span<const CollectionPair> pairs,
                                     std::span<const std::vector<ResultRow>> rows,
                                     double doubtfulBelow) {
    std::vector<CoverageLine> lines;
    lines.reserve(pairs.size());
    for (std::size_t i = 0; i < pairs.size() && i < rows.size(); ++i) {
        CoverageLine line{pairs[i].system, pairs[i].media, rows[i].size(), 0, 0, 0};
        for (const ResultRow& row : rows[i]) {
            const MatchBand band = BandOf(row, doubtfulBelow);
            line.matched += IsMatched(band) ? 1 : 0;
            line.doubtful += band == MatchBand::Doubtful ? 1 : 0;
        }
        // What is not matched lacks art: 10 rows with 7 matched (2 of them doubtful) gives
        // withoutArt 3. Each row adds at most 1 to matched, so matched never exceeds roms and this
        // cannot wrap.
        line.withoutArt = line.roms - line.matched;
        lines.push_back(line);
    }
    return lines;
}

std::vector<MissingArt> MissingArtOf(std::span<const CollectionPair> pairs,
                                     std::span<const std::vector<ResultRow>> rows) {
    std::vector<MissingArt> missing;
    for (std::size_t i = 0; i < pairs.size() && i < rows.size(); ++i) {
        for (const ResultRow& row : rows[i]) {
            // The test here is an empty closestMatch, not the band that CoverageOf counts by.
            if (row.closestMatch.empty()) {
                missing.push_back({pairs[i].system, pairs[i].media, row.romName});
            }
        }
    }
    return missing;
}

std::vector<CoverageLine> CoverageOf(std::span<const RomsWithoutArt> folders,
                                     std::span<const std::vector<ResultRow>> rows) {
    std::vector<CoverageLine> lines;
    for (std::size_t i = 0; i < folders.size() && i < rows.size(); ++i) {
        // Every row of these folders lacks art: roms and withoutArt both take the row count, while
        // matched and doubtful stay 0.
        lines.push_back(
            {folders[i].system, folders[i].media, rows[i].size(), 0, 0, rows[i].size()});
    }
    return lines;
}

std::vector<MissingArt> MissingArtOf(std::span<const RomsWithoutArt> folders,
                                     std::span<const std::vector<ResultRow>> rows) {
    std::vector<MissingArt> missing;
    for (std::size_t i = 0; i < folders.size() && i < rows.size(); ++i) {
        for (const ResultRow& row : rows[i]) {
            // No test on the row: each ROM of such a folder is listed.
            missing.push_back({folders[i].system, folders[i].media, row.romName});
        }
    }
    return missing;
}

} // namespace tallowick
