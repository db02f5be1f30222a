// SPDX-License-Identifier: MIT
// Picks the mode and runs the plain lookup itself: both folders listed and matched, then the rows
// written or handed to --copy. Whatever fails deep inside ends here as a message; see cli_app.h.
#include "cli/cli_app.h"

#include "cli/apply_mode.h"
#include "cli/cli_options.h"
#include "cli/collection_mode.h"
#include "cli/copy_mode.h"
#include "cli/layout_choice.h"
#include "cli/undo_mode.h"
#include "formats/row_writer.h"
#include "layouts/systems.h"
#include "listing/file_listing.h"
#include "matching/match_band.h"
#include "output/text_encoders.h"
#include "pipeline/folder_lookup.h"

#include <exception>
#include <new>
#include <optional>
#include <variant>

namespace tallowick::cli {

namespace {

// Says on `err` what could not be read; true when a whole folder could not be listed.
bool ReportProblems(const std::vector<ListingProblem>& problems, std::ostream& err) {
    ReportListingProblems(problems, err);
    return AnyFolderNotListed(problems);
}

// The table's tint of a row: its match's band, as the desktop program tints it; a match by title
// is never doubtful (the desktop program gives it a tint of its own, the table its fair one).
RowTint TintOf(const ResultRow& row) {
    switch (BandOf(!row.closestMatch.empty(), row.score, kDefaultDoubtfulBelow)) {
    case MatchBand::Identical:
    case MatchBand::Strong:
    case MatchBand::Chosen: // neither comes from BandOf
    case MatchBand::Title:
        return RowTint::Strong;
    case MatchBand::Fair:
        return RowTint::Fair;
    case MatchBand::Doubtful:
        return row.matchedBy == MatchKind::Title ? RowTint::Fair : RowTint::Doubtful;
    case MatchBand::None:
        break;
    }
    return RowTint::None;
}

bool WantsColour(ColourMode mode, const Terminals& terminals) {
    return mode == ColourMode::Always ||
           (mode == ColourMode::Auto && terminals.out && !terminals.noColour);
}

// A full disk or a closed pipe must not pass for complete output.
int FinishOutput(std::ostream& out, std::ostream& err) {
    out.flush();
    if (!out) {
        err << kProgram << ": cannot write the output\n";
        return kExitFailure;
    }
    return kExitSuccess;
}

// Each row's copy relative to the destination, as the choice lays it out.
std::vector<std::string> TargetsOf(const LayoutChoice& choice, std::span<const ResultRow> rows) {
    const std::vector<CopyRow> copies = CopyRowsOf(rows);
    const LaidOutRows laidOut(choice, copies);
    std::vector<std::string> targets;
    targets.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        targets.push_back(laidOut.Target(i));
    }
    return targets;
}

int Run(const CliOptions& options, std::ostream& out, std::ostream& err, const Terminals& terminals,
        RunLeftovers* leftovers) {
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
    FolderLookup lookup =
        LookUpFolders(options.sourceFolder, options.romFolder, options.ignoreBrackets, {},
                      LookupOptions{.candidates = options.candidates, .mode = options.match});
    const bool sourcesUnlisted = ReportProblems(lookup.sourceProblems, err);
    if (ReportProblems(lookup.romProblems, err) || sourcesUnlisted) {
        return kExitUsage;
    }
    // The rows stand, but without what could not be read: not a complete success.
    const int listed =
        lookup.sourceProblems.empty() && lookup.romProblems.empty() ? kExitSuccess : kExitFailure;
    std::vector<ResultRow>& rows = lookup.rows;
    DropMatchesBelow(rows, options.minScore);
    int status = kExitSuccess;
    if (options.copyFolder) {
        const std::vector<CopyRow> copies = CopyRowsOf(rows);
        std::optional<LaidOutRows> laidOut;
        if (layout) {
            laidOut.emplace(layout->choice, copies);
        }
        std::vector<std::string_view> romNames;
        romNames.reserve(rows.size());
        for (const ResultRow& row : rows) {
            romNames.push_back(row.romName);
        }
        status = RunCopyMode(options,
                             {.rows = laidOut ? laidOut->Rows() : copies,
                              .romNames = romNames,
                              .sourceFiles = lookup.sourcePaths,
                              .romFiles = lookup.romPaths,
                              .layout = layout ? &*layout : nullptr},
                             out, err, terminals.err);
    } else {
        // Options checked: a listing asks for a layout only with one other than plain.
        std::vector<std::string> targets;
        std::optional<LayoutExtras> extras;
        if (layout) {
            const LayoutChoice& choice = layout->choice;
            targets = TargetsOf(choice, rows);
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
                             .candidates = options.candidates,
                             .matchField = options.match == MatchMode::Title,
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

} // namespace

int RunCli(std::span<const std::string> arguments, std::ostream& out, std::ostream& err,
           const Terminals& terminals, RunLeftovers* leftovers) {
    const auto parsed = ParseCommandLine(arguments);
    if (const auto* usage = std::get_if<UsageError>(&parsed)) {
        err << kProgram << ": " << MessageText(usage->message) << "\nTry '" << kProgram
            << " --help' for more information.\n";
        return kExitUsage;
    }
    const auto& options = std::get<CliOptions>(parsed);
    if (options.showHelp) {
        out << HelpText();
        return FinishOutput(out, err);
    }
    if (options.showVersion) {
        out << VersionText();
        return FinishOutput(out, err);
    }
    if (options.listLayouts) {
        out << LayoutsText();
        return FinishOutput(out, err);
    }
    // Whatever goes wrong deep inside ends here, as a message and a status, not as an abort.
    try {
        if (options.undo || options.listRuns) {
            const int status =
                options.undo ? RunUndoMode(options, out, err) : RunListRuns(out, err);
            const int output = FinishOutput(out, err);
            return status != kExitSuccess ? status : output;
        }
        if (options.applyPlan) {
            const int status = RunApplyMode(options, out, err, terminals);
            const int output = FinishOutput(out, err);
            return status != kExitSuccess ? status : output;
        }
        if (options.collection) {
            const int status = RunCollectionMode(options, out, err, terminals, leftovers);
            const int output = FinishOutput(out, err);
            return status != kExitSuccess ? status : output;
        }
        return Run(options, out, err, terminals, leftovers);
    } catch (const std::bad_alloc&) {
        err << kProgram << ": stopped: not enough memory\n";
    } catch (const std::exception& error) {
        err << kProgram << ": stopped: " << MessageText(error.what()) << '\n';
    }
    return kExitFailure;
}

} // namespace tallowick::cli
