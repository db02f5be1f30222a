// SPDX-License-Identifier: MIT
// The messages about folders and output that every mode gives the same way; see cli_common.h.
#include "cli/cli_common.h"

#include "output/text_encoders.h"

namespace tallowick::cli {

std::string QuotedMessage(std::string_view path) {
    return "'" + MessageText(path) + "'";
}

// Only a count of exactly 1 takes the singular: 0 gives "0 copies".
std::string Plural(std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + ' ' + std::string(count == 1 ? one : many);
}

bool CheckFolderReadable(const std::string& folder, std::string_view role, std::ostream& err) {
    // An empty optional means the folder is readable; a reason prints one line and returns false.
    if (const auto error = FolderAccessError(folder)) {
        err << kProgram << ": cannot read the " << role << " folder '" << MessageText(folder)
            << "': " << *error << '\n';
        return false;
    }
    return true;
}

void ReportListingProblems(std::span<const ListingProblem> problems, std::ostream& err) {
    for (const ListingProblem& problem : problems) {
        // One line per problem, each path passed through MessageText before it is shown.
        err << kProgram << ": '" << MessageText(problem.path) << "': " << problem.Reason() << '\n';
    }
}

int FinishOutput(std::ostream& out, std::ostream& err) {
    // The flush comes first so that buffered bytes that cannot be written set the stream's error
    // state before it is tested.
    out.flush();
    if (!out) {
        err << kProgram << ": cannot write the output\n";
        return kExitFailure;
    }
    return kExitSuccess;
}

} // namespace tallowick::cli
