// SPDX-License-Identifier: MIT
// Reading the plan whole, listing the source folder and taking out the rows it cannot serve;
// see apply_mode.h.
#include "cli/apply_mode.h"

#include "cli/copy_mode.h"
#include "cli/layout_choice.h"
#include "files/file_text.h"
#include "listing/file_listing.h"
#include "output/text_encoders.h"
#include "plan/plan_reader.h"
#include "rows/name_parts.h"

#include <algorithm>
#include <iterator>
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
std::optional<std::string> RowRefusal(const CopyRow& row, const SourceNames& sources) {
    if (!row.source.empty() && !sources.Holds(row.source)) {
        return "the closest match '" + MessageText(row.source) +
               "' is no file of the source folder";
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

} // namespace

int RunApplyMode(const CliOptions& options, std::ostream& out, std::ostream& err,
                 const Terminals& terminals) {
    const std::string& planPath = *options.applyPlan;
    const std::string planName =
        planPath == kStandardInput ? "(standard input)" : MessageText(planPath);
    auto read = ReadPlanText(planPath);
    if (const auto* unread = std::get_if<UnreadText>(&read)) {
        err << kProgram << ": "
            << (planPath == kStandardInput ? "the plan on standard input" : "'" + planName + "'")
            << ' ' << UnreadTextReason(*unread, "a plan");
        if (unread->why == UnreadText::Why::NotRegularFile) {
            err << "; a plan that comes through a pipe is read from standard input, given as -";
        }
        err << '\n';
        return kExitUsage;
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

    std::string& text = std::get<std::string>(read);
    const RowFormat format = options.planFormat.value_or(DetectRowFormat(text, planPath));
    Plan plan = ReadPlan(std::move(text), format);
    if (plan.refusedWhole) {
        const PlanProblem& broken = plan.problems.front();
        err << kProgram << ": " << planName << ':' << broken.line
            << ": the plan cannot be read to its end: " << broken.reason
            << "; no row of it is copied\n";
        return kExitFailure;
    }
    if (plan.RowCount() == 0 && plan.problems.empty()) {
        err << kProgram << ": " << planName << ": the plan holds no rows\n";
        return kExitFailure;
    }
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
    std::sort(refused.begin(), refused.end(),
              [](const PlanProblem& a, const PlanProblem& b) { return a.line < b.line; });
    // Only of rows that are copied: a refused row is said once, as refused.
    const std::unordered_set<std::size_t> copiedLines(plan.lines.begin(), plan.lines.end());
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
    // Laid out as the listing was, from each row's New Name: a plan's targets are never read.
    std::optional<LaidOutRows> laidOut;
    if (layout) {
        laidOut.emplace(layout->choice, plan.copies);
    }
    // Without the ROM folder, a target named like one of the plan's ROM files may be that file.
    const CopyInput input{.rows = laidOut ? laidOut->Rows() : std::span<const CopyRow>(plan.copies),
                          .romNames = plan.romNames,
                          .sourceFiles = sources.Paths(),
                          .romFiles = roms ? std::span<const std::string>(roms->Paths())
                                           : std::span<const std::string>(),
                          .protectRomNames = !roms,
                          .refusedRows = refused.size(),
                          .layout = layout ? &*layout : nullptr};
    const int status = RunCopyMode(options, input, out, err, terminals.err);
    return status == kExitSuccess && !listedWhole ? kExitFailure : status;
}

} // namespace tallowick::cli
