// SPDX-License-Identifier: MIT
// A collection's lookups under the progress window; see collection_lookup_job.h.
#include "ui/commands/collection_lookup_job.h"

#include "collection/collection_lookup.h"
#include "ui/base/count_text.h"
#include "ui/jobs/job_runner.h"

#include <algorithm>

#include <QCoreApplication>

namespace {

// Translates in the "CollectionController" context, so these texts share that context's
// translations.
QString Tr(const char* text) {
    return QCoreApplication::translate("CollectionController", text);
}

} // namespace

// Returns nothing when the runner did not run, or when it was stopped and `stop` is DropAll. A
// lookup stopped under any other mode returns the lookups gathered so far.
std::optional<std::vector<tallowick::FolderLookup>>
LookUpCollectionInJob(JobRunner& jobs, const std::vector<tallowick::CollectionPair>& pairs,
                      const tallowick::MatchOptions& options, LookupStop stop) {
    std::vector<tallowick::FolderLookup> lookups;
    bool stopped = false;
    const bool ran = jobs.Run(
        0,
        pairs.size() == 1
            ? Tr("Looking for names in 1 pair of folders, hang on...")
            : Tr("Looking for names in %1 pairs of folders, hang on...").arg(pairs.size()),
        Tr("The lookup stopped: %1"), [&](JobState& state) {
            std::size_t pairsShown = 0;
            const tallowick::CollectionLookupControl control{
                .onProgress =
                    [&](const tallowick::CollectionProgress& progress) {
                        // The bar counts ROM files, not pairs, so its total is set from each
                        // progress report.
                        state.total = progress.romFiles;
                        if (progress.pairsDone != pairsShown || pairsShown == 0) {
                            pairsShown = std::max<std::size_t>(progress.pairsDone, 1);
                            // The status line changes only when the pair count moves, and not on
                            // every ROM file.
                            jobs.ShowStatus(
                                Tr("Looking for names: %1 of %2 pairs of folders "
                                   "done, hang on...")
                                    .arg(CountText(progress.pairsDone), CountText(progress.pairs)));
                        }
                        // Moves the bar by files done, on every report.
                        jobs.ReportDone(state, progress.romFilesDone);
                    },
                .cancelRequested = &state.cancelRequested};
            lookups = tallowick::LookUpCollection(pairs, {.match = options}, control);
            // The cancel flag is read after LookUpCollection returns, so a cancel asked for during
            // the run marks the result as stopped.
            stopped = state.cancelRequested;
        });
    if (!ran || (stopped && stop == LookupStop::DropAll)) {
        return std::nullopt;
    }
    return lookups;
}
