// SPDX-License-Identifier: MIT
// Reading the plan whole, listing the source folder and taking out the rows it cannot serve;
// see apply_mode.h.
#include "cli/apply_mode.h"

#include "cli/collection_report.h"
#include "cli/copy_runner.h"
#include "cli/layout_choice.h"
#include "cli/pairing_choice.h"
#include "files/file_text.h"
#include "jobs/copy_job.h"
#include "layouts/systems.h"
#include "listing/file_listing.h"
#include "output/text_encoders.h"
#include "plan/plan_reader.h"
#include "rows/name_parts.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <unistd.h>
#include <unordered_set>
#include <variant>

namespace tallowick::cli {

namespace {

// A plan named "-" is read from standard input.
constexpr std::string_view kStandardInput = "-";

// The plan's whole text: of the regular file `path`, or of standard input for "-".
std::variant<std::string, UnreadText> ReadPlanText(const std::string& path) {
    return path == kStandardInput ? ReadStream(STDIN_FILENO, kLargestPlan, kLongestPlanLine)
                                  : ReadRegularFile(path, kLargestPlan);
}

// The files directly inside a folder, as the listing found them.
class ListedFolder {
public:
    explicit ListedFolder(const std::string& folder) {
        RelistFolder(m_listing, folder, EntryDetail::NamesAndTypes);
        m_paths = PathsOf(m_listing);
    }
    const std::vector<std::string>& Paths() const { return m_paths; }
    const std::vector<ListingProblem>& Problems() const { return m_listing.m_problems; }

private:
    CFileListing m_listing;
    std::vector<std::string> m_paths;
};

// The names of the files of the source folder, which the rows' Closest Matches must be.
class SourceNames {
public:
    explicit SourceNames(const ListedFolder& sources) {
        for (const std::string& path : sources.Paths()) {
            m_names.insert(FileNameOf(path));
        }
    }
    bool Holds(std::string_view name) const { return m_names.contains(name); }

private:
    std::unordered_set<std::string_view> m_names; ///< views of the listed paths
};

// Why the row cannot be copied from this source folder, or nothing. Names that lead out of the
// folders were refused as the plan was read.
std::optional<std::string> RowRefusal(const CopyRow& row, const SourceNames& sources,
                                      std::string_view folder = "the source folder") {
    if (!row.source.empty() && !sources.Holds(row.source)) {
        return "the closest match '" + MessageText(row.source) + "' is no file of " +
               std::string(folder);
    }
    return std::nullopt;
}

// Takes the refused rows out of the plan's copies, and their ROM Names to the end of its ROM
// Names, which then go on in the order of the copies; gives the refusals.
std::vector<PlanProblem> TakeOutRefusedRows(Plan& plan, const SourceNames& sources) {
    std::vector<PlanProblem> refused;
    std::vector<std::string_view> refusedRomNames;
    std::size_t kept = 0;
    for (std::size_t row = 0; row < plan.RowCount(); ++row) {
        if (auto refusal = RowRefusal(plan.copies[row], sources)) {
            refused.push_back({plan.lines[row], std::move(*refusal)});
            refusedRomNames.push_back(plan.romNames[row]);
            continue;
        }
        plan.copies[kept] = plan.copies[row];
        plan.romNames[kept] = plan.romNames[row];
        plan.lines[kept] = plan.lines[row];
        ++kept;
    }
    plan.copies.resize(kept);
    plan.lines.resize(kept);
    std::copy(refusedRomNames.begin(), refusedRomNames.end(),
              std::span(plan.romNames).subspan(kept).begin());
    return refused;
}

// The plan's text, or nothing when it cannot be read, said on `err`.
std::optional<std::string> ReadPlanTextOf(const std::string& planPath, std::ostream& err) {
    auto read = ReadPlanText(planPath);
    if (const auto* unread = std::get_if<UnreadText>(&read)) {
        err << kProgram << ": "
            << (planPath == kStandardInput ? "the plan on standard input"
                                           : "'" + MessageText(planPath) + "'")
            << ' ' << UnreadTextReason(*unread, "a plan");
        if (unread->why == UnreadText::Why::NotRegularFile) {
            err << "; a plan that comes through a pipe is read from standard input, given as -";
        }
        err << '\n';
        return std::nullopt;
    }
    return std::get<std::string>(std::move(read));
}

std::string PlanNameOf(const CliOptions& options) {
    return *options.applyPlan == kStandardInput ? "(standard input)"
                                                : MessageText(*options.applyPlan);
}

// The plan read from its text, or nothing when none of it can be copied, said on `err`: it
// cannot be read to its end, or holds no rows.
std::optional<Plan> ParsePlan(std::string text, const CliOptions& options, PlanLayouts layouts,
                              std::ostream& err) {
    const RowFormat format = options.planFormat.value_or(DetectRowFormat(text, *options.applyPlan));
    Plan plan = ReadPlan(std::move(text), format, layouts);
    if (plan.refusedWhole) {
        const PlanProblem& broken = plan.problems.front();
        err << kProgram << ": " << PlanNameOf(options) << ':' << broken.line
            << ": the plan cannot be read to its end: " << broken.reason
            << "; no row of it is copied\n";
        return std::nullopt;
    }
    if (plan.RowCount() == 0 && plan.problems.empty()) {
        err << kProgram << ": " << PlanNameOf(options) << ": the plan holds no rows\n";
        return std::nullopt;
    }
    return plan;
}

// The plan's rows as rows to copy: each its ROM Name, Closest Match and New Name.
std::vector<ResultRow> RowsOfPlan(const Plan& plan) {
    std::vector<ResultRow> rows;
    rows.reserve(plan.RowCount());
    for (std::size_t r = 0; r < plan.RowCount(); ++r) {
        ResultRow row;
        row.romName = plan.romNames[r];
        row.closestMatch = plan.copies[r].source;
        row.newName = plan.copies[r].newName;
        rows.push_back(std::move(row));
    }
    return rows;
}

// Says the warnings of the rows copied, then every row refused, in the plan's order.
void ReportPlanRows(const Plan& plan, std::vector<PlanProblem>& refused, const CliOptions& options,
                    std::ostream& err) {
    std::sort(refused.begin(), refused.end(),
              [](const PlanProblem& a, const PlanProblem& b) { return a.line < b.line; });
    // Only of rows that are copied: a refused row is said once, as refused.
    const std::unordered_set<std::size_t> copiedLines(plan.lines.begin(), plan.lines.end());
    const std::string planName = PlanNameOf(options);
    for (const PlanProblem& warning : plan.warnings) {
        if (copiedLines.contains(warning.line)) {
            err << kProgram << ": " << planName << ':' << warning.line
                << ": warning: " << warning.reason << '\n';
        }
    }
    for (const PlanProblem& problem : refused) {
        err << kProgram << ": " << planName << ':' << problem.line << ": "
            << (options.dryRun ? "would refuse: " : "refused: ") << problem.reason << '\n';
    }
}

// A pair's folders, listed when a row of the plan first names the pair.
struct ListedPair {
    explicit ListedPair(const CollectionPair& pair)
        : art(pair.artFolder), roms(pair.romFolder), artNames(art) {}
    ListedFolder art;
    ListedFolder roms;
    SourceNames artNames;
};

// The pair a row of a collection's plan names by its system and media type.
std::optional<std::size_t> PairNamed(std::span<const CollectionPair> pairs,
                                     const PlanLayout& layout) {
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i].system == layout.system && pairs[i].media == layout.media) {
            return i;
        }
    }
    return std::nullopt;
}

std::string NoPairOf(const PlanLayout& layout) {
    if (layout.system == nullptr || !layout.media) {
        return "the row names no system and media type: a collection's plan gives each row its "
               "System and Media";
    }
    return "the system " + layout.system->id + " and the media type " +
           std::string(MediaTypeName(*layout.media)) + " are no pair of the collection's folders";
}

// The plan's rows as a collection's rows, each of its pair; takes out the rows it refuses:
// those of no pair, and those whose Closest Match is no file of their pair's art folder.
std::vector<ResultRow> CollectionRowsOfPlan(Plan& plan, std::span<const CollectionPair> pairs,
                                            std::vector<std::unique_ptr<ListedPair>>& listed,
                                            std::vector<PlanProblem>& refused) {
    std::vector<ResultRow> rows;
    std::vector<std::string_view> refusedRomNames;
    std::vector<std::size_t> keptLines;
    for (std::size_t r = 0; r < plan.RowCount(); ++r) {
        const std::optional<std::size_t> pair = PairNamed(pairs, plan.rowLayouts[r]);
        std::optional<std::string> refusal;
        if (!pair) {
            refusal = NoPairOf(plan.rowLayouts[r]);
        } else {
            if (!listed[*pair]) {
                listed[*pair] = std::make_unique<ListedPair>(pairs[*pair]);
            }
            refusal = RowRefusal(plan.copies[r], listed[*pair]->artNames,
                                 "its art folder '" + MessageText(pairs[*pair].artFolder) + "'");
        }
        if (refusal) {
            refused.push_back({plan.lines[r], std::move(*refusal)});
            refusedRomNames.push_back(plan.romNames[r]);
            continue;
        }
        ResultRow row;
        row.romName = plan.romNames[r];
        row.closestMatch = plan.copies[r].source;
        row.newName = plan.copies[r].newName;
        row.system = pairs[*pair].system->id;
        row.media = MediaTypeName(pairs[*pair].media);
        rows.push_back(std::move(row));
        keptLines.push_back(plan.lines[r]);
    }
    plan.lines = std::move(keptLines);
    plan.romNames.resize(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        plan.romNames[r] = rows[r].romName;
    }
    plan.romNames.insert(plan.romNames.end(), refusedRomNames.begin(), refusedRomNames.end());
    return rows;
}

// --apply with --collection: each row copied from the art folder of the pair its system and
// media type name, laid out for the pair, in one run.
int RunCollectionApply(const CliOptions& options, std::string text, std::ostream& out,
                       std::ostream& err, const Terminals& terminals) {
    const std::optional<CollectionPairing> pairing = PairingOf(options, err);
    if (!pairing) {
        return kExitUsage;
    }
    std::optional<Plan> read = ParsePlan(std::move(text), options, PlanLayouts::PerRow, err);
    if (!read) {
        return kExitFailure;
    }
    Plan& plan = *read;
    const Layout layout =
        options.layout.value_or(plan.layout ? plan.layout->layout : Layout::Plain);
    if (options.verbosity != Verbosity::Quiet) {
        WritePairing(out, *pairing, !options.pairingFile);
    }
    const std::vector<CollectionPair>& pairs = pairing->pairs;
    std::vector<std::unique_ptr<ListedPair>> listed(pairs.size());
    std::vector<PlanProblem> refused = std::move(plan.problems);
    const std::vector<ResultRow> rows = CollectionRowsOfPlan(plan, pairs, listed, refused);
    ReportPlanRows(plan, refused, options, err);
    std::vector<std::string> sourceFiles;
    std::vector<std::string> romFiles;
    std::vector<std::string_view> romFolders;
    bool listedWhole = true;
    for (std::size_t p = 0; p < pairs.size(); ++p) {
        if (!listed[p]) {
            continue;
        }
        const ListedPair& folders = *listed[p];
        ReportListingProblems(folders.art.Problems(), err);
        listedWhole =
            listedWhole && folders.art.Problems().empty() && folders.roms.Problems().empty();
        sourceFiles.insert(sourceFiles.end(), folders.art.Paths().begin(),
                           folders.art.Paths().end());
        // A system's pairs share their ROM folder: it is told and kept once.
        if (std::find(romFolders.begin(), romFolders.end(), pairs[p].romFolder) ==
            romFolders.end()) {
            ReportListingProblems(folders.roms.Problems(), err);
            romFiles.insert(romFiles.end(), folders.roms.Paths().begin(),
                            folders.roms.Paths().end());
            romFolders.push_back(pairs[p].romFolder);
        }
    }
    const JobCopies copies(
        CollectionCopies{.layout = layout,
                         .maxWidth = options.maxWidth,
                         .pairs = pairs,
                         .journalArtFolder = std::string(JournalArtFolder(options, pairs))},
        rows);
    const int status = RunCopies(options,
                                 {.copies = copies,
                                  .sourceFiles = sourceFiles,
                                  .romFiles = romFiles,
                                  .refusedRows = refused.size()},
                                 out, err, terminals.err);
    return status == kExitSuccess && !listedWhole ? kExitFailure : status;
}

} // namespace

int RunApplyMode(const CliOptions& options, std::ostream& out, std::ostream& err,
                 const Terminals& terminals) {
    std::optional<std::string> text = ReadPlanTextOf(*options.applyPlan, err);
    if (!text) {
        return kExitUsage;
    }
    if (options.collection) {
        return RunCollectionApply(options, std::move(*text), out, err, terminals);
    }
    if (!CheckFolderReadable(options.sourceFolder, "source", err) ||
        (options.applyRomFolder && !CheckFolderReadable(*options.applyRomFolder, "ROM", err))) {
        return kExitUsage;
    }
    const ListedFolder sources(options.sourceFolder);
    const std::optional<ListedFolder> roms =
        options.applyRomFolder ? std::optional<ListedFolder>(std::in_place, *options.applyRomFolder)
                               : std::nullopt;
    ReportListingProblems(sources.Problems(), err);
    if (roms) {
        ReportListingProblems(roms->Problems(), err);
    }
    const bool listedWhole = sources.Problems().empty() && (!roms || roms->Problems().empty());

    std::optional<Plan> read = ParsePlan(std::move(*text), options, PlanLayouts::One, err);
    if (!read) {
        return kExitFailure;
    }
    Plan& plan = *read;
    // A layout that cannot be used stops the job before anything is copied.
    std::optional<ChosenLayout> layout;
    if (AsksForLayout(options) || plan.layout || options.system != nullptr || options.media) {
        auto chosen = ChooseLayout(options, options.applyRomFolder.value_or(""),
                                   options.sourceFolder, plan.layout);
        if (const auto* problem = std::get_if<std::string>(&chosen)) {
            err << kProgram << ": " << *problem << '\n';
            return kExitUsage;
        }
        const LayoutChoice& choice = std::get<ChosenLayout>(chosen).choice;
        if (choice.layout != Layout::Plain || choice.maxWidth > 0) {
            layout = std::get<ChosenLayout>(std::move(chosen));
        }
    }
    std::vector<PlanProblem> refused = std::move(plan.problems);
    std::vector<PlanProblem> unusable = TakeOutRefusedRows(plan, SourceNames(sources));
    refused.insert(refused.end(), std::make_move_iterator(unusable.begin()),
                   std::make_move_iterator(unusable.end()));
    ReportPlanRows(plan, refused, options, err);
    // Laid out as the listing was, from each row's New Name: a plan's targets are never read.
    const std::vector<ResultRow> rows = RowsOfPlan(plan);
    const JobCopies copies(
        FolderCopies{.layout = layout ? layout->choice : LayoutChoice{},
                     .sourceFolder = options.sourceFolder,
                     .romFolders = options.applyRomFolder
                                       ? std::vector<std::string>{*options.applyRomFolder}
                                       : std::vector<std::string>{}},
        rows);
    // Without the ROM folder, a target named like one of the plan's ROM files may be that file.
    const CopyInput input{.copies = copies,
                          .sourceFiles = sources.Paths(),
                          .romFiles = roms ? std::span<const std::string>(roms->Paths())
                                           : std::span<const std::string>(),
                          .unlistedRomNames =
                              roms ? std::span<const std::string_view>() : plan.romNames,
                          .refusedRows = refused.size(),
                          .told = layout ? &*layout : nullptr};
    const int status = RunCopies(options, input, out, err, terminals.err);
    return status == kExitSuccess && !listedWhole ? kExitFailure : status;
}

} // namespace tallowick::cli
