// SPDX-License-Identifier: MIT
// A collection made of the repository's name lists, as empty files: every system of data/names
// that has pictures, its ROM folder named as ES-DE names it, its snaps and titles laid out as
// RetroArch's thumbnails, its box art as ES-DE's downloaded_media and its logos as Pegasus's
// media beside the ROMs; plus folders that pair with nothing.
#pragma once

#include "layouts/systems.h"
#include "temp_dir.h"
#include "tiny_pictures.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tallowick::testing_support {

/// What a test collection holds.
struct TestCollection {
    std::vector<std::string> artRoots;
    std::size_t pairs = 0; ///< the (system, media type) pairs it was made with
};

/// Makes the folder `path` and those above it.
inline void MakeFolders(const std::string& path) {
    std::filesystem::create_directories(path);
}

/// What a file of the collection holds: a real picture for a picture's name, since a front
/// end's layout reads every picture it copies; nothing for the others.
inline std::string ContentFor(const std::string& name) {
    if (name.ends_with(".png")) {
        return TinyPng();
    }
    return name.ends_with(".jpg") || name.ends_with(".jpeg") ? TinyJpeg() : std::string();
}

/// Makes the first `most` names of the list `list` as files in `folder` (see ContentFor);
/// false when the list is not there.
inline bool AddNames(const std::string& list, const std::string& folder, std::size_t most) {
    std::ifstream names(list);
    if (!names) {
        return false;
    }
    MakeFolders(folder);
    std::string name;
    for (std::size_t added = 0; added < most && std::getline(names, name);) {
        if (!name.empty() && name.find('/') == std::string::npos) {
            std::ofstream(folder + '/' + name, std::ios::binary) << ContentFor(name);
            ++added;
        }
    }
    return true;
}

/// Makes the collection below `root`: "roms", "thumbnails" and "downloaded_media", with at most
/// `most` names of each list.
inline TestCollection MakeTestCollection(const TempDir& root, std::size_t most) {
    const std::string names = TALLOWICK_NAMES_DIR;
    TestCollection collection;
    collection.artRoots = {root / "thumbnails", root / "downloaded_media", root / "roms"};
    for (const auto& entry : std::filesystem::directory_iterator(names)) {
        const std::string folder = entry.path().filename().string();
        const System* system = BuiltInSystems().Named(folder);
        const std::string lists = entry.path().string() + '/';
        if (system == nullptr || !std::filesystem::exists(lists + "snaps.txt")) {
            continue;
        }
        const std::string roms = root / ("roms/" + folder);
        AddNames(lists + "roms.txt", roms, most);
        const std::string thumbnails =
            root / ("thumbnails/" + std::string(system->FolderIn("retroarch")));
        collection.pairs += AddNames(lists + "snaps.txt", thumbnails + "/Named_Snaps", most);
        collection.pairs += AddNames(lists + "titles.txt", thumbnails + "/Named_Titles", most);
        collection.pairs += AddNames(
            lists + "boxarts.txt",
            root / ("downloaded_media/" + std::string(system->FolderIn("es_de")) + "/covers"),
            most);
        collection.pairs += AddNames(lists + "logos.txt", roms + "/media/wheel", most);
    }
    // Folders that pair with nothing: a system the ROM root lacks, and a type no name tells.
    AddNames(names + "/combined/images.txt", root / "thumbnails/Nintendo - Game Boy/Named_Snaps",
             3);
    AddNames(names + "/combined/images.txt", root / "downloaded_media/mastersystem/misc", 3);
    return collection;
}

} // namespace tallowick::testing_support
