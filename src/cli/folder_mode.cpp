// SPDX-License-Identifier: MIT
// The lookup of one pair of folders; see folder_mode.h.
#include "cli/folder_mode.h"

#include "cli/copy_runner.h"
#include "cli/layout_choice.h"
#include "formats/row_writer.h"
#include "jobs/copy_job.h"
#include "layouts/systems.h"
#include "listing/file_listing.h"
#include "matching/match_band.h"
#include "output/text_encoders.h"
#include "pipeline/folder_lookup.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tallowick::cli {

namespace {

// Says on `err` what could not be read; true when a whole folder could not be listed.
bool ReportProblems(const std::vector<ListingProblem>& problems, std::ostream& err) {
    ReportListingProblems(problems, err);
    return AnyFolderNotListed(problems);
}

// The table's tint of a row: its match's band, as the desktop program tints it. The table has no
// tint of its own for a match by title, which is never doubtful: its score's, fair at the least.
RowTint TintOf(const ResultRow& row) {
    switch (BandOf(row, kDefaultDoubtfulBelow)) {
    case MatchBand::Identical:
    case MatchBand::Strong:
    case MatchBand::Chosen: // a review's band, never a listing's
        return RowTint::Strong;
    case MatchBand::Fair:
        return RowTint::Fair;
    case MatchBand::Title:
        return row.score >= static_cast<float>(kStrongScore) ? RowTint::Strong : RowTint::Fair;
    case MatchBand::Doubtful:
        return RowTint::Doubtful;
    case MatchBand::None:
        break;
    }
    return RowTint::None;
}

bool WantsColour(ColourMode mode, const Terminals& terminals) {
    return mode == ColourMode::Always ||
           (mode == ColourMode::Auto && terminals.out && !terminals.noColour);
}

// The copies of the job as the command line chose its layout.
FolderCopies CopiesOf(const CliOptions& options, const std::optional<ChosenLayout>& layout) {
    return {.layout = layout ? layout->choice : LayoutChoice{},
            .sourceFolder = options.sourceFolder,
            .romFolders = {options.romFolder}};
}

} // namespace

int RunFolderMode(const CliOptions& options, std::ostream& out, std::ostream& err,
                  const Terminals& terminals, RunLeftovers* leftovers) {
    if (!CheckFolderReadable(options.sourceFolder, "source", err) ||
        !CheckFolderReadable(options.romFolder, "ROM", err)) {
        return kExitUsage;
    }
    // Before the folders are looked at: a layout that cannot be used stops the job at once.
    std::optional<ChosenLayout> layout;
    if (AsksForLayout(options)) {
        auto chosen = ChooseLayout(options, options.romFolder, options.sourceFolder);
        if (const auto* problem = std::get_if<std::string>(&chosen)) {
            err << kProgram << ": " << *problem << '\n';
            return kExitUsage;
        }
        layout = std::get<ChosenLayout>(std::move(chosen));
    }
    FolderLookup lookup = LookUpFolders(
        options.sourceFolder, options.romFolder, LookupOptions{.match = options.match}, {},
        RomListingFor(layout ? layout->choice.layout : Layout::Plain));
    const bool sourcesUnlisted = ReportProblems(lookup.sourceProblems, err);
    if (ReportProblems(lookup.romProblems, err) || sourcesUnlisted) {
        return kExitUsage;
    }
    // The rows stand, but without what could not be read: not a complete success.
    const int listed =
        lookup.sourceProblems.empty() && lookup.romProblems.empty() ? kExitSuccess : kExitFailure;
    std::vector<ResultRow>& rows = lookup.rows;
    int status = kExitSuccess;
    if (options.copyFolder) {
        const JobCopies copies(CopiesOf(options, layout), rows);
        status = RunCopies(options,
                           {.copies = copies,
                            .sourceFiles = lookup.sourcePaths,
                            .romFiles = lookup.romPaths,
                            .told = layout ? &*layout : nullptr},
                           out, err, terminals.err);
    } else {
        // Options checked: a listing asks for a layout only with one other than plain.
        std::vector<std::string> targets;
        std::optional<LayoutExtras> extras;
        if (layout) {
            const LayoutChoice& choice = layout->choice;
            const JobCopies copies(CopiesOf(options, layout), rows);
            targets.reserve(rows.size());
            for (std::size_t i = 0; i < rows.size(); ++i) {
                targets.push_back(copies.Target(i));
            }
            extras = LayoutExtras{.targets = targets,
                                  .layout = LayoutName(choice.layout),
                                  .system = choice.system->id,
                                  .media = MediaTypeName(*choice.media)};
            if (options.format == RowFormat::Table && options.verbosity != Verbosity::Quiet) {
                out << ToldLine(*layout) << '\n';
            }
        }
        WriteRows(
            out, rows, options.format,
            RowFormatOptions{.toTerminal = terminals.out,
                             .candidates = options.match.candidates,
                             .matchField = SaysHowRowsMatched(options.match.mode),
                             .tableWidth = terminals.out ? terminals.width : 0,
                             .tint = WantsColour(options.colour, terminals) ? TintOf : nullptr,
                             .layout = extras ? &*extras : nullptr});
    }
    const int output = FinishOutput(out, err);
    if (leftovers != nullptr) {
        leftovers->lookup = std::move(lookup);
    }
    return status != kExitSuccess ? status : output != kExitSuccess ? output : listed;
}

} // namespace tallowick::cli
