// SPDX-License-Identifier: MIT
// A collection's folders paired before any lookup: each system's ROM folder (a subfolder of the
// ROM root) with the art folders of that system (found below the art roots, laid out by system
// and media type the way the front ends and the art packs lay them out), one pair per system and
// media type. Folders that pair with nothing are listed with why, never dropped, and so are the
// ROM folders whose ROMs are left without art.
#pragma once

#include "layouts/front_ends.h"
#include "layouts/media_type.h"
#include "pipeline/folder_lookup.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tallowick {

struct System;
class SystemTable;

/// One system and media type of a collection: the ROM folder and the art folder of its pictures.
struct CollectionPair {
    const System* system = nullptr;
    MediaType media = MediaType::Screenshot;
    std::string romFolder; ///< full path
    std::string artFolder; ///< full path
    std::size_t romFiles = 0;
    std::size_t artFiles = 0;
};

/// A folder that holds files but pairs with nothing, and why.
struct UnpairedFolder {
    enum class Kind {
        PairsWithNothing,
        CannotBeRead,  ///< the folder, or a folder the pairing looked for art in
        RomsWithoutArt ///< a system's ROM folder no art folder pairs with
    };
    std::string folder; ///< full path
    std::string why;
    Kind kind = Kind::PairsWithNothing;
};

/// A system's ROM folder whose ROMs have no art of a media type (of any, without one): no art
/// folder of the system was found, or the one found cannot be read. Its ROMs are all without art.
struct RomsWithoutArt {
    const System* system = nullptr;
    std::optional<MediaType> media;
    std::string romFolder; ///< full path
};

/// A collection's pairs, ordered by system (as the table orders them) and media type, the
/// folders left unpaired, in the order they were found, and the ROM folders left without art,
/// in the order of the pairs.
struct CollectionPairing {
    std::vector<CollectionPair> pairs;
    std::vector<UnpairedFolder> unpaired;
    std::vector<RomsWithoutArt> withoutArt = {};
};

/// Pairs the ROM folders below `romRoot`, each named after a system of `systems`, with the art
/// folders below each of `artRoots`: an art folder is one that holds files, its system told by
/// the name of the folder or of one of the folders above it up to its art root (the art root's
/// own name included), its media type the same way, the nearest name that tells one winning
/// ("thumbnails/Sega - Master System - Mark III/Named_Snaps",
/// "downloaded_media/mastersystem/screenshots", "roms/mastersystem/media/box2dfront",
/// "snaps/Master System"). Folders are looked into to a depth of four below each root; hidden
/// ones, and the ROM folders themselves (an art root may be the ROM root), are not art
/// folders. Links to folders are followed to that depth where they lead to a folder inside the
/// ROM root or an art root; one that leads elsewhere is listed with why. Of two ROM folders of
/// one system, the one named as `frontEnd` names the system's folder wins, else the one with
/// more files. A folder that cannot be read is listed as such, and the ROMs of its system as
/// without art where no other folder gives theirs. Given `listed`, the listings of the pairs'
/// folders and of the ROM folders left without art, read for the pairing, are put there for
/// their lookups (see LookUpCollection).
CollectionPairing PairCollection(const SystemTable& systems, std::string_view romRoot,
                                 std::span<const std::string> artRoots,
                                 ListedFolders* listed = nullptr,
                                 std::optional<Layout> frontEnd = std::nullopt);

/// The files of `folder` as the pairing counts them (its regular files and links to them, hidden
/// ones aside), for a pair made by hand; 0 for a folder that cannot be read.
std::size_t FilesToPair(const std::string& folder);

/// Whether a pair before `pairs[pair]` has its ROM folder: a system's pairs, one per media type,
/// share theirs, whose files are listed, told and kept once.
bool RomFolderOfAnEarlierPair(std::span<const CollectionPair> pairs, std::size_t pair);

} // namespace tallowick
