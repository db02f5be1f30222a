// SPDX-License-Identifier: MIT
// The command line of tallowick-cli as one value: every option, how it is read and checked, and
// the texts of --help and --version. The modes take the options read here and never see the
// arguments themselves.
#pragma once

#include "formats/row_format.h"
#include "layouts/layout.h"
#include "layouts/media_type.h"
#include "matching/match_options.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tallowick {
struct System;
}

namespace tallowick::cli {

/// How much --copy tells besides what went wrong.
enum class Verbosity {
    Quiet,   ///< nothing else
    Normal,  ///< progress at a terminal and the summary
    Verbose, ///< also each copy as it is made
};

/// When the table tints each match as far as it can be trusted.
enum class ColourMode {
    Auto,   ///< when standard output is a terminal and the environment does not ask for none
    Always, ///< also into a pipe or a file
    Never,
};

/// What the command line asks for.
struct CliOptions {
    std::string sourceFolder; ///< folder of the files to rename
    std::string romFolder;    ///< folder whose file names are the wanted names
    /// --match, --ignore-brackets, --candidates (ranked candidates listed per row) and
    /// --min-score (rows scoring below it have no match)
    MatchOptions match = {};
    RowFormat format = RowFormat::Table;
    bool showHelp = false;
    bool showVersion = false;
    std::optional<std::string> copyFolder = std::nullopt; ///< --copy: copy matched files here
    bool dryRun = false;       ///< --dry-run: say what --copy would do, write nothing
    bool skipExisting = false; ///< --skip-existing: keep targets that exist
    /// --replace-gamelist-media: a gamelist's media element the user set is replaced too
    bool replaceGamelistMedia = false;
    Verbosity verbosity = Verbosity::Normal; ///< --quiet, --verbose
    ColourMode colour = ColourMode::Auto;    ///< --color
    /// --progress, --no-progress; else shown when stderr is a terminal
    std::optional<bool> progress = std::nullopt;
    std::optional<std::string> applyPlan = std::nullopt; ///< --apply: copy the rows of this plan
    std::optional<RowFormat> planFormat = std::nullopt;  ///< --plan-format; else by content
    /// --rom-dir: with --apply, the ROM folder, whose files are then protected as with a lookup
    std::optional<std::string> applyRomFolder = std::nullopt;
    bool undo = false;                                 ///< --undo: undo a copy run
    std::optional<std::string> undoRun = std::nullopt; ///< the run to undo; else the last
    bool listRuns = false;                             ///< --runs: list the recent copy runs
    /// --layout: how the copies are laid out; else as the plan says (--apply), else plain
    std::optional<Layout> layout = std::nullopt;
    const System* system = nullptr; ///< --system, from BuiltInSystems(); else told by the folders
    std::optional<MediaType> media = std::nullopt; ///< --media; else told by the folders
    std::uint32_t maxWidth = 0; ///< --max-width: pictures wider are scaled down; 0 for none
    bool listLayouts = false;   ///< --layouts: list the layouts and the media types
    /// --collection: a whole collection, its folders paired by system and media type
    bool collection = false;
    std::string romRoot = {}; ///< with --collection: the folder of the systems' ROM folders
    std::vector<std::string> artRoots = {}; ///< with --collection: the folders the art is below
    std::optional<std::string> pairingFile = std::nullopt;  ///< --pairing: the pairs to use
    std::optional<std::string> writePairing = std::nullopt; ///< --write-pairing: write it there
    bool coverage = false;                                  ///< --coverage: instead of the rows
    std::optional<std::string> missingFile = std::nullopt;  ///< --missing: ROMs without art
};

/// A command line that cannot be used, with the reason to tell the user.
struct UsageError {
    std::string message;
};

/// Reads the arguments after the program name.
std::variant<CliOptions, UsageError> ParseCommandLine(std::span<const std::string> arguments);

/// The text of --help.
std::string HelpText();

/// The name of every option ("--format"), and its short name ("-h") where it has one.
std::vector<std::string_view> OptionNames();

/// The text of --version: the name and the version of the build.
std::string VersionText();

} // namespace tallowick::cli
