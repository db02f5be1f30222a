// SPDX-License-Identifier: MIT
#include "cli/apply_mode.h"

#include "cli/copy_mode.h"
#include "copy/plain_name.h"
#include "listing/file_listing.h"
#include "matching/name_parts.h"
#include "output/text_encoders.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <unordered_set>

namespace tallowick::cli {

namespace {

// The whole file, or nothing with `error` set.
std::optional<std::string> ReadWholeFile(const std::string& path, int& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = errno;
        return std::nullopt;
    }
    return std::string{std::istreambuf_iterator<char>(in), {}};
}

// The names of the files directly inside the folder, as the listing found them.
class SourceFiles {
public:
    explicit SourceFiles(const std::string& folder) {
        RelistFolder(m_listing, folder, EntryDetail::NamesAndTypes);
        for (const FileEntry& entry : m_listing.m_entries) {
            m_names.insert(std::string(FileNameOf(entry.path)));
        }
        m_paths = PathsOf(m_listing);
    }
    bool Holds(const std::string& name) const { return m_names.contains(name); }
    const std::vector<std::string>& Paths() const { return m_paths; }
    const std::vector<ListingProblem>& Problems() const { return m_listing.m_problems; }

private:
    CFileListing m_listing;
    std::unordered_set<std::string> m_names;
    std::vector<std::string> m_paths;
};

// Why the row cannot be copied, or nothing.
std::optional<std::string> RowRefusal(const ResultRow& row, const SourceFiles& sources) {
    if (row.closestMatch.empty()) {
        return std::nullopt; // no match: passed over like any such row
    }
    if (const auto problem = PlainFileNameError(row.closestMatch)) {
        return "the closest match '" + TerminalText(row.closestMatch) +
               "' cannot be used: " + *problem;
    }
    if (!sources.Holds(row.closestMatch)) {
        return "the closest match '" + TerminalText(row.closestMatch) +
               "' is no file of the source folder";
    }
    if (const auto problem = PlainFileNameError(row.newName)) {
        return "the new name '" + TerminalText(row.newName) + "' cannot be used: " + *problem;
    }
    return std::nullopt;
}

} // namespace

int RunApplyMode(const CliOptions& options, std::ostream& out, std::ostream& err,
                 const Terminals& terminals) {
    const std::string& planPath = *options.applyPlan;
    int readError = 0;
    const auto text = ReadWholeFile(planPath, readError);
    if (!text) {
        err << kProgram << ": cannot read the plan '" << TerminalText(planPath)
            << "': " << std::generic_category().message(readError) << '\n';
        return kExitUsage;
    }
    if (const auto error = FolderAccessError(options.sourceFolder)) {
        err << kProgram << ": cannot read the source folder '" << TerminalText(options.sourceFolder)
            << "': " << *error << '\n';
        return kExitUsage;
    }
    const SourceFiles sources(options.sourceFolder);
    for (const ListingProblem& problem : sources.Problems()) {
        err << kProgram << ": '" << TerminalText(problem.path) << "': " << problem.Reason() << '\n';
    }

    const Plan plan = ReadPlan(*text, options.planFormat.value_or(DetectPlanFormat(*text)));
    std::vector<PlanProblem> refused = plan.problems;
    std::vector<ResultRow> rows;
    for (const PlanRow& planRow : plan.rows) {
        if (auto refusal = RowRefusal(planRow.row, sources)) {
            refused.push_back({planRow.line, std::move(*refusal)});
        } else {
            rows.push_back(planRow.row);
        }
    }
    std::sort(refused.begin(), refused.end(),
              [](const PlanProblem& a, const PlanProblem& b) { return a.line < b.line; });
    for (const PlanProblem& problem : refused) {
        err << kProgram << ": " << TerminalText(planPath) << ':' << problem.line << ": "
            << (options.dryRun ? "would refuse: " : "refused: ") << problem.reason << '\n';
    }
    const int status =
        RunCopyMode(options, {rows, sources.Paths(), {}, refused.size()}, out, err, terminals.err);
    return status == kExitSuccess && !sources.Problems().empty() ? kExitFailure : status;
}

} // namespace tallowick::cli
