// SPDX-License-Identifier: MIT
// What a collection's job prints besides its rows: the pairing, the coverage table and the
// list of ROMs without art. Apart from the job itself (collection_mode.h), which decides where
// each goes.
#pragma once

#include "collection/collection_pairing.h"
#include "collection/coverage.h"

#include <ostream>
#include <span>

namespace tallowick::cli {

/// The pairing for a person: a line per pair (system, media type, ROM folder and art folder,
/// with their file counts where `counted`), then a line per folder left unpaired, with why.
void WritePairing(std::ostream& out, const CollectionPairing& pairing, bool counted);

/// The coverage table: a line per system and media type ("-" for a system without art of any),
/// with its ROMs, those matched, those matched doubtfully and those without art, and a line of
/// the totals.
void WriteCoverage(std::ostream& out, std::span<const CoverageLine> lines);

/// The ROMs without art as TSV: a header line, then System, Media and ROM Name, the name
/// escaped as the TSV listings escape names, the media type empty for a system without art of
/// any.
void WriteMissingArt(std::ostream& out, std::span<const MissingArt> missing);

} // namespace tallowick::cli
