// SPDX-License-Identifier: MIT
#include "cli/cli_options.h"

#include "cli/cli_app.h"
#include "rows/result_row.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <set>
#include <vector>

namespace tallowick::cli {

namespace {

// The whole of `text` as a number, or nothing.
template <typename Number> std::optional<Number> ParseNumber(std::string_view text) {
    Number number{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return number;
}

// One option: its names, the value it takes (none for a flag), its text in --help and what it
// sets. The parser and --help both read this table.
struct OptionSpec {
    std::string_view name;      ///< "--format"
    std::string_view shortName; ///< "-h", or empty
    std::string_view valueName; ///< "FORMAT"; empty for a flag
    std::string_view help;      ///< lines of --help; continuation lines are indented for it
    /// Sets the option; for a flag the value is empty. A usage error when the value is no use.
    std::optional<UsageError> (*set)(CliOptions& options, std::string_view value);
};

const std::array<OptionSpec, 15> kOptions = {{
    {"--ignore-brackets", "", "",
     "compare names without their tags: everything from the\n"
     "first \"(\" or \"[\" on is left out",
     [](CliOptions& o, std::string_view) -> std::optional<UsageError> {
         o.ignoreBrackets = true;
         return std::nullopt;
     }},
    {"--format", "", "FORMAT",
     "table (default): aligned columns for reading\n"
     "tsv:  one line per row, tab-separated, no header; names\n"
     "      byte for byte, with tab, line feed, carriage return\n"
     "      and backslash written \\t \\n \\r \\\\ (the byte-exact\n"
     "      format: every name reads back as it is)\n"
     "csv:  RFC 4180 with a header line\n"
     "json: an array of objects (romName, closestMatch, newName,\n"
     "      score); bytes that are not UTF-8 become U+FFFD",
     [](CliOptions& o, std::string_view value) -> std::optional<UsageError> {
         const auto format = ParseRowFormat(value);
         if (!format) {
             return UsageError{"unknown format '" + std::string(value) +
                               "': use table, tsv, csv or json"};
         }
         o.format = *format;
         return std::nullopt;
     }},
    {"--candidates", "", "N",
     "list the N best candidates of each ROM file (0 to 10),\n"
     "ranked: identical base names first, then by score; in\n"
     "tsv two more fields each (name, score), in csv the columns\n"
     "\"Candidate 1\", \"Score 1\", ..., in json \"candidates\", in the\n"
     "table an indented line each under its row",
     [](CliOptions& o, std::string_view value) -> std::optional<UsageError> {
         const auto count = ParseNumber<std::size_t>(value);
         if (!count || *count > kMaxCandidates) {
             return UsageError{"--candidates needs a whole number from 0 to " +
                               std::to_string(kMaxCandidates)};
         }
         o.candidates = *count;
         return std::nullopt;
     }},
    {"--min-score", "", "S",
     "leave ROM files whose match scores below S (1.25 to 2;\n"
     "1.25 by default) without a match, in every format and for\n"
     "--copy; their candidates are still listed",
     [](CliOptions& o, std::string_view value) -> std::optional<UsageError> {
         const auto score = ParseNumber<double>(value);
         if (!score || !(*score >= kAcceptScore && *score <= kExactMatchScore)) {
             return UsageError{"--min-score needs a number from 1.25 to 2"};
         }
         o.minScore = *score;
         return std::nullopt;
     }},
    {"--copy", "", "DEST_DIR", "copy the matched files into DEST_DIR (which must exist)",
     [](CliOptions& o, std::string_view value) -> std::optional<UsageError> {
         if (value.empty()) {
             return UsageError{"--copy needs a destination folder"};
         }
         o.copyFolder = std::string(value);
         return std::nullopt;
     }},
    {"--apply", "", "PLAN",
     "copy the rows of PLAN instead of looking names up: a listing\n"
     "this program wrote (tsv, csv or json), edited as you like\n"
     "(rows removed, New Names or Closest Matches changed, columns\n"
     "added); each row's Closest Match must be a file of\n"
     "SOURCE_DIR. A row that cannot be read or used is refused\n"
     "with its line number; the others are copied. Use tsv to\n"
     "keep every byte of every name. No file of SOURCE_DIR is\n"
     "replaced; without --rom-dir, neither is a file of DEST_DIR\n"
     "named like one of the plan's ROM Names (it may be that ROM)",
     [](CliOptions& o, std::string_view value) -> std::optional<UsageError> {
         if (value.empty()) {
             return UsageError{"--apply needs a plan file"};
         }
         o.applyPlan = std::string(value);
         return std::nullopt;
     }},
    {"--rom-dir", "", "DIR",
     "with --apply: the ROM folder the plan was made from; its\n"
     "files are never replaced, as with a lookup, and a file of\n"
     "DEST_DIR named like a ROM Name is replaced like any other",
     [](CliOptions& o, std::string_view value) -> std::optional<UsageError> {
         if (value.empty()) {
             return UsageError{"--rom-dir needs a folder"};
         }
         o.applyRomFolder = std::string(value);
         return std::nullopt;
     }},
    {"--plan-format", "", "F", "read PLAN as tsv, csv or json (else told by its content)",
     [](CliOptions& o, std::string_view value) -> std::optional<UsageError> {
         o.planFormat = ParsePlanFormat(value);
         if (!o.planFormat) {
             return UsageError{"--plan-format needs tsv, csv or json"};
         }
         return std::nullopt;
     }},
    {"--dry-run", "", "",
     "with --copy: check every copy and print each as\n"
     "\"source → target\", but write nothing",
     [](CliOptions& o, std::string_view) -> std::optional<UsageError> {
         o.dryRun = true;
         return std::nullopt;
     }},
    {"--skip-existing", "", "",
     "with --copy: keep files that already exist in DEST_DIR\n"
     "(by default they are replaced)",
     [](CliOptions& o, std::string_view) -> std::optional<UsageError> {
         o.skipExisting = true;
         return std::nullopt;
     }},
    {"--undo", "", "",
     "undo the last copy run (--undo RUN: the run RUN, as --runs\n"
     "lists it): remove its copies that are still as it made\n"
     "them and put back the files they replaced from the trash;\n"
     "a file changed since the run is left as it is and reported",
     [](CliOptions& o, std::string_view) -> std::optional<UsageError> {
         o.undo = true;
         return std::nullopt;
     }},
    {"--runs", "", "",
     "list the recent copy runs: date, destination, copies,\n"
     "replaced files, undone or pruned",
     [](CliOptions& o, std::string_view) -> std::optional<UsageError> {
         o.listRuns = true;
         return std::nullopt;
     }},
    {"--version", "", "", "show the program's version",
     [](CliOptions& o, std::string_view) -> std::optional<UsageError> {
         o.showVersion = true;
         return std::nullopt;
     }},
    {"--help", "-h", "", "show this text",
     [](CliOptions& o, std::string_view) -> std::optional<UsageError> {
         o.showHelp = true;
         return std::nullopt;
     }},
    {"--", "", "", "", nullptr}, // ends the options: every argument after it is a folder
}};

// The option that `argument` names ("--name", "--name=VALUE" or its short name), or nothing.
const OptionSpec* FindOption(std::string_view argument) {
    const std::string_view name = argument.substr(0, argument.find('='));
    for (const OptionSpec& option : kOptions) {
        if (name == option.name || (!option.shortName.empty() && argument == option.shortName)) {
            return &option;
        }
    }
    return nullptr;
}

// The lines of --help's list of options, from the table.
std::string OptionsHelp() {
    constexpr std::size_t kHelpColumn = 21;
    std::string text;
    for (const OptionSpec& option : kOptions) {
        if (option.help.empty()) {
            continue;
        }
        std::string names = "  ";
        if (!option.shortName.empty()) {
            names += std::string(option.shortName) + ", ";
        }
        names += std::string(option.name);
        if (!option.valueName.empty()) {
            names += ' ' + std::string(option.valueName);
        }
        names.resize(std::max(kHelpColumn, names.size() + 2), ' ');
        std::string_view help = option.help;
        text += names;
        for (bool first = true; !help.empty(); first = false) {
            const std::size_t end = std::min(help.find('\n'), help.size());
            if (!first) {
                text += std::string(kHelpColumn, ' ');
            }
            text += std::string(help.substr(0, end)) + '\n';
            help.remove_prefix(std::min(end + 1, help.size()));
        }
    }
    return text;
}

std::optional<UsageError> CheckCopyOptions(const CliOptions& options, bool formatGiven) {
    if (options.copyFolder) {
        if (formatGiven) {
            return UsageError{
                "--format sets the listing of proposals, which --copy does not print"};
        }
        if (options.candidates > 0) {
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
    return std::nullopt;
}

// A plan names the files it copies: only the source folder is given, the copy is asked for, and
// nothing that shapes a lookup applies.
std::variant<CliOptions, UsageError>
CheckApplyOptions(CliOptions options, const std::vector<std::string>& folders, bool formatGiven) {
    if (folders.size() != 1) {
        return UsageError{"--apply expects one folder, SOURCE_DIR, got " +
                          std::to_string(folders.size())};
    }
    if (!options.copyFolder) {
        return UsageError{"--apply needs --copy DEST_DIR"};
    }
    if (formatGiven || options.candidates > 0 || options.ignoreBrackets ||
        options.minScore != kAcceptScore) {
        return UsageError{"--apply copies the rows of its plan: --format, --candidates, "
                          "--ignore-brackets and --min-score do not apply"};
    }
    options.sourceFolder = folders[0];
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

} // namespace

std::variant<CliOptions, UsageError> ParseCommandLine(std::span<const std::string> arguments) {
    CliOptions options;
    std::vector<std::string> folders;
    std::set<std::string_view> given;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            folders.push_back(argument);
            continue;
        }
        const OptionSpec* option = FindOption(argument);
        if (option == nullptr) {
            return UsageError{"unknown option '" + argument + "'"};
        }
        if (option->set == nullptr) {
            optionsEnded = true;
            continue;
        }
        if (!given.insert(option->name).second) {
            return UsageError{std::string(option->name) + " is given more than once"};
        }
        const std::size_t equals = argument.find('=');
        std::string_view value;
        if (option->valueName.empty()) {
            if (equals != std::string::npos) {
                return UsageError{std::string(option->name) + " takes no value"};
            }
        } else if (equals != std::string::npos) {
            value = std::string_view(argument).substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            value = arguments[++i];
        } else {
            return UsageError{std::string(option->name) +
                              " needs a value: " + std::string(option->valueName)};
        }
        if (auto error = option->set(options, value)) {
            return *error;
        }
    }
    if (options.showHelp || options.showVersion) {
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
    if (folders.size() != 2) {
        return UsageError{"expected two folders, SOURCE_DIR and ROM_DIR, got " +
                          std::to_string(folders.size())};
    }
    options.sourceFolder = folders[0];
    options.romFolder = folders[1];
    if (auto error = CheckCopyOptions(options, formatGiven)) {
        return *error;
    }
    return options;
}

std::string HelpText() {
    return std::string(R"(Usage: tallowick-cli [OPTIONS] SOURCE_DIR ROM_DIR
       tallowick-cli [--ignore-brackets] [--min-score S] [--dry-run]
                     [--skip-existing] SOURCE_DIR ROM_DIR --copy DEST_DIR
       tallowick-cli --apply PLAN [--plan-format F] [--rom-dir DIR] [--dry-run]
                     [--skip-existing] SOURCE_DIR --copy DEST_DIR
       tallowick-cli --undo [RUN]
       tallowick-cli --runs

Proposes new names for the files of SOURCE_DIR (screenshots, box art, videos)
after the files of ROM_DIR. For every file directly inside ROM_DIR it finds the
file of SOURCE_DIR whose name is most similar and proposes the ROM's base name
with that file's extension. Without --copy nothing is written; the proposals
are printed, one row per ROM file, in the order of ROM_DIR sorted by name.

With --copy, every matched file of SOURCE_DIR is copied into DEST_DIR under its
new name, in that order; files of SOURCE_DIR and ROM_DIR are only read. Each
copy replaces an existing file of that name whole, or leaves it as it was when
the copy fails; the file it replaces goes to the trash (see Undo below). A copy
cut short by a kill, SIGKILL included, leaves nothing
behind: a hidden .tallowick-*.tmp file it has for a moment is removed by a
helper process; only a power cut may leave one. A copy is refused when its
target is one of the files of SOURCE_DIR or ROM_DIR (so DEST_DIR may be either
folder), when the new name is not a plain file name, and a copy fails when its
source changes while it is copied. Failed copies are reported on stderr as they
happen and the others go on, unless DEST_DIR takes no more files (full,
read-only, removed, or a file over the size limit) or no more files can be
opened: then the copy stops there. Two ROM files that give the same new name
are reported too (the later copy replaces the earlier). At the end a summary
goes to stdout: copied, replaced (existing), skipped, failed, not done (given
up by a second Ctrl-C), not tried. Progress is shown on stderr when it is a
terminal.

Columns: ROM Name, Closest Match, New Name, Score. The score is the similarity
of the two base names (0 to 2; 2 for an identical base name); a match needs at
least 1.25 (or --min-score). A ROM file without a match has empty Closest
Match, New Name and Score. Wrong matches mostly score low: below 1.5 to 1.7,
look at the match, or raise --min-score.

Options:
)") + OptionsHelp() +
           R"(
Names are shown at a terminal with control characters written as \xNN (and
\t \n \r \\), so that no file name can send the terminal escape sequences;
redirected to a file, tsv and csv keep every byte. Files that cannot be read
(a folder that may be listed but not searched) are reported on stderr.

Undo: every --copy and --apply run keeps a journal in
$XDG_STATE_HOME/tallowick/runs (else ~/.local/state/tallowick/runs), written
before any copy gets its name, so that it names every copy even after a crash.
A file that a copy replaces is never destroyed: it goes to the trash of its
file system ($XDG_DATA_HOME/Trash, else ~/.local/share/Trash, on the home
folder's file system; else .Trash-UID at the top of the file system), where a
file manager can restore it too; where no trash can be made it stays in the
hidden folder DEST_DIR/.tallowick-replaced/RUN, and the summary says so.
--undo removes the copies a run made and puts the replaced files back; it can
be cut short and run again. The last 50 runs can be undone; older journals are
pruned.

Ctrl-C (or SIGTERM, SIGHUP, SIGQUIT) during --copy stops after the file in
hand and prints the summary so far; a second one gives up the files in hand at
once, counted as not done.

Exit status: 0 on success; 1 when the output cannot be written, some copies
failed (or, with --dry-run, would fail), some files of the folders could not
be read, an error stopped the run, or --undo left something as it was; 2 for a usage error or a folder that
cannot be read or written; 128 + the signal's number when --copy was stopped
by a signal (130 for Ctrl-C).
)";
}

std::string VersionText() {
    return std::string(kProgram) + ' ' + TALLOWICK_VERSION + '\n';
}

} // namespace tallowick::cli
