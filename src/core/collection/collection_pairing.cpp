// SPDX-License-Identifier: MIT
// See collection_pairing.h.
#include "collection/collection_pairing.h"

#include "files/file_identity.h"
#include "layouts/front_ends.h"
#include "layouts/systems.h"
#include "pipeline/folder_lookup.h"
#include "rows/name_parts.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace tallowick {

namespace {

constexpr int kDeepestArtFolder = 4;

/// A folder's subfolders and how many files it holds, hidden entries left out; links followed.
struct FolderEntries {
    std::vector<std::string> folders; ///< names, sorted
    std::size_t files = 0;
    std::size_t layoutFiles = 0; ///< of its files, those of a front end's layout (no ROMs)
    FileIdentity identity;
    CFileListing listing; ///< as read, for the lookups of the folder's pairs
};

std::string_view NameInFolder(std::string_view path) {
    return path.substr(path.rfind('/') + 1);
}

// A folder's entries read once, as a lookup reads them: what tells an entry's kind is what the
// listing tells, a folder's entries not being looked at one by one, which would cost a path
// lookup for each of thousands of files. Its files are its regular files and links to them.
std::optional<FolderEntries> ListFolder(const std::string& path) {
    FolderEntries entries;
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        entries.identity = {info.st_dev, info.st_ino};
    }
    entries.listing = ReadFolder(path);
    if (AnyFolderNotListed(entries.listing.m_problems)) {
        return std::nullopt;
    }
    for (const FileEntry& entry : entries.listing.m_entries) {
        const std::string_view name = NameInFolder(entry.path);
        if (name.starts_with('.')) {
            continue;
        }
        if (entry.isFolder) {
            entries.folders.emplace_back(name);
        } else if (entry.isRegularFile) {
            ++entries.files;
            entries.layoutFiles += IsLayoutEntryName(name) ? 1 : 0;
        }
    }
    // A folder that may be read but not searched holds names that cannot be looked at: they
    // count, so that the folder is paired and its lookup says what it could not read.
    entries.files += static_cast<std::size_t>(
        std::count_if(entries.listing.m_problems.begin(), entries.listing.m_problems.end(),
                      [](const ListingProblem& problem) {
                          return problem.kind == ListingProblem::Kind::EntryNotExamined &&
                                 !NameInFolder(problem.path).starts_with('.');
                      }));
    std::sort(entries.folders.begin(), entries.folders.end());
    return entries;
}

std::vector<std::optional<FolderEntries>> ReadSideBySide(const std::vector<std::string>& folders) {
    std::vector<std::optional<FolderEntries>> read(folders.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < folders.size(); i = next++) {
            read[i] = ListFolder(folders[i]);
        }
    };
    const std::size_t threads =
        std::min<std::size_t>(std::max(1U, std::thread::hardware_concurrency()), folders.size());
    {
        std::vector<std::jthread> helpers;
        for (std::size_t i = 1; i < threads; ++i) {
            helpers.emplace_back(work);
        }
        work();
    }
    return read;
}

class Pairing {
public:
    Pairing(const SystemTable& systems, std::string_view romRoot)
        : m_systems(systems), m_romRoot(romRoot) {}

    // The folders the pairing walks, read before it walks them: `roots` and the folders below
    // them to `depth`, level by level, the folders of a level side by side (most of the pairing's
    // time goes to the reading).
    void ReadAhead(std::vector<std::string> roots, int depth) {
        std::vector<std::string> level = std::move(roots);
        for (int below = 0; !level.empty(); ++below) {
            std::sort(level.begin(), level.end());
            level.erase(std::unique(level.begin(), level.end()), level.end());
            std::vector<std::string> unread;
            std::copy_if(level.begin(), level.end(), std::back_inserter(unread),
                         [this](const std::string& path) { return !m_listed.contains(path); });
            std::vector<std::optional<FolderEntries>> read = ReadSideBySide(unread);
            for (std::size_t i = 0; i < unread.size(); ++i) {
                m_listed.emplace(std::move(unread[i]), std::move(read[i]));
            }
            if (below == depth) {
                return;
            }
            std::vector<std::string> next;
            for (const std::string& path : level) {
                if (const auto& entries = m_listed.at(path)) {
                    for (const std::string& name : entries->folders) {
                        next.push_back(JoinPath(path, name));
                    }
                }
            }
            level = std::move(next);
        }
    }

    void FindRomFolders() {
        const auto& root = Listed(m_romRoot);
        if (!root) {
            m_result.unpaired.push_back({m_romRoot, "the ROM root cannot be read"});
            return;
        }
        for (const std::string& name : root->folders) {
            const std::string path = JoinPath(m_romRoot, name);
            const auto& entries = Listed(path);
            if (!entries) {
                m_result.unpaired.push_back({path, "cannot be read"});
                continue;
            }
            m_romFolderIdentities.insert(entries->identity);
            const System* system = m_systems.Named(name);
            if (system == nullptr) {
                m_result.unpaired.push_back(
                    {path, "no system is known by the name '" + name + "'"});
            } else if (const auto found = m_romFolders.find(system); found != m_romFolders.end()) {
                m_result.unpaired.push_back({path, "named for the system " + system->id +
                                                       " too, whose ROM folder is " +
                                                       found->second.path});
            } else {
                m_romFolders.emplace(system,
                                     RomFolder{path, entries->files - entries->layoutFiles});
            }
        }
    }

    void FindArtFolders(const std::string& artRoot) {
        const auto& root = Listed(artRoot);
        if (!root) {
            m_result.unpaired.push_back({artRoot, "the art root cannot be read"});
            return;
        }
        std::vector<std::string> names = {std::string(FolderNameOf(artRoot))};
        Visit(artRoot, *root, names, 0);
    }

    // The listings of the pairs' folders, taken for their lookups; the others are let go.
    void HandOverListings(ListedFolders& listed) {
        for (const CollectionPair& pair : m_result.pairs) {
            for (const std::string* folder : {&pair.romFolder, &pair.artFolder}) {
                const auto found = m_listed.find(*folder);
                if (found != m_listed.end() && found->second && !listed.contains(*folder)) {
                    listed.emplace(*folder, std::move(found->second->listing));
                }
            }
        }
    }

    CollectionPairing Take() {
        const System* first = m_systems.Systems().data();
        std::sort(m_result.pairs.begin(), m_result.pairs.end(),
                  [first](const CollectionPair& a, const CollectionPair& b) {
                      return std::pair(a.system - first, a.media) <
                             std::pair(b.system - first, b.media);
                  });
        return std::move(m_result);
    }

private:
    struct RomFolder {
        std::string path;
        std::size_t files = 0;
    };

    // The folder's entries, listed once however often it is looked into (the ROM root is often an
    // art root too).
    const std::optional<FolderEntries>& Listed(const std::string& path) {
        auto found = m_listed.find(path);
        if (found == m_listed.end()) {
            found = m_listed.emplace(path, ListFolder(path)).first;
        }
        return found->second;
    }

    void Visit(const std::string& path, const FolderEntries& entries,
               std::vector<std::string>& names, int depth) {
        if (entries.files > 0 && !m_romFolderIdentities.contains(entries.identity)) {
            Consider(path, entries.files, names);
        }
        if (depth == kDeepestArtFolder) {
            return;
        }
        for (const std::string& name : entries.folders) {
            const std::string below = JoinPath(path, name);
            if (const auto& belowEntries = Listed(below)) {
                names.push_back(name);
                Visit(below, *belowEntries, names, depth + 1);
                names.pop_back();
            }
        }
    }

    // The nearest of `names` (the deepest first) that tells something.
    template <typename Tell> static auto Nearest(const std::vector<std::string>& names, Tell tell) {
        for (auto name = names.rbegin(); name != names.rend(); ++name) {
            if (auto told = tell(*name)) {
                return told;
            }
        }
        return decltype(tell(names.front())){};
    }

    void Consider(const std::string& path, std::size_t files,
                  const std::vector<std::string>& names) {
        const System* system =
            Nearest(names, [this](const std::string& name) { return m_systems.Named(name); });
        const std::optional<MediaType> media =
            Nearest(names, [](const std::string& name) { return MediaTypeOfFolder(name); });
        if (system == nullptr) {
            m_result.unpaired.push_back(
                {path, "no system is told by its name or the names of the folders above it"});
            return;
        }
        if (!media) {
            m_result.unpaired.push_back(
                {path, "no media type is told by its name or the names of the folders above it"});
            return;
        }
        const auto romFolder = m_romFolders.find(system);
        if (romFolder == m_romFolders.end()) {
            m_result.unpaired.push_back(
                {path, "the ROM root has no folder of the system " + system->id});
            return;
        }
        const auto [taken, isNew] = m_paired.try_emplace(PairKey(system, *media), path);
        if (!isNew) {
            m_result.unpaired.push_back({path, "the " + std::string(MediaTypeName(*media)) +
                                                   " of the system " + system->id + " come from " +
                                                   taken->second + " already"});
            return;
        }
        m_result.pairs.push_back(
            {system, *media, romFolder->second.path, path, romFolder->second.files, files});
    }

    static std::string PairKey(const System* system, MediaType media) {
        return system->id + '\t' + std::string(MediaTypeName(media));
    }

    const SystemTable& m_systems;
    std::string m_romRoot;
    std::unordered_map<const System*, RomFolder> m_romFolders;
    std::unordered_set<FileIdentity, FileIdentityHash> m_romFolderIdentities;
    /// Every folder listed, by its path.
    std::unordered_map<std::string, std::optional<FolderEntries>> m_listed;
    std::unordered_map<std::string, std::string> m_paired; ///< system and media → art folder
    CollectionPairing m_result;
};

} // namespace

CollectionPairing PairCollection(const SystemTable& systems, std::string_view romRoot,
                                 std::span<const std::string> artRoots, ListedFolders* listed) {
    Pairing pairing(systems, romRoot);
    pairing.ReadAhead({std::string(romRoot)}, 1);
    pairing.ReadAhead({artRoots.begin(), artRoots.end()}, kDeepestArtFolder);
    pairing.FindRomFolders();
    for (const std::string& artRoot : artRoots) {
        pairing.FindArtFolders(artRoot);
    }
    if (listed != nullptr) {
        pairing.HandOverListings(*listed);
    }
    return pairing.Take();
}

std::size_t FilesToPair(const std::string& folder) {
    const std::optional<FolderEntries> entries = ListFolder(folder);
    return entries ? entries->files : 0;
}

bool RomFolderOfAnEarlierPair(std::span<const CollectionPair> pairs, std::size_t pair) {
    return std::any_of(
        pairs.begin(), pairs.begin() + static_cast<std::ptrdiff_t>(pair),
        [&](const CollectionPair& earlier) { return earlier.romFolder == pairs[pair].romFolder; });
}

} // namespace tallowick
