// SPDX-License-Identifier: MIT
// See collection_pairing.h.
#include "collection/collection_pairing.h"

#include "files/file_identity.h"
#include "layouts/front_ends.h"
#include "layouts/systems.h"
#include "pipeline/folder_lookup.h"
#include "rows/name_parts.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace tallowick {

namespace {

constexpr int kDeepestArtFolder = 4;

/// The roots of a collection as the file system resolves them: a link to a folder is followed
/// only where it leads inside one of them.
class Roots {
public:
    explicit Roots(std::vector<std::string> roots) {
        for (const std::string& root : roots) {
            if (auto resolved = Resolved(root)) {
                m_resolved.push_back(std::move(*resolved));
            }
        }
    }

    /// Where the link `path` leads, when that is outside every root; else nothing.
    std::optional<std::string> LeadsOut(const std::string& path) const {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return std::nullopt;
        }
        const std::optional<std::string> target = Resolved(path);
        if (!target) {
            return std::nullopt; // followed as the listing follows it: it names no folder
        }
        const bool inside =
            std::any_of(m_resolved.begin(), m_resolved.end(), [&](const auto& root) {
                return *target == root || target->starts_with(root == "/" ? root : root + '/');
            });
        return inside ? std::nullopt : target;
    }

private:
    static std::optional<std::string> Resolved(const std::string& path) {
        std::array<char, PATH_MAX> resolved{};
        if (realpath(path.c_str(), resolved.data()) == nullptr) {
            return std::nullopt;
        }
        return std::string(resolved.data());
    }

    std::vector<std::string> m_resolved;
};

/// A link below a root that leads out of the roots, left unwalked.
struct LinkOut {
    std::string name;
    std::string target;
};

/// A folder's subfolders and how many files it holds, hidden entries left out; links followed
/// where they stay inside the roots.
struct FolderEntries {
    std::vector<std::string> folders; ///< names, sorted
    std::vector<LinkOut> linksOut;    ///< links to folders outside the roots, not in `folders`
    std::size_t files = 0;
    std::size_t layoutFiles = 0; ///< of its files, those of a front end's layout (no ROMs)
    FileIdentity identity;
    CFileListing listing;   ///< as read, for the lookups of the folder's pairs
    std::string unreadable; ///< why the folder cannot be read; empty when it was read

    bool Read() const { return unreadable.empty(); }
};

std::string_view NameInFolder(std::string_view path) {
    return path.substr(path.rfind('/') + 1);
}

std::string WhyNotListed(const std::vector<ListingProblem>& problems) {
    const auto notListed = std::find_if(problems.begin(), problems.end(), [](const auto& problem) {
        return problem.kind == ListingProblem::Kind::FolderNotListed;
    });
    return notListed != problems.end() ? notListed->Reason() : "cannot list the folder";
}

// A folder's entries read once, as a lookup reads them: what tells an entry's kind is what the
// listing tells, a folder's entries not being looked at one by one, which would cost a path
// lookup for each of thousands of files. Its files are its regular files and links to them.
// Only its subfolders are looked at, for the links among them that lead out of `roots`.
FolderEntries ListFolder(const std::string& path, const Roots* roots) {
    FolderEntries entries;
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        entries.identity = {info.st_dev, info.st_ino};
    }
    entries.listing = ReadFolder(path);
    if (AnyFolderNotListed(entries.listing.m_problems)) {
        entries.unreadable = WhyNotListed(entries.listing.m_problems);
        return entries;
    }
    for (const FileEntry& entry : entries.listing.m_entries) {
        const std::string_view name = NameInFolder(entry.path);
        if (name.starts_with('.')) {
            continue;
        }
        if (!entry.isFolder) {
            if (entry.isRegularFile) {
                ++entries.files;
                entries.layoutFiles += IsLayoutEntryName(name) ? 1 : 0;
            }
        } else if (auto target = roots != nullptr ? roots->LeadsOut(entry.path) : std::nullopt) {
            entries.linksOut.push_back({std::string(name), std::move(*target)});
        } else {
            entries.folders.emplace_back(name);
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

std::vector<FolderEntries> ReadSideBySide(const std::vector<std::string>& folders,
                                          const Roots& roots) {
    std::vector<FolderEntries> read(folders.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < folders.size(); i = next++) {
            read[i] = ListFolder(folders[i], &roots);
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
    Pairing(const SystemTable& systems, std::string_view romRoot,
            std::span<const std::string> artRoots, std::optional<Layout> frontEnd)
        : m_systems(systems), m_romRoot(romRoot), m_frontEnd(frontEnd),
          m_roots(RootsOf(romRoot, artRoots)) {}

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
            std::vector<FolderEntries> read = ReadSideBySide(unread, m_roots);
            for (std::size_t i = 0; i < unread.size(); ++i) {
                m_listed.emplace(std::move(unread[i]), std::move(read[i]));
            }
            if (below == depth) {
                return;
            }
            std::vector<std::string> next;
            for (const std::string& path : level) {
                for (const std::string& name : m_listed.at(path).folders) {
                    next.push_back(JoinPath(path, name));
                }
            }
            level = std::move(next);
        }
    }

    void FindRomFolders() {
        const FolderEntries& root = Listed(m_romRoot);
        if (!root.Read()) {
            Tell(m_romRoot, "the ROM root cannot be read: " + root.unreadable,
                 UnpairedFolder::Kind::CannotBeRead);
            return;
        }
        TellLinksOut(m_romRoot, root);
        std::vector<const System*> found;
        std::unordered_map<const System*, std::vector<RomFolder>> candidates;
        for (const std::string& name : root.folders) {
            const std::string path = JoinPath(m_romRoot, name);
            const System* system = m_systems.Named(name);
            const FolderEntries& entries = Listed(path);
            if (!entries.Read()) {
                Tell(path, entries.unreadable, UnpairedFolder::Kind::CannotBeRead);
                if (system != nullptr) {
                    m_unreadableRomFolders.try_emplace(system, path);
                }
                continue;
            }
            m_romFolderIdentities.insert(entries.identity);
            if (system == nullptr) {
                Tell(path, "no system is known by the name '" + name + "'");
                continue;
            }
            auto& ofSystem = candidates[system];
            found.push_back(ofSystem.empty() ? system : nullptr);
            ofSystem.push_back(
                {path, entries.files - entries.layoutFiles, IsFrontEndsName(*system, name)});
        }
        for (const System* system : found) {
            if (system != nullptr) {
                ChooseRomFolder(*system, candidates.at(system));
            }
        }
    }

    void FindArtFolders(const std::string& artRoot) {
        const FolderEntries& root = Listed(artRoot);
        if (!root.Read()) {
            Tell(artRoot, "the art root cannot be read: " + root.unreadable,
                 UnpairedFolder::Kind::CannotBeRead);
            return;
        }
        std::vector<std::string> names = {std::string(FolderNameOf(artRoot))};
        Visit(artRoot, root, names, 0);
    }

    // The ROM folders no art folder pairs with, for a media type or for all, listed with why:
    // their ROMs are without art. Once every art root has been walked.
    void FindRomsWithoutArt() {
        for (const System& system : m_systems.Systems()) {
            const auto romFolder = m_romFolders.find(&system);
            if (romFolder == m_romFolders.end() || romFolder->second.files == 0) {
                continue;
            }
            const bool paired =
                std::any_of(m_result.pairs.begin(), m_result.pairs.end(),
                            [&](const auto& pair) { return pair.system == &system; });
            std::string unreadableArt;
            for (const auto& [folder, media] : m_unreadableArt[&system]) {
                unreadableArt = unreadableArt.empty() ? folder : unreadableArt;
                if (media ? !m_paired.contains(PairKey(&system, *media)) : !paired) {
                    AddWithoutArt(system, media, romFolder->second.path);
                }
            }
            if (paired) {
                continue;
            }
            AddWithoutArt(system, std::nullopt, romFolder->second.path);
            Tell(romFolder->second.path,
                 unreadableArt.empty()
                     ? "no art folder of the system " + system.id + " is below the art roots"
                     : "its art folder " + unreadableArt + " cannot be read",
                 UnpairedFolder::Kind::RomsWithoutArt);
        }
    }

    // The listings of the pairs' folders and of the ROM folders left without art, taken for
    // their lookups; the others are let go.
    void HandOverListings(ListedFolders& listed) {
        const auto handOver = [&](const std::string& folder) {
            const auto found = m_listed.find(folder);
            if (found != m_listed.end() && found->second.Read() && !listed.contains(folder)) {
                listed.emplace(folder, std::move(found->second.listing));
            }
        };
        for (const CollectionPair& pair : m_result.pairs) {
            handOver(pair.romFolder);
            handOver(pair.artFolder);
        }
        for (const RomsWithoutArt& folder : m_result.withoutArt) {
            handOver(folder.romFolder);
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
        bool frontEndsName = false; ///< named exactly as the chosen front end names it
    };

    static Roots RootsOf(std::string_view romRoot, std::span<const std::string> artRoots) {
        std::vector<std::string> roots(artRoots.begin(), artRoots.end());
        roots.emplace_back(romRoot);
        return Roots(std::move(roots));
    }

    // The folder's entries, listed once however often it is looked into (the ROM root is often an
    // art root too).
    const FolderEntries& Listed(const std::string& path) {
        auto found = m_listed.find(path);
        if (found == m_listed.end()) {
            found = m_listed.emplace(path, ListFolder(path, &m_roots)).first;
        }
        return found->second;
    }

    // Lists `folder` as unpaired, once whichever way it was reached.
    void Tell(const std::string& folder, std::string why,
              UnpairedFolder::Kind kind = UnpairedFolder::Kind::PairsWithNothing) {
        if (m_told.insert(folder).second) {
            m_result.unpaired.push_back({folder, std::move(why), kind});
        }
    }

    void TellLinksOut(const std::string& path, const FolderEntries& entries) {
        for (const LinkOut& link : entries.linksOut) {
            Tell(JoinPath(path, link.name), "a link to " + link.target +
                                                ", outside the ROM root and the art roots: "
                                                "not followed");
        }
    }

    bool IsFrontEndsName(const System& system, std::string_view name) const {
        return m_frontEnd && SystemFolderOf(FrontEndOf(*m_frontEnd), system) == name;
    }

    // Of a system's ROM folders (in name order), the one named as the front end names it,
    // else the one with the most files, else the first; the others are listed with why.
    void ChooseRomFolder(const System& system, std::vector<RomFolder>& folders) {
        const auto chosen = std::max_element(
            folders.begin(), folders.end(), [](const RomFolder& a, const RomFolder& b) {
                return std::pair(a.frontEndsName, a.files) < std::pair(b.frontEndsName, b.files);
            });
        for (auto other = folders.begin(); other != folders.end(); ++other) {
            if (other == chosen) {
                continue;
            }
            const std::string because =
                chosen->frontEndsName && !other->frontEndsName
                    ? "named as " + std::string(FrontEndOf(*m_frontEnd).shownName) + " names it"
                : chosen->files > other->files
                    ? "which holds more files (" + std::to_string(chosen->files) + ")"
                    : "first in name order of folders holding as many files";
            Tell(other->path, "named for the system " + system.id + " too, whose ROM folder is " +
                                  chosen->path + ", " + because);
        }
        m_romFolders.emplace(&system, std::move(*chosen));
    }

    void Visit(const std::string& path, const FolderEntries& entries,
               std::vector<std::string>& names, int depth) {
        if (entries.files > 0 && !m_romFolderIdentities.contains(entries.identity)) {
            Consider(path, entries.files, names);
        }
        if (depth == kDeepestArtFolder) {
            return;
        }
        TellLinksOut(path, entries);
        for (const std::string& name : entries.folders) {
            const std::string below = JoinPath(path, name);
            const FolderEntries& belowEntries = Listed(below);
            names.push_back(name);
            if (belowEntries.Read()) {
                Visit(below, belowEntries, names, depth + 1);
            } else {
                CannotRead(below, belowEntries.unreadable, names);
            }
            names.pop_back();
        }
    }

    // The nearest of `names` (the deepest first) that tells something.
    template <typename Teller>
    static auto Nearest(const std::vector<std::string>& names, Teller tell) {
        for (auto name = names.rbegin(); name != names.rend(); ++name) {
            if (auto told = tell(*name)) {
                return told;
            }
        }
        return decltype(tell(names.front())){};
    }

    // An art folder that cannot be read: listed, and the system its names tell remembered, so
    // that its ROMs are counted without art unless another folder gives theirs.
    void CannotRead(const std::string& path, const std::string& why,
                    const std::vector<std::string>& names) {
        Tell(path, why, UnpairedFolder::Kind::CannotBeRead);
        const System* system =
            Nearest(names, [this](const std::string& name) { return m_systems.Named(name); });
        if (system != nullptr) {
            m_unreadableArt[system].emplace_back(path, Nearest(names, [](const std::string& name) {
                                                     return MediaTypeOfFolder(name);
                                                 }));
        }
    }

    void AddWithoutArt(const System& system, std::optional<MediaType> media,
                       const std::string& romFolder) {
        const bool added = std::any_of(
            m_result.withoutArt.begin(), m_result.withoutArt.end(),
            [&](const auto& each) { return each.system == &system && each.media == media; });
        if (!added) {
            m_result.withoutArt.push_back({&system, media, romFolder});
        }
    }

    void Consider(const std::string& path, std::size_t files,
                  const std::vector<std::string>& names) {
        const System* system =
            Nearest(names, [this](const std::string& name) { return m_systems.Named(name); });
        const std::optional<MediaType> media =
            Nearest(names, [](const std::string& name) { return MediaTypeOfFolder(name); });
        if (system == nullptr) {
            Tell(path, "no system is told by its name or the names of the folders above it");
            return;
        }
        if (!media) {
            Tell(path, "no media type is told by its name or the names of the folders above it");
            return;
        }
        const auto romFolder = m_romFolders.find(system);
        if (romFolder == m_romFolders.end()) {
            const auto unreadable = m_unreadableRomFolders.find(system);
            Tell(path, unreadable != m_unreadableRomFolders.end()
                           ? "the ROM folder " + unreadable->second + " of the system " +
                                 system->id + " cannot be read"
                           : "the ROM root has no folder of the system " + system->id);
            return;
        }
        const auto [taken, isNew] = m_paired.try_emplace(PairKey(system, *media), path);
        if (!isNew) {
            Tell(path, "the " + std::string(MediaTypeName(*media)) + " of the system " +
                           system->id + " come from " + taken->second + " already");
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
    std::optional<Layout> m_frontEnd;
    Roots m_roots;
    std::unordered_map<const System*, RomFolder> m_romFolders;
    std::unordered_map<const System*, std::string> m_unreadableRomFolders;
    /// Art folders that cannot be read, by the system their names tell, with the media type
    /// they tell, if any.
    std::unordered_map<const System*, std::vector<std::pair<std::string, std::optional<MediaType>>>>
        m_unreadableArt;
    std::unordered_set<FileIdentity, FileIdentityHash> m_romFolderIdentities;
    /// Every folder listed, by its path.
    std::unordered_map<std::string, FolderEntries> m_listed;
    std::unordered_map<std::string, std::string> m_paired; ///< system and media → art folder
    std::unordered_set<std::string> m_told;                ///< the folders listed as unpaired
    CollectionPairing m_result;
};

} // namespace

CollectionPairing PairCollection(const SystemTable& systems, std::string_view romRoot,
                                 std::span<const std::string> artRoots, ListedFolders* listed,
                                 std::optional<Layout> frontEnd) {
    Pairing pairing(systems, romRoot, artRoots, frontEnd);
    pairing.ReadAhead({std::string(romRoot)}, 1);
    pairing.ReadAhead({artRoots.begin(), artRoots.end()}, kDeepestArtFolder);
    pairing.FindRomFolders();
    for (const std::string& artRoot : artRoots) {
        pairing.FindArtFolders(artRoot);
    }
    pairing.FindRomsWithoutArt();
    if (listed != nullptr) {
        pairing.HandOverListings(*listed);
    }
    return pairing.Take();
}

std::size_t FilesToPair(const std::string& folder) {
    const FolderEntries entries = ListFolder(folder, nullptr);
    return entries.files;
}

bool RomFolderOfAnEarlierPair(std::span<const CollectionPair> pairs, std::size_t pair) {
    return std::any_of(
        pairs.begin(), pairs.begin() + static_cast<std::ptrdiff_t>(pair),
        [&](const CollectionPair& earlier) { return earlier.romFolder == pairs[pair].romFolder; });
}

} // namespace tallowick
