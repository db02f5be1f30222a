// SPDX-License-Identifier: MIT
// A collection's pairing as a text file a person corrects: one pair a line, "system, media type,
// ROM folder, art folder" separated by tabs (the folders escaped as TSV names are), the folders
// left unpaired as comments. Read back, it is the pairing a collection job uses.
#pragma once

#include "collection/collection_pairing.h"

#include <string>
#include <string_view>
#include <vector>

namespace tallowick {

/// The pairing's text: a comment saying what a line holds, a line per pair, then a comment per
/// folder left unpaired, with why.
std::string PairingFileText(const CollectionPairing& pairing);

/// A pairing read back, or what is wrong with its lines.
struct PairingFileRead {
    std::vector<CollectionPair> pairs; ///< file counts left 0: the lookups count them
    std::vector<std::string> errors;   ///< "line 3: no system is known by the name 'gen'"
};

/// Reads a pairing's text: blank lines and lines starting with '#' are passed over; a line names
/// a system (by any name the table knows), a media type (by its name or a folder's name for it),
/// a ROM folder and an art folder. A pair of a system and media type given twice is an error,
/// as is a line of any other shape.
PairingFileRead ReadPairingFile(std::string text, const SystemTable& systems);

} // namespace tallowick
