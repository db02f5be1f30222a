// SPDX-License-Identifier: MIT
#include "cli/cli_options.h"

#include <charconv>
#include <vector>

namespace tallowick::cli {

namespace {

// The value of an option given as "--name VALUE" or "--name=VALUE"; `i` moves past a separate
// value. Nothing when the option is missing its value.
std::optional<std::string> OptionValue(std::span<const std::string> arguments, std::size_t& i,
                                       std::string_view name) {
    const std::string& argument = arguments[i];
    if (argument.size() > name.size()) {
        return argument.substr(name.size() + 1);
    }
    if (i + 1 == arguments.size()) {
        return std::nullopt;
    }
    return arguments[++i];
}

// The whole of `text` as a number, or nothing.
template <typename Number> std::optional<Number> ParseNumber(std::string_view text) {
    Number number{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return number;
}

bool IsOption(std::string_view argument, std::string_view name) {
    return argument == name || (argument.starts_with(name) && argument.size() > name.size() &&
                                argument[name.size()] == '=');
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

} // namespace

std::variant<CliOptions, UsageError> ParseCommandLine(std::span<const std::string> arguments) {
    CliOptions options;
    std::vector<std::string> folders;
    bool optionsEnded = false;
    bool formatGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            folders.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "-h" || argument == "--help") {
            options.showHelp = true;
        } else if (argument == "--ignore-brackets") {
            options.ignoreBrackets = true;
        } else if (argument == "--dry-run") {
            options.dryRun = true;
        } else if (argument == "--skip-existing") {
            options.skipExisting = true;
        } else if (IsOption(argument, "--copy")) {
            options.copyFolder = OptionValue(arguments, i, "--copy");
            if (!options.copyFolder || options.copyFolder->empty()) {
                return UsageError{"--copy needs a destination folder"};
            }
        } else if (IsOption(argument, "--candidates")) {
            const auto value = OptionValue(arguments, i, "--candidates");
            const auto count = value ? ParseNumber<std::size_t>(*value) : std::nullopt;
            if (!count || *count > kMaxCandidates) {
                return UsageError{"--candidates needs a whole number from 0 to " +
                                  std::to_string(kMaxCandidates)};
            }
            options.candidates = *count;
        } else if (IsOption(argument, "--min-score")) {
            const auto value = OptionValue(arguments, i, "--min-score");
            const auto score = value ? ParseNumber<double>(*value) : std::nullopt;
            if (!score || !(*score >= kAcceptScore && *score <= kExactMatchScore)) {
                return UsageError{"--min-score needs a number from 1.25 to 2"};
            }
            options.minScore = *score;
        } else if (IsOption(argument, "--apply")) {
            options.applyPlan = OptionValue(arguments, i, "--apply");
            if (!options.applyPlan || options.applyPlan->empty()) {
                return UsageError{"--apply needs a plan file"};
            }
        } else if (IsOption(argument, "--plan-format")) {
            const auto name = OptionValue(arguments, i, "--plan-format");
            options.planFormat = name ? ParsePlanFormat(*name) : std::nullopt;
            if (!options.planFormat) {
                return UsageError{"--plan-format needs tsv, csv or json"};
            }
        } else if (IsOption(argument, "--format")) {
            const auto name = OptionValue(arguments, i, "--format");
            if (!name) {
                return UsageError{"--format needs a value: table, tsv, csv or json"};
            }
            const auto format = ParseRowFormat(*name);
            if (!format) {
                return UsageError{"unknown format '" + *name + "': use table, tsv, csv or json"};
            }
            options.format = *format;
            formatGiven = true;
        } else {
            return UsageError{"unknown option '" + argument + "'"};
        }
    }
    if (options.showHelp) {
        return options;
    }
    if (options.applyPlan) {
        return CheckApplyOptions(std::move(options), folders, formatGiven);
    }
    if (options.planFormat) {
        return UsageError{"--plan-format needs --apply PLAN"};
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
    return R"(Usage: tallowick-cli [OPTIONS] SOURCE_DIR ROM_DIR
       tallowick-cli [--ignore-brackets] [--min-score S] [--dry-run]
                     [--skip-existing] SOURCE_DIR ROM_DIR --copy DEST_DIR
       tallowick-cli --apply PLAN [--plan-format F] [--dry-run] [--skip-existing]
                     SOURCE_DIR --copy DEST_DIR

Proposes new names for the files of SOURCE_DIR (screenshots, box art, videos)
after the files of ROM_DIR. For every file directly inside ROM_DIR it finds the
file of SOURCE_DIR whose name is most similar and proposes the ROM's base name
with that file's extension. Without --copy nothing is written; the proposals
are printed, one row per ROM file, in the order of ROM_DIR sorted by name.

With --copy, every matched file of SOURCE_DIR is copied into DEST_DIR under its
new name, in that order; files of SOURCE_DIR and ROM_DIR are only read. Each
copy replaces an existing file of that name whole, or leaves it as it was when
the copy fails. A copy cut short by a crash or a kill leaves nothing behind on
file systems with unnamed files (ext4, xfs, btrfs, tmpfs); elsewhere (FAT, NFS)
it may leave a hidden .tallowick-*.tmp file. A copy is refused when its target is one of the files of SOURCE_DIR or ROM_DIR
(so DEST_DIR may be either folder), when the new name is not a plain file name,
and a copy fails when its source changes while it is copied. Failed copies are
reported on stderr as they happen and the others go on, unless DEST_DIR takes
no more files (full, read-only, removed): then the copy stops there. Two ROM
files that give the same new name are reported too (the later copy replaces
the earlier). At the end a summary goes to stdout: copied, replaced (existing),
skipped, failed, not tried. Progress is shown on stderr when it is a terminal.

Columns: ROM Name, Closest Match, New Name, Score. The score is the similarity
of the two base names (0 to 2; 2 for an identical base name); a match needs at
least 1.25 (or --min-score). A ROM file without a match has empty Closest
Match, New Name and Score. Wrong matches mostly score low: below 1.5 to 1.7,
look at the match, or raise --min-score.

Options:
  --ignore-brackets  compare names without their tags: everything from the
                     first "(" or "[" on is left out
  --format FORMAT    table (default): aligned columns for reading
                     tsv:  one line per row, tab-separated, no header; names
                           byte for byte, with tab, line feed, carriage return
                           and backslash written \t \n \r \\ (the byte-exact
                           format: every name reads back as it is)
                     csv:  RFC 4180 with a header line
                     json: an array of objects (romName, closestMatch, newName,
                           score); bytes that are not UTF-8 become U+FFFD
  --candidates N     list the N best candidates of each ROM file (0 to 10),
                     ranked: identical base names first, then by score; in
                     tsv two more fields each (name, score), in csv the columns
                     "Candidate 1", "Score 1", ..., in json "candidates", in the
                     table an indented line each under its row
  --min-score S      leave ROM files whose match scores below S (1.25 to 2;
                     1.25 by default) without a match, in every format and for
                     --copy; their candidates are still listed
  --copy DEST_DIR    copy the matched files into DEST_DIR (which must exist)
  --apply PLAN       copy the rows of PLAN instead of looking names up: a listing
                     this program wrote (tsv, csv or json), edited as you like
                     (rows removed, New Names or Closest Matches changed, columns
                     added); each row's Closest Match must be a file of
                     SOURCE_DIR. A row that cannot be read or used is refused
                     with its line number; the others are copied. Use tsv to
                     keep every byte of every name.
  --plan-format F    read PLAN as tsv, csv or json (else told by its content)
  --dry-run          with --copy: check every copy and print each as
                     "source → target", but write nothing
  --skip-existing    with --copy: keep files that already exist in DEST_DIR
                     (by default they are replaced)
  -h, --help         show this text

Names are shown at a terminal with control characters written as \xNN (and
\t \n \r \\), so that no file name can send the terminal escape sequences;
redirected to a file, tsv and csv keep every byte. Files that cannot be read
(a folder that may be listed but not searched) are reported on stderr.

Ctrl-C (or SIGTERM, SIGHUP, SIGQUIT) during --copy stops after the file in
hand and prints the summary so far; a second one gives up that file at once.

Exit status: 0 on success; 1 when the output cannot be written, some copies
failed (or, with --dry-run, would fail), some files of the folders could not
be read, or an error stopped the run; 2 for a usage error or a folder that
cannot be read or written; 128 + the signal's number when --copy was stopped
by a signal (130 for Ctrl-C).
)";
}

} // namespace tallowick::cli
