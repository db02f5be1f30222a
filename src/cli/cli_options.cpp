// SPDX-License-Identifier: MIT
// The command line read through getopt_long from the table of options (option_table.h), and
// the checks of the options taken together; see cli_options.h.
#include "cli/cli_options.h"

#include "cli/cli_common.h"
#include "cli/option_table.h"
#include "rows/result_row.h"

#include <algorithm>
#include <array>
#include <getopt.h>
#include <set>
#include <vector>

namespace tallowick::cli {

namespace {

// getopt_long's code for an argument that is no option (a folder), and the first code of the
// options that have no short name: the table's index is added to it.
constexpr int kFolder = 1;
constexpr int kLongOnly = 256;

// The table as getopt_long reads it. Options are taken in the order given, folders among them
// ("-" first in the short options), and a missing value is told from an unknown option (":").
struct GetoptTables {
    std::string shortOptions = "-:";
    std::vector<::option> longOptions;
};

GetoptTables MakeGetoptTables() {
    GetoptTables tables;
    const std::span<const OptionSpec> options = OptionTable();
    for (std::size_t i = 0; i < options.size(); ++i) {
        const OptionSpec& entry = options[i];
        const bool takesValue = !entry.valueName.empty();
        int code = kLongOnly + static_cast<int>(i);
        if (!entry.shortName.empty()) {
            code = entry.shortName[1];
            tables.shortOptions += entry.shortName[1];
            tables.shortOptions += takesValue ? ":" : "";
        }
        // The names are string literals: the name after "--" ends with a null byte.
        tables.longOptions.push_back(
            {entry.name.data() + 2, takesValue ? required_argument : no_argument, nullptr, code});
    }
    tables.longOptions.push_back({nullptr, 0, nullptr, 0});
    return tables;
}

const OptionSpec& OptionOfCode(int code) {
    if (code >= kLongOnly) {
        return OptionTable()[static_cast<std::size_t>(code - kLongOnly)];
    }
    return *std::ranges::find_if(OptionTable(), [code](const OptionSpec& option) {
        return !option.shortName.empty() && option.shortName[1] == code;
    });
}

// The long options whose names begin with what `argument` names ("--co" or "--co=x").
std::vector<std::string_view> LongOptionsStartingWith(std::string_view argument) {
    const std::string_view name = argument.substr(0, argument.find('='));
    std::vector<std::string_view> names;
    for (const OptionSpec& option : OptionTable()) {
        if (option.name.starts_with(name)) {
            names.push_back(option.name);
        }
    }
    return names;
}

// What getopt_long found wrong with `argument`: `code` is '?' (an unknown or ambiguous option,
// or a value given to a flag) or ':' (a value missing).
UsageError Misuse(int code, std::string_view argument) {
    const bool longOption = argument.starts_with("--");
    if (code == ':') {
        const OptionSpec& option = OptionOfCode(optopt);
        return UsageError{std::string(option.name) +
                          " needs a value: " + std::string(option.valueName)};
    }
    if (optopt >= kLongOnly || (optopt != 0 && longOption)) {
        return UsageError{std::string(OptionOfCode(optopt).name) + " takes no value"};
    }
    if (optopt != 0) {
        return UsageError{"unknown option '-" + std::string(1, static_cast<char>(optopt)) + "'"};
    }
    if (const auto names = LongOptionsStartingWith(argument); names.size() > 1) {
        std::string message = "ambiguous option '" + std::string(argument) + "': it may be";
        for (const std::string_view name : names) {
            message += ' ' + std::string(name);
        }
        return UsageError{message};
    }
    return UsageError{"unknown option '" + std::string(argument) + "'"};
}

std::optional<UsageError> CheckCopyOptions(const CliOptions& options, bool formatGiven) {
    if (options.copyFolder) {
        if (formatGiven) {
            return UsageError{
                "--format sets the listing of proposals, which --copy does not print"};
        }
        if (options.match.candidates > 0) {
            return UsageError{"--candidates adds to the listing of proposals, which --copy does "
                              "not print"};
        }
        return std::nullopt;
    }
    if (options.dryRun) {
        return UsageError{"--dry-run needs --copy DEST_DIR"};
    }
    if (options.skipExisting) {
        return UsageError{"--skip-existing needs --copy DEST_DIR"};
    }
    if (options.replaceGamelistMedia) {
        return UsageError{"--replace-gamelist-media needs --copy DEST_DIR"};
    }
    return std::nullopt;
}

// A collection's folders: its ROM root and its art roots, or none where a pairing file names
// them.
std::optional<UsageError> TakeCollectionFolders(CliOptions& options,
                                                const std::vector<std::string>& folders) {
    if (options.pairingFile) {
        if (options.writePairing) {
            return UsageError{"--write-pairing writes the pairing that --pairing would replace: "
                              "give one of them"};
        }
        if (!folders.empty()) {
            return UsageError{"--pairing names the folders of the collection: give no folder "
                              "besides, got " +
                              std::to_string(folders.size())};
        }
        return std::nullopt;
    }
    if (folders.size() < 2) {
        return UsageError{"--collection expects ROM_ROOT and one ART_ROOT or more, got " +
                          std::to_string(folders.size()) + " folder" +
                          (folders.size() == 1 ? "" : "s")};
    }
    options.romRoot = folders[0];
    options.artRoots.assign(folders.begin() + 1, folders.end());
    return std::nullopt;
}

// What only a collection's job has: the options given without --collection.
std::optional<UsageError> CheckCollectionOnly(const CliOptions& options) {
    if (options.pairingFile || options.writePairing || options.coverage || options.missingFile) {
        return UsageError{"--pairing, --write-pairing, --coverage and --missing need --collection "
                          "ROM_ROOT ART_ROOT..."};
    }
    return std::nullopt;
}

// A collection's pairs tell each row's system and media type.
std::optional<UsageError> CheckCollectionLayout(const CliOptions& options) {
    if (options.system != nullptr || options.media) {
        return UsageError{"--system and --media are told by each pair of a collection's folders: "
                          "correct them in a pairing file (--write-pairing, --pairing)"};
    }
    return std::nullopt;
}

std::variant<CliOptions, UsageError> CheckCollectionOptions(CliOptions options,
                                                            const std::vector<std::string>& folders,
                                                            bool formatGiven) {
    if (auto error = TakeCollectionFolders(options, folders)) {
        return *error;
    }
    if (options.writePairing && (options.copyFolder || options.coverage || options.missingFile)) {
        return UsageError{"--write-pairing only writes the pairing: nothing is looked up or "
                          "copied"};
    }
    if (options.coverage && (options.copyFolder || formatGiven || options.match.candidates > 0)) {
        return UsageError{"--coverage prints the coverage instead of the rows: --copy, --format "
                          "and --candidates do not apply"};
    }
    if (options.match.ignoreBrackets && options.match.mode == MatchMode::Title) {
        return UsageError{"--ignore-brackets sets how --match name scores names; --match title "
                          "always compares titles without their tags"};
    }
    if (auto error = CheckCollectionLayout(options)) {
        return *error;
    }
    if (auto error = CheckCopyOptions(options, formatGiven)) {
        return *error;
    }
    return options;
}

// A plan names the files it copies: only the source folder is given (a collection's folders
// with --collection), the copy is asked for, and nothing that shapes a lookup applies.
std::variant<CliOptions, UsageError>
CheckApplyOptions(CliOptions options, const std::vector<std::string>& folders, bool formatGiven) {
    if (options.collection) {
        if (options.writePairing || options.coverage || options.missingFile) {
            return UsageError{"--apply copies the rows of its plan: --write-pairing, --coverage "
                              "and --missing do not apply"};
        }
        if (auto error = TakeCollectionFolders(options, folders)) {
            return *error;
        }
        if (auto error = CheckCollectionLayout(options)) {
            return *error;
        }
        if (options.applyRomFolder) {
            return UsageError{"--rom-dir is told by each pair of a collection's folders"};
        }
    } else if (auto error = CheckCollectionOnly(options)) {
        return *error;
    } else if (folders.size() != 1) {
        return UsageError{"--apply expects one folder, SOURCE_DIR, got " +
                          std::to_string(folders.size())};
    }
    if (!options.copyFolder) {
        return UsageError{"--apply needs --copy DEST_DIR"};
    }
    if (formatGiven || options.match != MatchOptions{}) {
        return UsageError{"--apply copies the rows of its plan: --format, --candidates, "
                          "--ignore-brackets, --min-score and --match do not apply"};
    }
    if (!options.collection) {
        options.sourceFolder = folders[0];
    }
    return options;
}

// --undo and --runs look at past runs only: nothing else applies.
std::variant<CliOptions, UsageError>
CheckRunOptions(CliOptions options, const std::vector<std::string>& folders, std::size_t given) {
    const std::string_view name = options.undo ? "--undo" : "--runs";
    if (given > 1) {
        return UsageError{std::string(name) + " takes no other option"};
    }
    if (options.undo && folders.size() <= 1) {
        if (!folders.empty()) {
            options.undoRun = folders[0];
        }
        return options;
    }
    if (options.listRuns && folders.empty()) {
        return options;
    }
    return UsageError{options.undo
                          ? "--undo takes one run at most, got " + std::to_string(folders.size())
                          : "--runs takes no folder"};
}

// --system and --media place copies in a layout's folders, which the plain layout has none of;
// a listing shows the copies only as a layout other than plain places them.
std::optional<UsageError> CheckLayoutOptions(const CliOptions& options) {
    if (options.layout.value_or(Layout::Plain) != Layout::Plain) {
        return std::nullopt;
    }
    if (options.system != nullptr || options.media) {
        return UsageError{"--system and --media say where a layout puts the copies: choose one "
                          "with --layout (see --layouts)"};
    }
    if (options.maxWidth > 0 && !options.copyFolder) {
        return UsageError{"--max-width changes the copies, which a plain listing does not show: "
                          "add --copy DEST_DIR, or a --layout to list the targets"};
    }
    return std::nullopt;
}

} // namespace

std::variant<CliOptions, UsageError> ParseCommandLine(std::span<const std::string> arguments) {
    // getopt_long wants a writable argv that starts with the program's name.
    std::vector<std::string> argvText{std::string(kProgram)};
    argvText.insert(argvText.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : argvText) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const int argc = static_cast<int>(argvText.size());
    const GetoptTables tables = MakeGetoptTables();

    CliOptions options;
    std::vector<std::string> folders;
    std::set<std::string_view> given;
    optind = 0; // starts getopt_long afresh, as each call reads another command line
    opterr = 0; // its messages are ours
    int code = 0;
    while ((code = getopt_long(argc, argv.data(), tables.shortOptions.c_str(),
                               tables.longOptions.data(), nullptr)) != -1) {
        if (code == kFolder) {
            folders.emplace_back(optarg);
            continue;
        }
        if (code == '?' || code == ':') {
            return Misuse(code, argv[optind - 1]);
        }
        const OptionSpec& option = OptionOfCode(code);
        given.insert(option.name);
        if (auto error = option.set(options, optarg != nullptr ? optarg : "")) {
            return *error;
        }
    }
    folders.insert(folders.end(), argv.begin() + optind, argv.end() - 1); // those after "--"
    if (options.showHelp || options.showVersion) {
        return options;
    }
    if (options.listLayouts) {
        if (given.size() > 1) {
            return UsageError{"--layouts takes no other option"};
        }
        if (!folders.empty()) {
            return UsageError{"--layouts takes no folder"};
        }
        return options;
    }
    if (options.undo || options.listRuns) {
        return CheckRunOptions(std::move(options), folders, given.size());
    }
    const bool formatGiven = given.contains("--format");
    if (options.applyPlan) {
        return CheckApplyOptions(std::move(options), folders, formatGiven);
    }
    if (options.planFormat) {
        return UsageError{"--plan-format needs --apply PLAN"};
    }
    if (options.applyRomFolder) {
        return UsageError{"--rom-dir needs --apply PLAN"};
    }
    if (options.collection) {
        return CheckCollectionOptions(std::move(options), folders, formatGiven);
    }
    if (auto error = CheckCollectionOnly(options)) {
        return *error;
    }
    if (folders.size() != 2) {
        return UsageError{"expected two folders, SOURCE_DIR and ROM_DIR, got " +
                          std::to_string(folders.size())};
    }
    options.sourceFolder = folders[0];
    options.romFolder = folders[1];
    if (options.match.ignoreBrackets && options.match.mode == MatchMode::Title) {
        return UsageError{"--ignore-brackets sets how --match name scores names; --match title "
                          "always compares titles without their tags"};
    }
    if (auto error = CheckCopyOptions(options, formatGiven)) {
        return *error;
    }
    if (auto error = CheckLayoutOptions(options)) {
        return *error;
    }
    return options;
}

std::vector<std::string_view> OptionNames() {
    std::vector<std::string_view> names;
    for (const OptionSpec& option : OptionTable()) {
        names.push_back(option.name);
        if (!option.shortName.empty()) {
            names.push_back(option.shortName);
        }
    }
    return names;
}

std::string VersionText() {
    return std::string(kProgram) + ' ' + TALLOWICK_VERSION + '\n';
}

} // namespace tallowick::cli
