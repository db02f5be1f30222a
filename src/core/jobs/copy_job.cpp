// SPDX-License-Identifier: MIT
// A job's rows laid out and its copy run's request; see copy_job.h.
#include "jobs/copy_job.h"

#include "layouts/front_ends.h"

#include <algorithm>
#include <utility>

namespace tallowick {

namespace {

template <typename... Handlers> struct Overloaded : Handlers... { using Handlers::operator()...; };
// Clang 14 does not deduce an aggregate's template arguments without a guide.
template <typename... Handlers> Overloaded(Handlers...) -> Overloaded<Handlers...>;

std::vector<std::string_view> RomNamesOf(std::span<const ResultRow> rows) {
    std::vector<std::string_view> names;
    names.reserve(rows.size());
    for (const ResultRow& row : rows) {
        names.push_back(row.romName);
    }
    return names;
}

// The rows to lay out for one folder's job: with a front end's layout, a row whose ROM is one of
// the layout's own files (its gamelist, a folder of its media) is skipped, not copied.
std::vector<CopyRow> FolderRows(const LayoutChoice& layout, std::span<const ResultRow> rows) {
    std::vector<CopyRow> copies = CopyRowsOf(rows);
    if (layout.layout != Layout::Plain) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (!copies[i].source.empty() && IsLayoutEntryName(rows[i].romName)) {
                copies[i].skipped = kLayoutEntryNoRom;
            }
        }
    }
    return copies;
}

std::variant<LaidOutRows, CollectionCopyRows> LaidOut(const CopyJob& job,
                                                      std::span<const ResultRow> rows) {
    return std::visit(
        Overloaded{
            [&](const FolderCopies& folder) -> std::variant<LaidOutRows, CollectionCopyRows> {
                return LaidOutRows(folder.layout, FolderRows(folder.layout, rows));
            },
            [&](const CollectionCopies& collection)
                -> std::variant<LaidOutRows, CollectionCopyRows> {
                return CollectionCopyRows(collection.layout, collection.maxWidth, collection.pairs,
                                          rows);
            }},
        job);
}

// Every pair's ROM folder, once: a system's pairs, one per media type, share theirs.
std::vector<std::string> RomFoldersOf(std::span<const CollectionPair> pairs) {
    std::vector<std::string> folders;
    for (const CollectionPair& pair : pairs) {
        if (std::find(folders.begin(), folders.end(), pair.romFolder) == folders.end()) {
            folders.push_back(pair.romFolder);
        }
    }
    return folders;
}

} // namespace

JobCopies::JobCopies(const CopyJob& job, std::span<const ResultRow> rows)
    : m_job(job), m_romNames(RomNamesOf(rows)), m_laidOut(LaidOut(job, rows)) {}

std::span<const CopyRow> JobCopies::Rows() const {
    return std::visit([](const auto& laidOut) { return laidOut.Rows(); }, m_laidOut);
}

std::string JobCopies::Target(std::size_t row) const {
    return std::visit([row](const auto& laidOut) { return laidOut.Target(row); }, m_laidOut);
}

Layout JobCopies::LaidOutBy() const {
    return std::visit(
        Overloaded{[](const FolderCopies& folder) { return folder.layout.layout; },
                   [](const CollectionCopies& collection) { return collection.layout; }},
        m_job);
}

CopyRunRequest JobCopies::Request(std::string destFolder, CopyOptions inputs) const {
    CopyRunRequest request{.rows = Rows(),
                           .sourceFolder = {},
                           .destFolder = std::move(destFolder),
                           .romFolders = {},
                           .options = inputs,
                           .gamelists = {}};
    if (const auto* folder = std::get_if<FolderCopies>(&m_job)) {
        request.sourceFolder = folder->sourceFolder;
        request.romFolders = folder->romFolders;
        request.options.maxPictureWidth = folder->layout.maxWidth;
        std::string gamelist = GamelistFolder(folder->layout);
        if (!gamelist.empty() && folder->layout.media) {
            request.gamelists.push_back({.folder = std::move(gamelist),
                                         .media = *folder->layout.media,
                                         .romNames = m_romNames});
        }
    } else {
        const auto& collection = std::get<CollectionCopies>(m_job);
        request.sourceFolder = collection.journalArtFolder;
        request.romFolders = RomFoldersOf(collection.pairs);
        request.options.maxPictureWidth = collection.maxWidth;
        request.gamelists = std::get<CollectionCopyRows>(m_laidOut).Gamelists(m_romNames);
    }
    return request;
}

} // namespace tallowick
