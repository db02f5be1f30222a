// SPDX-License-Identifier: MIT
// See collection_rows.h.
#include "collection/collection_rows.h"

#include "layouts/front_ends.h"
#include "layouts/systems.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace tallowick {

namespace {

constexpr std::string_view kOfNoPair =
    "its system and media type are no pair of folders of the collection";

// A pair without a system gives an empty name, so it matches only rows whose system is empty too.
std::string_view SystemName(const CollectionPair& pair) {
    return pair.system == nullptr ? std::string_view{} : std::string_view(pair.system->id);
}

// Pairs and rows are matched by their names alone, so if two pairs carried the same system and
// media names, a row would go to the first of them.
bool IsRowOf(const CollectionPair& pair, const ResultRow& row) {
    return SystemName(pair) == row.system && MediaTypeName(pair.media) == row.media;
}

} // namespace

std::vector<ResultRow> CollectionRowsOf(std::span<const CollectionPair> pairs,
                                        std::span<FolderLookup> lookups) {
    // The rows of every lookup are counted first, so the joined list is allocated once.
    std::size_t count = 0;
    for (const FolderLookup& lookup : lookups) {
        count += lookup.rows.size();
    }
    std::vector<ResultRow> rows;
    rows.reserve(count);
    // Only indices present in both spans are taken; a lookup beyond the last pair keeps its rows.
    for (std::size_t i = 0; i < pairs.size() && i < lookups.size(); ++i) {
        const std::string system(SystemName(pairs[i]));
        const std::string media(MediaTypeName(pairs[i].media));
        for (ResultRow& row : lookups[i].rows) {
            row.system = system;
            row.media = media;
            rows.push_back(std::move(row));
        }
        // The moved-out rows are cleared, so a second call over the same lookups gives no rows for
        // these pairs.
        lookups[i].rows.clear();
    }
    return rows;
}

FolderLookup JoinedLookup(std::span<const CollectionPair> pairs, std::span<FolderLookup> lookups) {
    FolderLookup joined;
    for (std::size_t i = 0; i < pairs.size() && i < lookups.size(); ++i) {
        FolderLookup& lookup = lookups[i];
        joined.sourcePaths.insert(joined.sourcePaths.end(),
                                  std::make_move_iterator(lookup.sourcePaths.begin()),
                                  std::make_move_iterator(lookup.sourcePaths.end()));
        // A system's pairs share one ROM folder, so only the first pair with that folder gives its
        // ROM paths. For example, with pair 0 (screenshots) and pair 1 (box art) of one system,
        // pair 1's ROM paths stay in lookups[1].
        if (!RomFolderOfAnEarlierPair(pairs, i)) {
            joined.romPaths.insert(joined.romPaths.end(),
                                   std::make_move_iterator(lookup.romPaths.begin()),
                                   std::make_move_iterator(lookup.romPaths.end()));
        }
    }
    // The rows are taken last; the paths above are already moved out, and each pair's lookup is
    // left with its unmoved ROM paths.
    joined.rows = CollectionRowsOf(pairs, lookups);
    return joined;
}

// A linear scan over the pairs; the first pair whose names match wins.
std::optional<std::size_t> PairOfRow(std::span<const CollectionPair> pairs, const ResultRow& row) {
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (IsRowOf(pairs[i], row)) {
            return i;
        }
    }
    return std::nullopt;
}

CollectionCopyRows::CollectionCopyRows(Layout layout, std::uint32_t maxWidth,
                                       std::span<const CollectionPair> pairs,
                                       std::span<const ResultRow> rows)
    : m_pairs(pairs.size()), m_pairOfRow(rows.size()), m_indexInPair(rows.size()) {
    // Each pair's rows are gathered in the order they were given, so they can be laid out per
    // pair.
    std::vector<std::vector<CopyRow>> rowsOfPair(pairs.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A pair's rows mostly stand together: the pair of the row before is tried first.
        const std::optional<std::size_t> before = i > 0 ? m_pairOfRow[i - 1] : std::nullopt;
        // If the row before belonged to another pair or to none, every pair is searched.
        m_pairOfRow[i] =
            before && IsRowOf(pairs[*before], rows[i]) ? before : PairOfRow(pairs, rows[i]);
        if (m_pairOfRow[i]) {
            std::vector<CopyRow>& own = rowsOfPair[*m_pairOfRow[i]];
            // The size is taken before the push, so it is the row's position in its pair's
            // laid-out rows.
            m_indexInPair[i] = own.size();
            // A layout's own file in a ROM folder is no game of the system.
            own.push_back(
                {.source = rows[i].closestMatch,
                 .newName = rows[i].newName,
                 .skipped = IsLayoutEntryName(rows[i].romName) && !rows[i].closestMatch.empty()
                                ? kLayoutEntryNoRom
                                : std::string_view{}});
        }
    }
    // Every pair is laid out, even one with no rows.
    for (std::size_t p = 0; p < pairs.size(); ++p) {
        const LayoutChoice choice{layout, pairs[p].system, pairs[p].media, maxWidth};
        m_pairs[p].laidOut = std::make_unique<LaidOutRows>(choice, rowsOfPair[p]);
        m_pairs[p].gamelistFolder = GamelistFolder(choice);
        // plainFolder stays empty outside Plain, and Target relies on that to decide whether to
        // add the prefix.
        if (layout == Layout::Plain) {
            m_pairs[p].plainFolder = std::string(SystemName(pairs[p])) + "/" +
                                     std::string(MediaTypeName(pairs[p].media));
        }
    }
    m_rows.reserve(rows.size());
    m_rowMedia.reserve(rows.size());
    // This is a second pass, because a row's laid-out copy exists only once its whole pair has
    // been laid out.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A row of no pair is never copied: its media type is never read.
        m_rowMedia.push_back(m_pairOfRow[i] ? pairs[*m_pairOfRow[i]].media : MediaType{});
        if (!m_pairOfRow[i]) {
            // A row without a match keeps an empty skip reason, so only matched rows are marked as
            // of no pair.
            m_rows.push_back({.source = rows[i].closestMatch,
                              .newName = rows[i].newName,
                              .skipped = rows[i].closestMatch.empty() ? "" : kOfNoPair});
            continue;
        }
        const std::size_t p = *m_pairOfRow[i];
        // The laid-out row is copied, then pointed at its pair's art folder.
        CopyRow row = m_pairs[p].laidOut->Rows()[m_indexInPair[i]];
        row.sourceFolder = pairs[p].artFolder;
        if (layout == Layout::Plain && !row.source.empty()) {
            row.folder = m_pairs[p].plainFolder;
        }
        m_rows.push_back(row);
    }
}

std::string CollectionCopyRows::Target(std::size_t row) const {
    // These are the same three cases for which the header promises an empty target.
    if (!m_pairOfRow[row] || m_rows[row].source.empty() || !m_rows[row].skipped.empty()) {
        return {};
    }
    const PairRows& pair = m_pairs[*m_pairOfRow[row]];
    const std::string target = pair.laidOut->Target(m_indexInPair[row]);
    // For example, plainFolder "mastersystem/screenshot" with target "Game.png" gives
    // "mastersystem/screenshot/Game.png".
    return pair.plainFolder.empty() ? target : pair.plainFolder + "/" + target;
}

std::vector<GamelistRequest>
CollectionCopyRows::Gamelists(std::span<const std::string_view> romNames) const {
    std::vector<GamelistRequest> gamelists;
    for (const PairRows& pair : m_pairs) {
        // Pairs with the same gamelist folder share one request. The first such pair in pair order
        // adds it, and later ones are skipped by this search.
        const bool listed = std::any_of(gamelists.begin(), gamelists.end(), [&](const auto& g) {
            return g.folder == pair.gamelistFolder;
        });
        if (!pair.gamelistFolder.empty() && !listed) {
            // Each request views the same per-row media list, so every request covers all rows.
            gamelists.push_back({.folder = pair.gamelistFolder,
                                 .media = MediaType::Screenshot,
                                 .romNames = romNames,
                                 .rowMedia = m_rowMedia});
        }
    }
    return gamelists;
}

} // namespace tallowick
