// SPDX-License-Identifier: MIT
// See collection_pairing.h.
#include "collection/collection_pairing.h"

#include "files/file_identity.h"
#include "layouts/systems.h"
#include "rows/name_parts.h"

#include <algorithm>
#include <dirent.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unordered_map>
#include <unordered_set>

namespace tallowick {

namespace {

constexpr int kDeepestArtFolder = 4;

/// A folder's subfolders and how many files it holds, hidden entries left out; links followed.
struct FolderEntries {
    std::vector<std::string> folders; ///< names, sorted
    std::size_t files = 0;
    FileIdentity identity;
};

// The kind of the entry, from the listing itself where the file system tells it, else (a link,
// or a file system that does not tell) from what it names: a folder's entries are not looked
// at one by one, which would cost a path lookup for each of thousands of files.
mode_t KindOf(int folder, const dirent& entry) {
    if (entry.d_type == DT_DIR) {
        return S_IFDIR;
    }
    if (entry.d_type == DT_REG) {
        return S_IFREG;
    }
    struct stat info {};
    return fstatat(folder, entry.d_name, &info, 0) == 0 ? info.st_mode & S_IFMT : 0;
}

std::optional<FolderEntries> ListFolder(const std::string& path) {
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(path.c_str()), closedir);
    if (folder == nullptr) {
        return std::nullopt;
    }
    FolderEntries entries;
    struct stat info {};
    if (fstat(dirfd(folder.get()), &info) == 0) {
        entries.identity = {info.st_dev, info.st_ino};
    }
    while (const dirent* entry = readdir(folder.get())) {
        const std::string_view name = entry->d_name;
        if (name.starts_with('.')) {
            continue;
        }
        const mode_t kind = KindOf(dirfd(folder.get()), *entry);
        if (kind == S_IFDIR) {
            entries.folders.emplace_back(name);
        } else if (kind == S_IFREG) {
            ++entries.files;
        }
    }
    std::sort(entries.folders.begin(), entries.folders.end());
    return entries;
}

class Pairing {
public:
    Pairing(const SystemTable& systems, std::string_view romRoot)
        : m_systems(systems), m_romRoot(romRoot) {}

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
                m_romFolders.emplace(system, RomFolder{path, entries->files});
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
                                 std::span<const std::string> artRoots) {
    Pairing pairing(systems, romRoot);
    pairing.FindRomFolders();
    for (const std::string& artRoot : artRoots) {
        pairing.FindArtFolders(artRoot);
    }
    return pairing.Take();
}

} // namespace tallowick
