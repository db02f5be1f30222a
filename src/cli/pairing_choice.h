// SPDX-License-Identifier: MIT
// A collection's pairing as the command line gets it: read from --pairing, else paired from the
// roots; and the art folder its run's journal names. Shared by a collection's lookup and by
// --apply of a collection's plan.
#pragma once

#include "cli/cli_options.h"
#include "collection/collection_pairing.h"

#include <optional>
#include <ostream>
#include <span>
#include <string_view>

namespace tallowick::cli {

/// The collection's pairing as the options give it: read from --pairing, else paired from the
/// roots. Says on `err` why there is none (a pairing file that cannot be read or holds errors,
/// a ROM root that is no folder) and gives nothing then. Given `listed`, a pairing made from
/// the roots puts the listings of its pairs' folders there (see PairCollection).
std::optional<CollectionPairing> PairingOf(const CliOptions& options, std::ostream& err,
                                           ListedFolders* listed = nullptr);

/// The art folder a collection's run names in its journal: the first art root given, or, for
/// pairs read from a pairing file, the first pair's art folder.
std::string_view JournalArtFolder(const CliOptions& options, std::span<const CollectionPair> pairs);

} // namespace tallowick::cli
