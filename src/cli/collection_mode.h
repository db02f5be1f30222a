// SPDX-License-Identifier: MIT
// --collection: a whole collection in one job. Its folders paired (or the pairs of a pairing
// file), the pairing printed first, every pair looked up with one progress, then one listing of
// every pair's rows, the coverage, or one copy run for them all.
#pragma once

#include "cli/cli_common.h"
#include "cli/cli_options.h"
#include "collection/collection_pairing.h"

#include <optional>
#include <ostream>

namespace tallowick::cli {

struct RunLeftovers;

/// The collection's pairing as the options give it: read from --pairing, else paired from the
/// roots. Says on `err` why there is none (a pairing file that cannot be read or holds errors,
/// a ROM root that is no folder) and gives nothing then. Given `listed`, a pairing made from
/// the roots puts the listings of its pairs' folders there (see PairCollection).
std::optional<CollectionPairing> PairingOf(const CliOptions& options, std::ostream& err,
                                           ListedFolders* listed = nullptr);

/// Runs the collection's job the options ask for (see the header's comment); gives the exit
/// status. Given `leftovers`, hands every pair's rows and files over there (see RunCli).
int RunCollectionMode(const CliOptions& options, std::ostream& out, std::ostream& err,
                      const Terminals& terminals, RunLeftovers* leftovers = nullptr);

} // namespace tallowick::cli
