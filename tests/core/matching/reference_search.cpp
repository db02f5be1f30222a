// SPDX-License-Identifier: MIT
#include "reference_search.h"

#include <algorithm>

namespace tallowick::reference {

namespace {

// Only the six ASCII white-space bytes count, with no locale lookup, so a high byte such as '\xE9'
// is never space.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Moves both ends inward past those bytes; text of nothing but space leaves begin equal to end and
// gives an empty string.
std::string TrimmedCopy(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsSpace(text[begin])) {
        ++begin;
    }
    while (end > begin && IsSpace(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

// Only '/' separates; a path without one is returned whole.
std::string AfterLastSlash(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string BeforeLastDot(const std::string& name) {
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Keeps the dot, so "a.b.png" gives ".png" and BeforeLastDot gives "a.b"; without a dot this is
// empty and the other half is the whole name, so the two always join back into the name.
std::string FromLastDot(const std::string& name) {
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// Everything before the first '(' or '[', so "Game (USA) [!]" gives "Game " and a name without
// brackets comes back whole.
std::string BeforeFirstBracket(const std::string& text) {
    std::size_t cut = text.size();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '(' || text[i] == '[') {
            cut = i;
            break;
        }
    }
    return text.substr(0, cut);
}

// The bracket cut with its trim, except where it would leave nothing of the name.
std::string CutUnlessEmptied(const std::string& text) {
    // "Game (USA)" gives "Game"; "(Proto)" would cut to nothing and so comes back as it was,
    // untrimmed.
    const std::string cut = TrimmedCopy(BeforeFirstBracket(text));
    return cut.empty() ? text : cut;
}

// Empty for empty text, so an empty base and an empty ROM name count as the same group.
std::string FirstByteText(const std::string& text) {
    return text.empty() ? std::string() : text.substr(0, 1);
}

struct Slot {
    float score = 0.0F;
    std::string name;
};

// Nine bubble passes sort the ten slots by score, highest first; the strict '<' never swaps equal
// scores, so they keep their order. The tenth score becomes the bar and count drops to 9, so the
// next entry overwrites the lowest slot. Needs at least ten slots.
void Rank(std::vector<Slot>& slots, float& threshold, int& count) {
    for (int pass = 9; pass >= 1; --pass) {
        for (int k = 0; k < pass; ++k) {
            if (slots[k].score < slots[k + 1].score) {
                std::swap(slots[k], slots[k + 1]);
            }
        }
    }
    threshold = slots[9].score;
    count = 9;
}

} // namespace

// Full (a+1)×(b+1) table, so memory grows with the product of the lengths; bytes compare as plain
// chars, and an empty side gives 0.
std::size_t LcsLength(const std::string& a, const std::string& b) {
    std::vector<std::vector<std::size_t>> table(a.size() + 1,
                                                std::vector<std::size_t>(b.size() + 1, 0));
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            table[i][j] = a[i - 1] == b[j - 1] ? table[i - 1][j - 1] + 1
                                               : std::max(table[i - 1][j], table[i][j - 1]);
        }
    }
    return table[a.size()][b.size()];
}

// Not symmetric: "aXbXc" against "abc" has LCS 3 over 5 bytes, 0.6, while the other way round
// gives 1.0.
double Score(const std::string& first, const std::string& second) {
    if (first.empty() || second.empty()) {
        return 0.0;
    }
    const float length = static_cast<float>(LcsLength(first, second));
    return static_cast<double>(length) / static_cast<double>(first.size());
}

namespace {

// What the literal walk ends with: an exact match, or the pool after its last ranking.
struct Walk {
    std::optional<Match> exact;
    std::vector<Slot> slots;
};

// The score the walk stores for one candidate, both directions added.
float StoredScore(const std::string& base, const std::string& rom) {
    // The first direction is rounded to float before being added in double to the second, then the
    // sum is rounded again; base "abc" and rom "aXbXc" give 1.0 + 0.6 = 1.6.
    const float s1 = static_cast<float>(Score(base, rom));
    return static_cast<float>(Score(rom, base) + static_cast<double>(s1));
}

Walk WalkSources(const std::vector<std::string>& sourcePaths, const std::string& romName,
                 bool ignoreBrackets) {
    std::vector<Slot> slots(10);
    int count = 0;
    float threshold = 0.0F;
    bool cut = false;
    // ".zip" is dropped before trimming, so " Game (USA) .zip" becomes "Game (USA)".
    const std::string uncutRom = TrimmedCopy(BeforeLastDot(romName));
    std::string rom = uncutRom;

    for (const std::string& path : sourcePaths) {
        const std::string fileName = AfterLastSlash(path);
        const std::string extension = FromLastDot(fileName);
        std::string base = BeforeLastDot(fileName);
        // Case-sensitive: "game" and "Game" fall in different groups and the first is never
        // scored.
        if (FirstByteText(base) != FirstByteText(rom)) {
            continue;
        }
        // Compares the uncut base with the uncut ROM, and returns at once with score 2, dropping
        // whatever the pool held.
        if (base == uncutRom) {
            return {Match{fileName, 2.0F}, {}};
        }
        const std::string uncut = base;
        if (ignoreBrackets) {
            base = CutUnlessEmptied(base);
            // The ROM is cut once, on the first source that gets this far.
            if (!cut) {
                rom = CutUnlessEmptied(rom);
                cut = true;
            }
        }
        const float s1 = static_cast<float>(Score(base, rom));
        const double sum = Score(rom, base) + static_cast<double>(s1);
        // Strictly greater, so a zero sum never enters an empty pool and a tie with the tenth slot
        // is dropped.
        if (sum > static_cast<double>(threshold)) {
            // The uncut base plus its extension is the file name itself, brackets included.
            slots[count].name = uncut + extension;
            slots[count].score = static_cast<float>(sum);
            ++count;
            // The tenth entry makes count 10; Rank resets it to 9 so slot 9 is the one rewritten.
            if (count > 9) {
                Rank(slots, threshold, count);
            }
        }
    }
    // Ranks once more so the pool ends sorted; slots never written keep score 0 and an empty name.
    Rank(slots, threshold, count);
    return {std::nullopt, slots};
}

} // namespace

std::optional<Match> FindClosest(const std::vector<std::string>& sourcePaths,
                                 const std::string& romName, bool ignoreBrackets) {
    const Walk walk = WalkSources(sourcePaths, romName, ignoreBrackets);
    if (walk.exact) {
        return walk.exact;
    }
    // Inclusive: 5 of 8 bytes in both directions gives 0.625 + 0.625 = 1.25 and is still taken.
    if (static_cast<double>(walk.slots[0].score) >= 1.25) {
        return Match{walk.slots[0].name, walk.slots[0].score};
    }
    return std::nullopt;
}

std::optional<std::vector<Candidate>> FinalPool(const std::vector<std::string>& sourcePaths,
                                                const std::string& romName, bool ignoreBrackets) {
    // Unused slots appear too, with score 0 and an empty name.
    const Walk walk = WalkSources(sourcePaths, romName, ignoreBrackets);
    if (walk.exact) {
        return std::nullopt;
    }
    std::vector<Candidate> pool;
    for (const Slot& slot : walk.slots) {
        pool.push_back({slot.name, slot.score});
    }
    return pool;
}

std::vector<Candidate> RankAll(const std::vector<std::string>& sourcePaths,
                               const std::string& romName, bool ignoreBrackets, std::size_t count) {
    const std::string uncutRom = TrimmedCopy(BeforeLastDot(romName));
    // Unlike the walk, the ROM is cut before any source is seen, and nothing is pooled: every
    // source of the group is scored.
    const std::string rom = ignoreBrackets ? CutUnlessEmptied(uncutRom) : uncutRom;
    struct Scored {
        Candidate candidate;
        bool exact;
    };
    std::vector<Scored> scored;
    for (const std::string& path : sourcePaths) {
        const std::string fileName = AfterLastSlash(path);
        const std::string base = BeforeLastDot(fileName);
        // The group is taken from the uncut ROM name.
        if (FirstByteText(base) != FirstByteText(uncutRom)) {
            continue;
        }
        if (base == uncutRom) {
            scored.push_back({{fileName, 2.0F}, true});
            continue;
        }
        // Same arithmetic as the walk, so a source's score here equals the sum the walk forms for
        // it.
        const float score = StoredScore(ignoreBrackets ? CutUnlessEmptied(base) : base, rom);
        if (score > 0.0F) {
            scored.push_back({{fileName, score}, false});
        }
    }
    // Stable, so equal scores and several exact names keep their listing order.
    std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) {
        if (a.exact != b.exact) {
            return a.exact;
        }
        return a.candidate.score > b.candidate.score;
    });
    std::vector<Candidate> ranked;
    // A count beyond the scored sources gives them all; a count of 0 gives none.
    for (std::size_t i = 0; i < std::min(count, scored.size()); ++i) {
        ranked.push_back(scored[i].candidate);
    }
    return ranked;
}

std::vector<ResultRow> LookUp(const std::vector<std::string>& romPaths,
                              const std::vector<std::string>& sourcePaths, bool ignoreBrackets) {
    std::vector<ResultRow> rows;
    for (const std::string& romPath : romPaths) {
        ResultRow row;
        row.romName = AfterLastSlash(romPath);
        // Without a match the row keeps only the ROM name, its other fields as ResultRow sets
        // them.
        if (const auto match = FindClosest(sourcePaths, row.romName, ignoreBrackets)) {
            row.closestMatch = match->fileName;
            // The ROM's base, untrimmed, with the source's extension: "Game (USA).zip" matched to
            // "Game.png" becomes "Game (USA).png".
            row.newName = BeforeLastDot(row.romName) + FromLastDot(match->fileName);
            row.score = match->score;
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace tallowick::reference
