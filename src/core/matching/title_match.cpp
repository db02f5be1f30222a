// SPDX-License-Identifier: MIT
// The three steps over an index of the sources' titles; see title_match.h.
#include "matching/title_match.h"

#include "matching/match_score.h"
#include "matching/title_key.h"
#include "rows/name_parts.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace tallowick {

namespace {

std::string FoldedThumbnailFormOf(std::string_view name) {
    return AsciiLowerOf(ThumbnailFormOf(name));
}

// How a source's base name is the ROM's, by the exact step's rules in order: 0 for the same
// bytes, 1 for the same thumbnail form, 2 for the same thumbnail form in any case; none else.
std::optional<int> ExactRule(std::string_view romBase, std::string_view sourceBase) {
    if (sourceBase == romBase) {
        return 0;
    }
    const std::string romForm = ThumbnailFormOf(romBase);
    const std::string sourceForm = ThumbnailFormOf(sourceBase);
    if (sourceForm == romForm) {
        return 1;
    }
    if (FoldedThumbnailFormOf(sourceForm) == FoldedThumbnailFormOf(romForm)) {
        return 2;
    }
    return std::nullopt;
}

// The source listing as the title steps look it up. Holds views into the source paths.
class TitleIndex {
public:
    explicit TitleIndex(std::span<const std::string> sourcePaths) : m_keys(sourcePaths.size()) {
        for (std::uint32_t source = 0; source < sourcePaths.size(); ++source) {
            const std::string_view base = BaseNameOf(FileNameOf(sourcePaths[source]));
            m_fileNames.push_back(FileNameOf(sourcePaths[source]));
            // The first source of a name keeps it: the one first in listing order.
            m_byBase.emplace(base, source);
            std::string form = ThumbnailFormOf(base);
            m_byFoldedForm.emplace(FoldedThumbnailFormOf(form), source);
            m_byForm.emplace(std::move(form), source);
            m_keys[source] = TitleKeyOf(base);
        }
        // Only now that m_keys holds every key do the views into it stay valid.
        for (std::uint32_t source = 0; source < sourcePaths.size(); ++source) {
            if (!m_keys[source].key.empty()) {
                m_byKey[m_keys[source].key].push_back(source);
            }
        }
    }

    /// The exact step's source for the ROM's trimmed base name.
    std::optional<std::uint32_t> NamedAfter(std::string_view romBase) const {
        if (const auto found = m_byBase.find(romBase); found != m_byBase.end()) {
            return found->second;
        }
        const std::string form = ThumbnailFormOf(romBase);
        if (const auto found = m_byForm.find(form); found != m_byForm.end()) {
            return found->second;
        }
        if (const auto found = m_byFoldedForm.find(FoldedThumbnailFormOf(form));
            found != m_byFoldedForm.end()) {
            return found->second;
        }
        return std::nullopt;
    }

    /// The sources of a title, in listing order.
    std::span<const std::uint32_t> OfTitle(std::string_view key) const {
        if (const auto found = m_byKey.find(key); found != m_byKey.end()) {
            return found->second;
        }
        return {};
    }

    const TitleKey& KeyOf(std::uint32_t source) const { return m_keys[source]; }
    std::string_view FileName(std::uint32_t source) const { return m_fileNames[source]; }

private:
    std::vector<std::string_view> m_fileNames;
    std::unordered_map<std::string_view, std::uint32_t> m_byBase;
    std::unordered_map<std::string, std::uint32_t> m_byForm;
    std::unordered_map<std::string, std::uint32_t> m_byFoldedForm;
    std::vector<TitleKey> m_keys;
    std::unordered_map<std::string_view, std::vector<std::uint32_t>> m_byKey;
};

// What the title steps found for one ROM file.
struct TitleSteps {
    std::optional<std::uint32_t> pick;
    MatchKind kind = MatchKind::None;
    std::vector<Candidate> candidates; ///< the exact sources, then the title's, ranked
};

TitleSteps RunTitleSteps(const TitleIndex& index, std::string_view romName, const TitleKey& key,
                         std::size_t candidateCount) {
    TitleSteps steps;
    const std::string_view romBase = Trim(BaseNameOf(romName));
    // A blank name names nothing, nor is anything close to it: the picture of no name is no
    // picture of this game (nor is the step after this one asked).
    if (!romBase.empty() && (steps.pick = index.NamedAfter(romBase))) {
        steps.kind = MatchKind::Exact;
    }
    const std::span<const std::uint32_t> sameTitle = index.OfTitle(key.key);
    if (steps.pick && candidateCount == 0) {
        return steps;
    }
    std::vector<std::string_view> names;
    names.reserve(sameTitle.size());
    for (const std::uint32_t source : sameTitle) {
        names.push_back(index.FileName(source));
    }
    std::vector<std::size_t> order = RankSameTitle(romName, names);
    if (!steps.pick && !order.empty()) {
        steps.pick = sameTitle[order.front()];
        steps.kind = MatchKind::Title;
    }
    if (candidateCount == 0) {
        return steps;
    }
    // The exact sources first, by rule then listing order; the pick leads even when its title
    // key is not the ROM's.
    std::vector<std::pair<int, std::uint32_t>> exact;
    for (const std::uint32_t source : sameTitle) {
        if (const auto rule = ExactRule(romBase, BaseNameOf(index.FileName(source)))) {
            exact.emplace_back(*rule, source);
        }
    }
    std::sort(exact.begin(), exact.end());
    if (steps.kind == MatchKind::Exact && (exact.empty() || exact.front().second != *steps.pick)) {
        exact.insert(exact.begin(), {0, *steps.pick});
    }
    for (const auto& [rule, source] : exact) {
        steps.candidates.push_back({std::string(index.FileName(source)), kExactMatchScore});
    }
    for (const std::size_t position : order) {
        const std::string_view name = names[position];
        if (!ExactRule(romBase, BaseNameOf(name))) {
            steps.candidates.push_back({std::string(name), ScoreOf(romName, name, false)});
        }
    }
    steps.candidates.resize(std::min(steps.candidates.size(), candidateCount));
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

// Follows which leading ROM files are done, as LookupControl reports them.
class StepProgress {
public:
    StepProgress(std::size_t romCount, const LookupControl& control)
        : m_control(control), m_done(romCount, false) {}

    void Done(std::size_t rom) { m_done[rom] = true; }

    /// Reports the leading run of done ROM files when it grew; gives its length.
    std::size_t Report() {
        const std::size_t before = m_leading;
        while (m_leading < m_done.size() && m_done[m_leading]) {
            ++m_leading;
        }
        if (m_leading != before && m_control.onProgress) {
            m_control.onProgress(m_leading);
        }
        return m_leading;
    }

    bool Cancelled() const {
        return m_control.cancelRequested != nullptr && m_control.cancelRequested->load();
    }

private:
    const LookupControl& m_control;
    std::vector<bool> m_done;
    std::size_t m_leading = 0;
};

} // namespace

std::vector<std::size_t> RankSameTitle(std::string_view romName,
                                       std::span<const std::string_view> sourceFileNames) {
    struct Ranked {
        TagAgreement agreement;
        float score;
        std::size_t position;
    };
    const NameTags romTags = TagsOf(Trim(BaseNameOf(romName)));
    std::vector<Ranked> ranked;
    ranked.reserve(sourceFileNames.size());
    for (std::size_t position = 0; position < sourceFileNames.size(); ++position) {
        const std::string_view name = sourceFileNames[position];
        ranked.push_back({AgreementOf(romTags, TagsOf(BaseNameOf(name))),
                          ScoreOf(romName, name, false), position});
    }
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.agreement != b.agreement) {
            return a.agreement > b.agreement;
        }
        if (a.score != b.score) {
            return a.score > b.score;
        }
        return a.position < b.position;
    });
    std::vector<std::size_t> order;
    order.reserve(ranked.size());
    for (const Ranked& r : ranked) {
        order.push_back(r.position);
    }
    return order;
}

std::vector<ResultRow> LookUpTitles(std::span<const std::string> romPaths,
                                    std::span<const std::string> sourcePaths,
                                    const LookupControl& control, const LookupOptions& options,
                                    LookupStats* stats) {
    if (control.onStart) {
        control.onStart(romPaths.size());
    }
    const std::size_t candidateCount = std::min(options.candidates, kMaxCandidates);
    const TitleIndex index(sourcePaths);
    std::vector<TitleKey> romKeys;
    romKeys.reserve(romPaths.size());
    std::unordered_set<std::string_view> listedTitles;
    for (const std::string& path : romPaths) {
        romKeys.push_back(TitleKeyOf(Trim(BaseNameOf(FileNameOf(path)))));
    }
    for (const TitleKey& key : romKeys) {
        if (!key.key.empty()) {
            listedTitles.insert(key.key);
        }
    }

    std::vector<ResultRow> rows(romPaths.size());
    StepProgress progress(romPaths.size(), control);
    // The ROM files the third step looks at, by their title's numbers: those without a match,
    // and those short of candidates.
    std::unordered_map<std::string_view, std::vector<std::size_t>> fallbackRoms;
    std::vector<std::string_view> fallbackOrder;
    for (std::size_t rom = 0; rom < romPaths.size(); ++rom) {
        const std::string_view romName = FileNameOf(romPaths[rom]);
        TitleSteps steps = RunTitleSteps(index, romName, romKeys[rom], candidateCount);
        ResultRow& row = rows[rom];
        if (steps.pick) {
            const std::string_view match = index.FileName(*steps.pick);
            const float score =
                steps.kind == MatchKind::Exact ? kExactMatchScore : ScoreOf(romName, match, false);
            row = MakeResultRow(romName, match, score);
            row.matchedBy = steps.kind;
        } else {
            row = MakeResultRow(romName, {}, 0.0F);
        }
        row.candidates = std::move(steps.candidates);
        const bool blank = Trim(BaseNameOf(romName)).empty();
        if (!blank && (!steps.pick || row.candidates.size() < candidateCount)) {
            auto& group = fallbackRoms[romKeys[rom].numbers];
            if (group.empty()) {
                fallbackOrder.push_back(romKeys[rom].numbers);
            }
            group.push_back(rom);
        } else {
            progress.Done(rom);
        }
    }
    progress.Report();

    // The sources the third step may propose, by their title's numbers: none of a listed title.
    std::unordered_map<std::string_view, std::vector<std::string>> fallbackSources;
    for (std::uint32_t source = 0; source < sourcePaths.size(); ++source) {
        const TitleKey& key = index.KeyOf(source);
        if (fallbackRoms.contains(key.numbers) && !listedTitles.contains(key.key)) {
            fallbackSources[key.numbers].push_back(sourcePaths[source]);
        }
    }
    LookupControl groupControl;
    groupControl.cancelRequested = control.cancelRequested;
    LookupOptions groupOptions = options;
    groupOptions.mode = MatchMode::Name;
    for (const std::string_view numbers : fallbackOrder) {
        if (progress.Cancelled()) {
            break;
        }
        const std::vector<std::size_t>& group = fallbackRoms[numbers];
        std::vector<std::string> groupRomPaths;
        groupRomPaths.reserve(group.size());
        for (const std::size_t rom : group) {
            groupRomPaths.push_back(romPaths[rom]);
        }
        const std::vector<ResultRow> found = LookUpNames(groupRomPaths, fallbackSources[numbers],
                                                         true, groupControl, groupOptions, stats);
        for (std::size_t i = 0; i < found.size(); ++i) {
            ResultRow& row = rows[group[i]];
            if (row.closestMatch.empty() && !found[i].closestMatch.empty() &&
                found[i].score >= static_cast<float>(kTitleFallbackScore)) {
                auto candidates = std::move(row.candidates);
                row = MakeResultRow(row.romName, found[i].closestMatch, found[i].score);
                row.matchedBy = MatchKind::Fuzzy;
                row.candidates = std::move(candidates);
            }
            AddCandidates(row.candidates, found[i].candidates, candidateCount);
            progress.Done(group[i]);
        }
        progress.Report();
    }
    rows.resize(progress.Report());
    return rows;
}

} // namespace tallowick
