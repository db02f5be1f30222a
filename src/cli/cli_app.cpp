// SPDX-License-Identifier: MIT
// Picks the mode and runs it. Whatever fails deep inside ends here as a message; see cli_app.h.
#include "cli/cli_app.h"

#include "cli/apply_mode.h"
#include "cli/cli_options.h"
#include "cli/collection_mode.h"
#include "cli/folder_mode.h"
#include "cli/layout_choice.h"
#include "cli/undo_mode.h"
#include "output/text_encoders.h"

#include <exception>
#include <new>
#include <variant>

namespace tallowick::cli {

// Parses first, so a usage error returns kExitUsage (2) having written only to `err`; help,
// version and the layout list return before the try block, their status coming from FinishOutput
// alone.
int RunCli(std::span<const std::string> arguments, std::ostream& out, std::ostream& err,
           const Terminals& terminals, RunLeftovers* leftovers) {
    const auto parsed = ParseCommandLine(arguments);
    if (const auto* usage = std::get_if<UsageError>(&parsed)) {
        err << kProgram << ": " << MessageText(usage->message) << "\nTry '" << kProgram
            << " --help' for more information.\n";
        return kExitUsage;
    }
    const auto& options = std::get<CliOptions>(parsed);
    // Checked in this order, so a command line with both --help and --version prints only the
    // help.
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
            // A failing mode still has its output flushed, and its own status outranks the
            // output's: mode 2 with a good flush gives 2, while mode 0 with an unwritable `out`
            // gives 1.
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
        // Folder mode is the fallback when no other mode is asked for, and its status is returned
        // as it stands, with no FinishOutput here.
        return RunFolderMode(options, out, err, terminals, leftovers);
    } catch (const std::bad_alloc&) {
        err << kProgram << ": stopped: not enough memory\n";
    } catch (const std::exception& error) {
        err << kProgram << ": stopped: " << MessageText(error.what()) << '\n';
    }
    // Reached only after one of the handlers above has written its message.
    return kExitFailure;
}

} // namespace tallowick::cli
