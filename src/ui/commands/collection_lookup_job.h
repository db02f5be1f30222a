// SPDX-License-Identifier: MIT
// A collection's lookups as the main window runs them: every pair in one job under the progress
// window, with one count of ROM files and one stop. Shared by a collection's first lookup and
// by its rows proposed anew when the match options change.
#pragma once

#include "collection/collection_pairing.h"
#include "matching/match_options.h"
#include "pipeline/folder_lookup.h"

#include <optional>
#include <vector>

class JobRunner;

/// What a lookup stopped by the user gives.
enum class LookupStop {
    KeepRowsFound, ///< the rows found so far
    DropAll,       ///< nothing, as when it failed
};

/// Runs the lookups of `pairs` as `options` ask, in one job of `jobs` under its progress window:
/// one per pair, in the pairs' order. Nothing when the job failed (the user has been told), or
/// was stopped and `stop` says to drop what it found.
std::optional<std::vector<tallowick::FolderLookup>>
LookUpCollectionInJob(JobRunner& jobs, const std::vector<tallowick::CollectionPair>& pairs,
                      const tallowick::MatchOptions& options, LookupStop stop);
