// SPDX-License-Identifier: MIT
#include "reference_search.h"

#include <algorithm>

namespace tallowick::reference {

namespace {

// Matches ROM file names to source file names and scores the closest. A name is taken after its
// last slash, its extension dropped and trimmed, and with `ignoreBrackets` cut at its first
// bracket. A source is weighed only if its base starts with the same byte as the ROM's. An
// identical base wins outright at 2.0; otherwise the score is `CSimilar`'s similarity taken both
// ways and added. `WalkSources` keeps the best in a fixed pool ranked by `RankCandidates`, which
// `FindClosestName`, `FinalPool` and `LookUp` read, while `RankAll` ranks every candidate with no
// pool.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// An all-space text gives an empty string, since `begin` meets `end` in the first loop.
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

std::string AfterLastSlash(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Only the last dot counts: "a.b.png" gives "a.b", a name with no dot comes back whole, and ".png"
// gives an empty base.
std::string BeforeLastDot(const std::string& name) {
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Keeps the dot, so "a.b.png" gives ".png"; with no dot the result is empty and a new name built
// from it has no extension.
std::string FromLastDot(const std::string& name) {
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// Closing brackets play no part: "Game (USA) [!]" is cut to "Game " and "[BIOS]" to nothing.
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
    const std::string cut = TrimmedCopy(BeforeFirstBracket(text));
    // "Game (USA)" becomes "Game", while "(Proto)" would be emptied and so comes back unchanged.
    return cut.empty() ? text : cut;
}

std::string FirstByteText(const std::string& text) {
    return text.empty() ? std::string() : text.substr(0, 1);
}

} // namespace

// Dynamic programming over an (a+1) by (b+1) table, so memory grows with the product of the
// lengths; "abc" and "acb" give 2.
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

double Score(const std::string& first, const std::string& second) {
    if (first.empty() || second.empty()) {
        return 0.0;
    }
    // The common length passes through float before dividing by the first text's length: "ab"
    // against "abc" scores 1.0, "abc" against "ab" 2/3.
    const float length = static_cast<float>(LcsLength(first, second));
    return static_cast<double>(length) / static_cast<double>(first.size());
}

// A descending bubble sort that swaps only on a strict less-than, so equal scores keep their
// order. Afterwards the last slot's score becomes the threshold a newcomer must beat, and `count`
// points at that slot so the next entry overwrites the weakest.
void RankCandidates(CandidatePool& pool, float& threshold) {
    for (int n = CandidatePool::kSlots - 1; n >= 1; --n) {
        for (int k = 0; k < n; ++k) {
            if (pool.scores[k] < pool.scores[k + 1]) {
                std::swap(pool.scores[k], pool.scores[k + 1]);
                std::swap(pool.names[k], pool.names[k + 1]);
            }
        }
    }
    threshold = pool.scores[CandidatePool::kSlots - 1];
    pool.count = CandidatePool::kSlots - 1;
}

namespace {

// The score the walk stores for one candidate: both directions added, the candidate's first
// rounded to single precision.
double BothWays(const std::string& base, const std::string& rom, const CSimilar& similar) {
    const auto candidateSide = static_cast<float>(similar.LcsSimilarity(base, rom));
    return similar.LcsSimilarity(rom, base) + static_cast<double>(candidateSide);
}

// What the literal walk ends with: an exact match, or the pool after its last ranking.
struct Walk {
    std::optional<ClosestMatch> exact;
    CandidatePool pool;
};

Walk WalkSources(std::span<const std::string> sourcePaths, const std::string& romName,
                 bool ignoreBrackets, const CSimilar& similar) {
    Walk walk;
    // Starting at zero means only a sum above zero enters the pool.
    float threshold = 0.0F;
    // The uncut form serves the first-byte and exact tests; the cut form serves only the scoring.
    const std::string uncutRom = TrimmedCopy(BeforeLastDot(romName));
    const std::string rom = ignoreBrackets ? CutUnlessEmptied(uncutRom) : uncutRom;

    for (const std::string& path : sourcePaths) {
        const std::string fileName = AfterLastSlash(path);
        const std::string base = BeforeLastDot(fileName);
        // A case-sensitive byte test: a ROM named "Zelda" is never scored against "Mario".
        if (FirstByteText(base) != FirstByteText(uncutRom)) {
            continue;
        }
        // The raw base is compared with the trimmed ROM name; the first identical base in list
        // order ends the walk.
        if (base == uncutRom) {
            walk.exact = ClosestMatch{fileName, 2.0F};
            return walk;
        }
        const double sum = BothWays(ignoreBrackets ? CutUnlessEmptied(base) : base, rom, similar);
        if (sum > static_cast<double>(threshold)) {
            walk.pool.names[walk.pool.count] = fileName;
            walk.pool.scores[walk.pool.count] = static_cast<float>(sum);
            // The pool has just filled its last slot, so it is ranked and the threshold raised.
            if (++walk.pool.count > CandidatePool::kSlots - 1) {
                RankCandidates(walk.pool, threshold);
            }
        }
    }
    // Ranked once more so that slot 0 holds the best score, whether or not the pool ever filled.
    RankCandidates(walk.pool, threshold);
    return walk;
}

} // namespace

std::optional<ClosestMatch> FindClosestName(std::span<const std::string> sourcePaths,
                                            std::string_view romName, bool ignoreBrackets,
                                            const CSimilar& similar) {
    Walk walk = WalkSources(sourcePaths, std::string(romName), ignoreBrackets, similar);
    if (walk.exact) {
        return walk.exact;
    }
    // With no identical name, the best pooled sum must reach 1.25 to count as a match.
    if (static_cast<double>(walk.pool.scores[0]) >= 1.25) {
        return ClosestMatch{std::move(walk.pool.names[0]), walk.pool.scores[0]};
    }
    return std::nullopt;
}

std::optional<std::vector<Candidate>> FinalPool(const std::vector<std::string>& sourcePaths,
                                                const std::string& romName, bool ignoreBrackets) {
    const Walk walk = WalkSources(sourcePaths, romName, ignoreBrackets, CSimilar());
    // An identical name yields no pool at all; otherwise every slot is returned, unfilled ones
    // included.
    if (walk.exact) {
        return std::nullopt;
    }
    std::vector<Candidate> pool;
    for (int slot = 0; slot < CandidatePool::kSlots; ++slot) {
        pool.push_back({walk.pool.names[slot], walk.pool.scores[slot]});
    }
    return pool;
}

// Unlike the walk, all exact matches are kept and ranked first, and `stable_sort` keeps list order
// among equal scores.
std::vector<Candidate> RankAll(const std::vector<std::string>& sourcePaths,
                               const std::string& romName, bool ignoreBrackets, std::size_t count) {
    const std::string uncutRom = TrimmedCopy(BeforeLastDot(romName));
    const std::string rom = ignoreBrackets ? CutUnlessEmptied(uncutRom) : uncutRom;
    struct Scored {
        Candidate candidate;
        bool exact;
    };
    std::vector<Scored> scored;
    for (const std::string& path : sourcePaths) {
        const std::string fileName = AfterLastSlash(path);
        const std::string base = BeforeLastDot(fileName);
        if (FirstByteText(base) != FirstByteText(uncutRom)) {
            continue;
        }
        if (base == uncutRom) {
            scored.push_back({{fileName, 2.0F}, true});
            continue;
        }
        const auto score = static_cast<float>(
            BothWays(ignoreBrackets ? CutUnlessEmptied(base) : base, rom, CSimilar()));
        // Candidates scoring zero are dropped.
        if (score > 0.0F) {
            scored.push_back({{fileName, score}, false});
        }
    }
    std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) {
        if (a.exact != b.exact) {
            return a.exact;
        }
        return a.candidate.score > b.candidate.score;
    });
    std::vector<Candidate> ranked;
    // At most `count` candidates, fewer when fewer scored.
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
        // A ROM with no match still gets a row, holding only its name.
        if (const auto match =
                FindClosestName(sourcePaths, row.romName, ignoreBrackets, CSimilar())) {
            row.closestMatch = match->fileName;
            // "Game (USA).zip" matched to "Game.png" is renamed "Game (USA).png".
            row.newName = BeforeLastDot(row.romName) + FromLastDot(match->fileName);
            row.score = match->score;
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace tallowick::reference
