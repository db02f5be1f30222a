// SPDX-License-Identifier: MIT
// One table of options, read by the parser (through getopt_long) and by --help alike, so that an
// option and its help text never drift apart; see cli_options.h.
#include "cli/cli_options.h"

#include "cli/cli_common.h"
#include "rows/result_row.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <getopt.h>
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

const std::array<OptionSpec, 20> kOptions = {{
    {"--match", "", "MODE",
     "name (default): the source whose name is most like the\n"
     "ROM's (an identical base name first; see Columns)\n"
     "title: the source named after the ROM (also with each of\n"
     "&*/:`<>?\\|\" written as _, and in any case); else the\n"
     "source of the same title whose tags ((USA), (Rev 1),\n"
     "(Beta) ...) agree best; else the most similar name, from a\n"
     "score of 1.7, that is no title of another ROM file and has\n"
     "the ROM's numbers (2 is not 3; II reads 2). Adds the field\n"
     "match (exact, title or fuzzy) after the score; --min-score\n"
     "applies to fuzzy rows only",
     [](CliOptions& o, std::string_view value) -> std::optional<UsageError> {
         if (value == "name") {
             o.match = MatchMode::Name;
         } else if (value == "title") {
             o.match = MatchMode::Title;
         } else {
             return UsageError{"unknown match mode '" + std::string(value) +
                               "': use name or title"};
         }
         return std::nullopt;
     }},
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
         // JSON Lines is only read, as a plan.
         if (!format || *format == RowFormat::JsonLines) {
             return UsageError{"unknown format '" + std::string(value) +
                               "': use table, tsv, csv or json"};
         }
         o.format = *format;
         return std::nullopt;
     }},
    {"--color", "", "WHEN",
     "tint the table's matches as far as they can be trusted\n"
     "(green strong, yellow fair, red doubtful): auto (default:\n"
     "at a terminal, unless NO_COLOR is set), always or never",
     [](CliOptions& o, std::string_view value) -> std::optional<UsageError> {
         if (value == "auto") {
             o.colour = ColourMode::Auto;
         } else if (value == "always") {
             o.colour = ColourMode::Always;
         } else if (value == "never") {
             o.colour = ColourMode::Never;
         } else {
             return UsageError{"--color needs auto, always or never"};
         }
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
     "copy the rows of PLAN (\"-\": standard input) instead of\n"
     "looking names up: a listing this program wrote (tsv, csv or\n"
     "json), edited as you like (rows removed, New Names or\n"
     "Closest Matches changed, columns added), saved by a\n"
     "spreadsheet (CSV with ',' or ';', quoted or not, a byte\n"
     "order mark) or as JSON Lines; each row's Closest Match must\n"
     "be a file of SOURCE_DIR. An empty New Name is proposed as a\n"
     "lookup would; one that does not end as its match is copied\n"
     "as written, with a warning. A row that cannot be read or\n"
     "used is refused with its line number; the others are\n"
     "copied. A plan that cannot be read to its end (no valid\n"
     "JSON, a CSV quote left open) is refused whole, with the\n"
     "line where it broke. PLAN is a regular file (a named pipe\n"
     "or a device is refused: pipe a plan into \"-\") of at most\n"
     "1 GiB. Use tsv to keep every byte of every name. No file\n"
     "of SOURCE_DIR is replaced; without --rom-dir, neither is a\n"
     "file of DEST_DIR named like one of the plan's ROM Names\n"
     "(it may be that ROM)",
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
    {"--plan-format", "", "F",
     "read PLAN as tsv, csv, json or jsonl (JSON Lines) instead\n"
     "of telling by its content, then by its extension",
     [](CliOptions& o, std::string_view value) -> std::optional<UsageError> {
         const auto format = ParseRowFormat(value);
         // A table is written for a person, never read back.
         if (!format || *format == RowFormat::Table) {
             return UsageError{"--plan-format needs tsv, csv, json or jsonl"};
         }
         o.planFormat = format;
         return std::nullopt;
     }},
    {"--dry-run", "-n", "",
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
    {"--progress", "", "",
     "with --copy: show the progress (files, bytes, rate, time\n"
     "left) on stderr from the start, also when it is no\n"
     "terminal (a line every 5 s); by default it is shown at a\n"
     "terminal once a copy takes over 2 seconds",
     [](CliOptions& o, std::string_view) -> std::optional<UsageError> {
         o.progress = true;
         return std::nullopt;
     }},
    {"--no-progress", "", "", "with --copy: show no progress",
     [](CliOptions& o, std::string_view) -> std::optional<UsageError> {
         o.progress = false;
         return std::nullopt;
     }},
    {"--quiet", "-q", "",
     "with --copy: print only what went wrong (no progress, no\n"
     "summary, no line per copy)",
     [](CliOptions& o, std::string_view) -> std::optional<UsageError> {
         o.verbosity = Verbosity::Quiet;
         return std::nullopt;
     }},
    {"--verbose", "-v", "",
     "with --copy: also print each copy as it is made, as\n"
     "\"source → target\"",
     [](CliOptions& o, std::string_view) -> std::optional<UsageError> {
         o.verbosity = Verbosity::Verbose;
         return std::nullopt;
     }},
    {"--version", "-V", "", "show the program's version",
     [](CliOptions& o, std::string_view) -> std::optional<UsageError> {
         o.showVersion = true;
         return std::nullopt;
     }},
    {"--help", "-h", "", "show this text",
     [](CliOptions& o, std::string_view) -> std::optional<UsageError> {
         o.showHelp = true;
         return std::nullopt;
     }},
}};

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
    for (std::size_t i = 0; i < kOptions.size(); ++i) {
        const OptionSpec& entry = kOptions[i];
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
        return kOptions[static_cast<std::size_t>(code - kLongOnly)];
    }
    return *std::find_if(kOptions.begin(), kOptions.end(), [code](const OptionSpec& option) {
        return !option.shortName.empty() && option.shortName[1] == code;
    });
}

// The long options whose names begin with what `argument` names ("--co" or "--co=x").
std::vector<std::string_view> LongOptionsStartingWith(std::string_view argument) {
    const std::string_view name = argument.substr(0, argument.find('='));
    std::vector<std::string_view> names;
    for (const OptionSpec& option : kOptions) {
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
        options.minScore != kAcceptScore || options.match != MatchMode::Name) {
        return UsageError{"--apply copies the rows of its plan: --format, --candidates, "
                          "--ignore-brackets, --min-score and --match do not apply"};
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
    if (options.ignoreBrackets && options.match == MatchMode::Title) {
        return UsageError{"--ignore-brackets sets how --match name scores names; --match title "
                          "always compares titles without their tags"};
    }
    if (auto error = CheckCopyOptions(options, formatGiven)) {
        return *error;
    }
    return options;
}

std::string HelpText() {
    return std::string(R"(Usage: tallowick-cli [OPTIONS] SOURCE_DIR ROM_DIR
       tallowick-cli [--ignore-brackets | --match title] [--min-score S]
                     [--dry-run] [--skip-existing] SOURCE_DIR ROM_DIR
                     --copy DEST_DIR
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
cut short by a kill, SIGKILL included, leaves nothing behind: a hidden
.tallowick-*.tmp file it has for a moment, or a .trashinfo whose file is not in
the trash yet, is removed by a helper process; only a power cut may leave one.
A copy is refused when its target is one of the files of SOURCE_DIR or ROM_DIR
(so DEST_DIR may be either folder; a source that has its new name there already
is counted as already in place), when the new name is not a plain file name,
and a copy fails when its source changes while it is copied. Failed copies are
reported on stderr as they happen and the others go on, unless DEST_DIR takes
no more files (full, read-only, removed, or a file over the size limit), no
more files can be opened, or the run's journal cannot be written: then the copy
stops there. Two ROM files that give the same new name are reported too (the
later copy replaces the earlier). At the end a summary goes to stdout: copied,
replaced (existing), skipped, already in place, failed, not done (given up by a
second Ctrl-C), not tried. Progress (files, bytes, rate, time left) is shown on
stderr when it is a terminal and the copy takes more than 2 seconds; --progress
and --no-progress decide otherwise.

Columns: ROM Name, Closest Match, New Name, Score. The score is the similarity
of the two base names (0 to 2; 2 for an identical base name); a match needs at
least 1.25 (or --min-score). A ROM file without a match has empty Closest
Match, New Name and Score. Wrong matches mostly score low: below 1.5 to 1.7,
look at the match, or raise --min-score. With --match title a fifth column,
Match, says how the row matched: exact, title (the score then only says how
alike the whole names are) or fuzzy (look at these).

Options:
)") + OptionsHelp() +
           R"(
Options may come before, between or after the folders, and "--" ends them. A
long option may be shortened to any start that no other option shares
(--cand 3); given twice, an option counts as given last.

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

std::vector<std::string_view> OptionNames() {
    std::vector<std::string_view> names;
    for (const OptionSpec& option : kOptions) {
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
