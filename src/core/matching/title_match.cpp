// SPDX-License-Identifier: MIT
// The three steps over the index of both listings' titles; see title_match.h.
#include "matching/title_match.h"

#include "matching/lookup_pass.h"
#include "matching/match_score.h"
#include "matching/title_index.h"
#include "matching/title_key.h"
#include "matching/work_sharing.h"
#include "rows/name_parts.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace tallowick {

namespace {

using detail::kNoGroup;
using detail::TitleIndex;

// ROM files handed to a thread at a time: few, as ranking a title's sources takes a while.
constexpr std::size_t kRomsPerRange = 64;

// A source of the ROM's title as ranked: by its tags' agreement, then by its score, then by its
// position among the title's sources.
struct RankedSource {
    TagAgreement agreement;
    float score;
    std::size_t position;
};

void SortRanked(std::vector<RankedSource>& ranked) {
    std::sort(ranked.begin(), ranked.end(), [](const RankedSource& a, const RankedSource& b) {
        if (a.agreement != b.agreement) {
            return a.agreement > b.agreement;
        }
        if (a.score != b.score) {
            return a.score > b.score;
        }
        return a.position < b.position;
    });
}

// The tags of the sources of each title, read once, by the first ROM file of the title that is
// ranked, on the thread that ranks it: most titles are never ranked, their ROM files having a
// picture of their very name.
class TitleTags {
public:
    explicit TitleTags(const TitleIndex& index)
        : m_index(index), m_read(std::make_unique<std::once_flag[]>(index.TitleCount())),
          m_tags(index.TitleCount()) {}

    /// The tags of the sources of `title`, in the order of TitleIndex::OfTitle.
    std::span<const NameTags> Of(std::uint32_t title) {
        std::call_once(m_read[title], [&] {
            const std::span<const std::uint32_t> sources = m_index.OfTitle(title);
            m_tags[title].reserve(sources.size());
            for (const std::uint32_t source : sources) {
                m_tags[title].push_back(TagsOf(m_index.BaseName(source)));
            }
        });
        return m_tags[title];
    }

private:
    const TitleIndex& m_index;
    std::unique_ptr<std::once_flag[]> m_read;  ///< by title
    std::vector<std::vector<NameTags>> m_tags; ///< by title, once read
};

// What the title steps found for one ROM file.
struct TitleSteps {
    std::optional<std::uint32_t> pick;
    MatchKind kind = MatchKind::None;
    float score = 0.0F;
    std::vector<Candidate> candidates; ///< the exact sources, then the title's, ranked
};

// The work space of one thread's title steps, kept from one ROM file to the next.
struct StepSpace {
    RomScorer scorer;
    std::vector<RankedSource> ranked;
    std::vector<std::optional<int>> exactRules; ///< by position among the title's sources
};

// The title's sources ranked for the ROM file, into `space.ranked`.
void RankTitle(const TitleIndex& index, TitleTags& titleTags, std::size_t rom, StepSpace& space) {
    space.ranked.clear();
    const std::uint32_t title = index.RomTitle(rom);
    if (title == kNoGroup) {
        return;
    }
    const std::span<const std::uint32_t> sameTitle = index.OfTitle(title);
    const std::span<const NameTags> tags = titleTags.Of(title);
    const NameTags romTags = TagsOf(index.RomBase(rom));
    space.scorer.Prepare(index.RomName(rom), false);
    for (std::size_t position = 0; position < sameTitle.size(); ++position) {
        space.ranked.push_back({AgreementOf(romTags, tags[position]),
                                space.scorer.ScoreOf(index.BaseName(sameTitle[position])),
                                position});
    }
    SortRanked(space.ranked);
}

// The candidates of the first two steps: the exact sources first, by rule then listing order,
// the pick leading even when its title key is not the ROM's; then the title's others, ranked.
void ListCandidates(const TitleIndex& index, std::size_t rom, std::size_t candidateCount,
                    StepSpace& space, TitleSteps& steps) {
    const std::uint32_t title = index.RomTitle(rom);
    const std::span<const std::uint32_t> sameTitle =
        title == kNoGroup ? std::span<const std::uint32_t>{} : index.OfTitle(title);
    space.exactRules.clear();
    std::vector<std::pair<int, std::uint32_t>> exact;
    for (const std::uint32_t source : sameTitle) {
        space.exactRules.push_back(index.ExactRule(rom, source));
        if (space.exactRules.back()) {
            exact.emplace_back(*space.exactRules.back(), source);
        }
    }
    std::sort(exact.begin(), exact.end());
    if (steps.kind == MatchKind::Exact && (exact.empty() || exact.front().second != *steps.pick)) {
        exact.insert(exact.begin(), {0, *steps.pick});
    }
    for (const auto& [rule, source] : exact) {
        steps.candidates.push_back({std::string(index.FileName(source)), kExactMatchScore});
    }
    for (const RankedSource& ranked : space.ranked) {
        if (!space.exactRules[ranked.position]) {
            steps.candidates.push_back(
                {std::string(index.FileName(sameTitle[ranked.position])), ranked.score});
        }
    }
    steps.candidates.resize(std::min(steps.candidates.size(), candidateCount));
}

TitleSteps RunTitleSteps(const TitleIndex& index, TitleTags& titleTags, std::size_t rom,
                         std::size_t candidateCount, StepSpace& space) {
    TitleSteps steps;
    // A blank name names nothing, nor is anything close to it: the picture of no name is no
    // picture of this game (nor is the step after this one asked).
    if (index.RomBase(rom).empty()) {
        return steps;
    }
    if ((steps.pick = index.NamedAfter(rom))) {
        steps.kind = MatchKind::Exact;
        steps.score = kExactMatchScore;
        if (candidateCount == 0) {
            return steps;
        }
    }
    RankTitle(index, titleTags, rom, space);
    if (!steps.pick && !space.ranked.empty()) {
        steps.pick = index.OfTitle(index.RomTitle(rom))[space.ranked.front().position];
        steps.kind = MatchKind::Title;
        steps.score = space.ranked.front().score;
    }
    if (candidateCount != 0) {
        ListCandidates(index, rom, candidateCount, space, steps);
    }
    return steps;
}

// Appends `more` to `candidates`, leaving out names already there, up to `count`.
void AddCandidates(std::vector<Candidate>& candidates, std::span<const Candidate> more,
                   std::size_t count) {
    for (const Candidate& candidate : more) {
        if (candidates.size() >= count) {
            break;
        }
        const bool listed =
            std::any_of(candidates.begin(), candidates.end(),
                        [&](const Candidate& c) { return c.fileName == candidate.fileName; });
        if (!listed) {
            candidates.push_back(candidate);
        }
    }
    candidates.resize(std::min(candidates.size(), count));
}

// Follows which leading ROM files are done, as LookupControl reports them, for the threads of
// every step: reports are made under the lock, so that they never overlap.
class StepProgress {
public:
    StepProgress(std::size_t romCount, const LookupControl& control)
        : m_control(control), m_done(romCount, false) {}

    /// Records that the rows of `roms` are complete, and reports the leading run of done ROM
    /// files when it grew.
    void Done(std::span<const std::uint32_t> roms) {
        const std::scoped_lock lock(m_mutex);
        for (const std::size_t rom : roms) {
            m_done[rom] = true;
        }
        const std::size_t before = m_leading;
        while (m_leading < m_done.size() && m_done[m_leading]) {
            ++m_leading;
        }
        if (m_leading != before && m_control.onProgress) {
            m_control.onProgress(m_leading);
        }
    }

    /// The number of leading ROM files done.
    std::size_t Leading() {
        const std::scoped_lock lock(m_mutex);
        return m_leading;
    }

    bool Cancelled() const {
        return m_control.cancelRequested != nullptr && m_control.cancelRequested->load();
    }

private:
    const LookupControl& m_control;
    std::mutex m_mutex;
    std::vector<bool> m_done;  ///< m_mutex
    std::size_t m_leading = 0; ///< m_mutex
};

// The first two steps, ROM file by ROM file on every thread, into `rows`; the ROM files they
// complete are reported done. Gives the others, which the third step looks at: those without a
// match, and those short of candidates.
std::vector<std::uint32_t> RunFirstSteps(const TitleIndex& index, std::size_t candidateCount,
                                         unsigned threads, std::vector<ResultRow>& rows,
                                         StepProgress& progress) {
    TitleTags titleTags(index);
    std::vector<char> toFallBack(rows.size(), 0);
    detail::ShareOut(rows.size(), threads, kRomsPerRange, [&](std::size_t begin, std::size_t end) {
        StepSpace space;
        std::vector<std::uint32_t> done;
        for (std::uint32_t rom = static_cast<std::uint32_t>(begin); rom < end; ++rom) {
            TitleSteps steps = RunTitleSteps(index, titleTags, rom, candidateCount, space);
            ResultRow& row = rows[rom];
            row = MakeResultRow(index.RomName(rom),
                                steps.pick ? index.FileName(*steps.pick) : std::string_view{},
                                steps.score);
            if (steps.pick) {
                row.matchedBy = steps.kind;
            }
            row.candidates = std::move(steps.candidates);
            if (!index.RomBase(rom).empty() &&
                (!steps.pick || row.candidates.size() < candidateCount)) {
                toFallBack[rom] = 1;
            } else {
                done.push_back(rom);
            }
        }
        progress.Done(done);
    });
    std::vector<std::uint32_t> roms;
    for (std::uint32_t rom = 0; rom < rows.size(); ++rom) {
        if (toFallBack[rom] != 0) {
            roms.push_back(rom);
        }
    }
    return roms;
}

// What the third step looks up: the ROM files by their title's numbers, the groups numbered in
// order of first appearance, and with each group the sources of its numbers but of no listed
// title.
struct NumbersGroups {
    std::uint32_t count = 0;
    detail::Groups roms;
    detail::Groups sources;
};

NumbersGroups GroupByNumbers(const TitleIndex& index, std::span<const std::uint32_t> roms) {
    const auto numbersHash = [](const TitleKey& key) {
        return std::hash<std::string_view>{}(key.numbers);
    };
    detail::KeyNumbers numbers(roms.size());
    std::vector<std::uint32_t> firstRomOf;
    std::vector<std::uint32_t> romNumbers(index.RomCount(), kNoGroup);
    for (const std::uint32_t rom : roms) {
        const TitleKey& key = index.RomKey(rom);
        romNumbers[rom] = numbers.Add(numbersHash(key), [&](std::uint32_t group) {
            return index.RomKey(firstRomOf[group]).numbers == key.numbers;
        });
        if (romNumbers[rom] == firstRomOf.size()) {
            firstRomOf.push_back(rom);
        }
    }
    std::vector<std::uint32_t> sourceNumbers(index.SourceCount(), kNoGroup);
    for (std::uint32_t source = 0; source < index.SourceCount(); ++source) {
        if (!index.OfListedTitle(source)) {
            const TitleKey& key = index.KeyOf(source);
            sourceNumbers[source] = numbers.Find(numbersHash(key), [&](std::uint32_t group) {
                return index.RomKey(firstRomOf[group]).numbers == key.numbers;
            });
        }
    }
    return {numbers.Count(), detail::Groups(romNumbers, numbers.Count()),
            detail::Groups(sourceNumbers, numbers.Count())};
}

// The third step: each group of ROM files looked up by name among its sources, and the rows
// completed with what it finds.
class Fallback {
public:
    Fallback(std::span<const std::string> romPaths, std::span<const std::string> sourcePaths,
             const LookupControl& control, const LookupOptions& options,
             std::vector<ResultRow>& rows, StepProgress& progress)
        : m_romPaths(romPaths), m_sourcePaths(sourcePaths), m_rows(rows), m_progress(progress),
          m_candidateCount(std::min(options.match.candidates, kMaxCandidates)), m_options(options) {
        m_control.cancelRequested = control.cancelRequested;
        // The closest names, brackets aside, none taken away: the step takes what it wants.
        m_options.match = {.mode = MatchMode::Name,
                           .ignoreBrackets = true,
                           .candidates = options.match.candidates};
    }

    /// Looks up every group. A group that holds more than a thread's share of the ROM files is
    /// looked up alone, on every thread; the others side by side, one thread each, which spares
    /// each of them the start of threads of its own.
    void Run(const NumbersGroups& groups, unsigned threads, LookupStats* stats) {
        std::size_t romCount = 0;
        for (std::uint32_t group = 0; group < groups.count; ++group) {
            romCount += groups.roms.Of(group).size();
        }
        std::vector<std::uint32_t> sideBySide;
        for (std::uint32_t group = 0; group < groups.count; ++group) {
            if (threads > 1 && groups.roms.Of(group).size() > romCount / threads) {
                LookUp(groups, group, threads);
            } else {
                sideBySide.push_back(group);
            }
        }
        detail::ShareOut(sideBySide.size(), threads, 1, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                LookUp(groups, sideBySide[i], 1);
            }
        });
        if (stats != nullptr) {
            *stats += m_stats;
        }
    }

private:
    void LookUp(const NumbersGroups& groups, std::uint32_t group, unsigned threads) {
        if (m_progress.Cancelled()) {
            return;
        }
        const std::span<const std::uint32_t> roms = groups.roms.Of(group);
        std::vector<std::string> romPaths;
        romPaths.reserve(roms.size());
        for (const std::uint32_t rom : roms) {
            romPaths.push_back(m_romPaths[rom]);
        }
        std::vector<std::string> sourcePaths;
        sourcePaths.reserve(groups.sources.Of(group).size());
        for (const std::uint32_t source : groups.sources.Of(group)) {
            sourcePaths.push_back(m_sourcePaths[source]);
        }
        LookupOptions options = m_options;
        options.threads = threads;
        LookupStats stats;
        const std::vector<ResultRow> found =
            LookUpNames(romPaths, sourcePaths, options, m_control, &stats);
        for (std::size_t i = 0; i < found.size(); ++i) {
            ResultRow& row = m_rows[roms[i]];
            if (row.closestMatch.empty() && !found[i].closestMatch.empty() &&
                found[i].score >= static_cast<float>(kTitleFallbackScore)) {
                auto candidates = std::move(row.candidates);
                row = MakeResultRow(row.romName, found[i].closestMatch, found[i].score);
                row.matchedBy = MatchKind::Fuzzy;
                row.candidates = std::move(candidates);
            }
            AddCandidates(row.candidates, found[i].candidates, m_candidateCount);
        }
        m_progress.Done(roms.first(found.size()));
        const std::scoped_lock lock(m_statsMutex);
        m_stats += stats;
    }

    std::span<const std::string> m_romPaths;
    std::span<const std::string> m_sourcePaths;
    std::vector<ResultRow>& m_rows; ///< each group writes the rows of its ROM files only
    StepProgress& m_progress;
    std::size_t m_candidateCount;
    LookupControl m_control; ///< the caller's cancel only
    LookupOptions m_options;
    std::mutex m_statsMutex;
    LookupStats m_stats; ///< m_statsMutex
};

} // namespace

std::vector<std::size_t> RankSameTitle(std::string_view romName,
                                       std::span<const std::string_view> sourceFileNames) {
    const NameTags romTags = TagsOf(Trim(BaseNameOf(romName)));
    RomScorer scorer;
    scorer.Prepare(romName, false);
    std::vector<RankedSource> ranked;
    ranked.reserve(sourceFileNames.size());
    for (std::size_t position = 0; position < sourceFileNames.size(); ++position) {
        const std::string_view base = BaseNameOf(sourceFileNames[position]);
        ranked.push_back({AgreementOf(romTags, TagsOf(base)), scorer.ScoreOf(base), position});
    }
    SortRanked(ranked);
    std::vector<std::size_t> order;
    order.reserve(ranked.size());
    for (const RankedSource& r : ranked) {
        order.push_back(r.position);
    }
    return order;
}

std::vector<ResultRow> LookUpTitles(std::span<const std::string> romPaths,
                                    std::span<const std::string> sourcePaths,
                                    const LookupOptions& options, const LookupControl& control,
                                    LookupStats* stats) {
    const unsigned threads = detail::WorkerCount(options.threads, romPaths.size());
    const TitleIndex index(romPaths, sourcePaths, threads);
    std::vector<ResultRow> rows(romPaths.size());
    StepProgress progress(romPaths.size(), control);
    const std::vector<std::uint32_t> toFallBack = RunFirstSteps(
        index, std::min(options.match.candidates, kMaxCandidates), threads, rows, progress);
    Fallback(romPaths, sourcePaths, control, options, rows, progress)
        .Run(GroupByNumbers(index, toFallBack), threads, stats);
    rows.resize(progress.Leading());
    return rows;
}

} // namespace tallowick
