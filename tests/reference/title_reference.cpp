// SPDX-License-Identifier: MIT
// The three steps written out plainly; see title_reference.h.
#include "title_reference.h"

#include "matching/lookup_pass.h"
#include "matching/match_score.h"
#include "matching/title_key.h"
#include "matching/title_match.h"
#include "rows/name_parts.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace tallowick::reference {

namespace {

std::string FoldedThumbnailFormOf(std::string_view name) {
    return AsciiLowerOf(ThumbnailFormOf(name));
}

// How a source's base name is the ROM's: 0 for the same bytes, 1 for the same thumbnail form,
// 2 for the same thumbnail form in any case; none else.
std::optional<int> ExactRule(std::string_view romBase, std::string_view sourceBase) {
    if (sourceBase == romBase) {
        return 0;
    }
    if (ThumbnailFormOf(sourceBase) == ThumbnailFormOf(romBase)) {
        return 1;
    }
    if (FoldedThumbnailFormOf(sourceBase) == FoldedThumbnailFormOf(romBase)) {
        return 2;
    }
    return std::nullopt;
}

std::string_view BaseOfPath(const std::string& path) {
    return BaseNameOf(FileNameOf(path));
}

// The exact step: the first source by the first rule any source meets.
std::optional<std::size_t> NamedAfter(const std::vector<std::string>& sourcePaths,
                                      std::string_view romBase) {
    // The rule loop runs outside the source loop, so a later source that meets rule 0 beats an
    // earlier one that meets only rule 1: for sources [A (rule 1), B (rule 0)] the result is 1.
    for (int rule = 0; rule <= 2; ++rule) {
        for (std::size_t source = 0; source < sourcePaths.size(); ++source) {
            if (ExactRule(romBase, BaseOfPath(sourcePaths[source])) == rule) {
                return source;
            }
        }
    }
    return std::nullopt;
}

// Appends `more` to `candidates`, leaving out names already there, up to `count`.
void AddCandidates(std::vector<Candidate>& candidates, const std::vector<Candidate>& more,
                   std::size_t count) {
    for (const Candidate& candidate : more) {
        // Duplicates are found by file name alone, and entries this same call has already appended
        // count as listed too.
        const bool listed =
            std::any_of(candidates.begin(), candidates.end(),
                        [&](const Candidate& c) { return c.fileName == candidate.fileName; });
        if (candidates.size() < count && !listed) {
            candidates.push_back(candidate);
        }
    }
}

// The first two steps for one ROM file: its row, and whether the third step looks at it.
bool FirstSteps(const std::vector<std::string>& sourcePaths, std::string_view romName,
                std::size_t count, ResultRow& row) {
    const std::string_view romBase = Trim(BaseNameOf(romName));
    const std::string romKey = TitleKeyOf(romBase).key;
    std::vector<std::size_t> sameTitle;
    std::vector<std::string_view> sameTitleNames;
    for (std::size_t source = 0; source < sourcePaths.size(); ++source) {
        // An empty ROM key matches no source, so a ROM without a title key gets an empty
        // same-title list and the title step can pick nothing for it.
        if (!romKey.empty() && TitleKeyOf(BaseOfPath(sourcePaths[source])).key == romKey) {
            sameTitle.push_back(source);
            sameTitleNames.push_back(FileNameOf(sourcePaths[source]));
        }
    }
    const std::vector<std::size_t> order = RankSameTitle(romName, sameTitleNames);
    const std::optional<std::size_t> exact = NamedAfter(sourcePaths, romBase);
    // The row starts with no match and score 0; an exact match takes precedence over the title
    // ranking's first pick.
    row = MakeResultRow(romName, {}, 0.0F);
    if (exact) {
        row = MakeResultRow(romName, FileNameOf(sourcePaths[*exact]), kExactMatchScore);
        row.matchedBy = MatchKind::Exact;
    } else if (!order.empty()) {
        const std::string_view match = sameTitleNames[order.front()];
        row = MakeResultRow(romName, match, ScoreOf(romName, match, false));
        row.matchedBy = MatchKind::Title;
    }
    // With no candidates asked for, the third step looks at the ROM only when neither an exact nor
    // a title pick was found.
    if (count == 0) {
        return row.closestMatch.empty();
    }
    // The exact sources of the title by rule, then listing order, the exact pick first.
    std::vector<Candidate> candidates;
    // The exact pick comes from the whole listing, so it can head the list even when it is not one
    // of the same-title sources.
    if (exact) {
        candidates.push_back({std::string(FileNameOf(sourcePaths[*exact])), kExactMatchScore});
    }
    for (int rule = 0; rule <= 2; ++rule) {
        for (std::size_t position = 0; position < sameTitle.size(); ++position) {
            const std::string_view name = sameTitleNames[position];
            // Comparing the index with the optional skips the exact pick, which is already first;
            // with no exact pick the comparison is always true.
            if (sameTitle[position] != exact && ExactRule(romBase, BaseNameOf(name)) == rule) {
                candidates.push_back({std::string(name), kExactMatchScore});
            }
        }
    }
    // Only the same-title sources that meet no exact rule follow, in the order RankSameTitle gave,
    // each with its own ScoreOf score.
    for (const std::size_t position : order) {
        const std::string_view name = sameTitleNames[position];
        if (!ExactRule(romBase, BaseNameOf(name))) {
            candidates.push_back({std::string(name), ScoreOf(romName, name, false)});
        }
    }
    candidates.resize(std::min(candidates.size(), count));
    row.candidates = std::move(candidates);
    // A ROM that already has a pick still goes to the third step when its candidate list is
    // shorter than `count`, so that step can fill the list.
    return row.closestMatch.empty() || row.candidates.size() < count;
}

} // namespace

std::vector<ResultRow> LookUpTitles(const std::vector<std::string>& romPaths,
                                    const std::vector<std::string>& sourcePaths,
                                    std::size_t candidates) {
    // `count` is capped at kMaxCandidates.
    const std::size_t count = std::min(candidates, kMaxCandidates);
    // The title keys of all ROMs: the third step leaves out sources carrying any of them, since
    // those compete in some ROM's own title step.
    std::set<std::string> listedTitles;
    for (const std::string& path : romPaths) {
        if (std::string key = TitleKeyOf(Trim(BaseOfPath(path))).key; !key.empty()) {
            listedTitles.insert(std::move(key));
        }
    }
    std::vector<ResultRow> rows(romPaths.size());
    // The ROM files the third step looks at, by their title's numbers, in order of the first.
    std::map<std::string, std::vector<std::size_t>> fallbackRoms;
    std::vector<std::string> numbersInOrder;
    for (std::size_t rom = 0; rom < romPaths.size(); ++rom) {
        if (FirstSteps(sourcePaths, FileNameOf(romPaths[rom]), count, rows[rom])) {
            const std::string numbers = TitleKeyOf(Trim(BaseOfPath(romPaths[rom]))).numbers;
            // The test must come before the push below, because `operator[]` inserts the key.
            if (!fallbackRoms.contains(numbers)) {
                numbersInOrder.push_back(numbers);
            }
            fallbackRoms[numbers].push_back(rom);
        }
    }
    for (const std::string& numbers : numbersInOrder) {
        std::vector<std::string> groupRoms;
        for (const std::size_t rom : fallbackRoms[numbers]) {
            groupRoms.push_back(romPaths[rom]);
        }
        std::vector<std::string> groupSources;
        // Each group's ROMs are compared only with sources whose title numbers are the same as
        // theirs.
        for (const std::string& path : sourcePaths) {
            const TitleKey key = TitleKeyOf(BaseOfPath(path));
            if (key.numbers == numbers && !listedTitles.contains(key.key)) {
                groupSources.push_back(path);
            }
        }
        // The name lookup runs on one thread with brackets ignored, asking for the same number of
        // candidates.
        const std::vector<ResultRow> found =
            LookUpNames(groupRoms, groupSources,
                        {.match = {.ignoreBrackets = true, .candidates = count}, .threads = 1});
        // Rows are read by position, pairing `found[i]` with the group's i-th ROM.
        for (std::size_t i = 0; i < found.size(); ++i) {
            ResultRow& row = rows[fallbackRoms[numbers][i]];
            // A fuzzy pick is taken only when the first two steps left the row empty and the score
            // reaches kTitleFallbackScore.
            if (row.closestMatch.empty() && !found[i].closestMatch.empty() &&
                found[i].score >= static_cast<float>(kTitleFallbackScore)) {
                row.closestMatch = found[i].closestMatch;
                row.newName = found[i].newName;
                row.score = found[i].score;
                row.matchedBy = MatchKind::Fuzzy;
            }
            // Its candidates are merged either way. They come after those from the first steps,
            // without repeated names, up to `count`.
            AddCandidates(row.candidates, found[i].candidates, count);
        }
    }
    return rows;
}

} // namespace tallowick::reference
