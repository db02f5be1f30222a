// SPDX-License-Identifier: MIT
// The options one by one, each with its help text and the check of its value; see
// option_table.h.
#include "cli/option_table.h"

#include "cli/help_words.h"
#include "layouts/systems.h"
#include "rows/result_row.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <string>

namespace tallowick::cli {

namespace {

// The whole of `text` as a number, or nothing.
template <typename Number> std::optional<Number> ParseNumber(std::string_view text) {
    Number number{};
    // from_chars reads as much of a number as it can and stops at the first byte that is none, so
    // the end check is what refuses a tail: "12x" and "1.5 " give nothing where from_chars alone
    // would give 12 and 1.5. It reads no leading space or '+', and no '-' for an unsigned Number,
    // so "-1" is refused rather than wrapped; a value too large for Number fails with
    // result_out_of_range.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return number;
}

// "a, b or c": the names of `values`, for a message.
template <typename Value, typename NameOf>
std::string NamesOf(std::span<const Value> values, NameOf nameOf) {
    // Joins the names with ", " between them and " or " before the last: three values give "a, b
    // or c", two give "a or b", one gives its name alone and none gives the empty string.
    std::string names;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // For three values the separators run "", then ", " (i + 1 is 2, not 3), then " or " (i +
        // 1 is 3).
        names += i == 0 ? "" : i + 1 == values.size() ? " or " : ", ";
        names += nameOf(values[i]);
    }
    return names;
}

// --layout's help names the front ends of the table, so it is made from it, once; its lines keep
// within 55 columns, the plain layout alone on the first.
std::string_view LayoutHelp() {
    constexpr std::size_t kLayoutHelpWidth = 55;
    // Built on the first call and kept for the program's life, so the string_view handed back,
    // which kOptions stores as the --layout help, stays valid for as long as the table is read.
    static const std::string help =
        "lay the copies out for a front end: " + std::string(LayoutName(Layout::Plain)) + '\n' +
        Wrapped("(default: every copy in DEST_DIR), " + FrontEndLayoutNames() +
                    ", each in the system's and the media type's folders (see --layouts), "
                    "pictures it cannot show converted to PNG, files it cannot show skipped; " +
                    GamelistLayoutsThat("also points", "also point") +
                    " the system's gamelist.xml at the copies. A listing then adds each row's "
                    "Target (relative to DEST_DIR) and the fields layout, system and media, which "
                    "--apply reads back",
                0, kLayoutHelpWidth);
    return help;
}

// The count 31 is written out and must match the entries: with fewer, std::array value-initialises
// the rest into specs with empty names and a null set. Each set is a lambda without captures,
// which converts to OptionSpec's function pointer; each returns nothing when the value is taken
// and assigns its field outright, so an option given twice keeps the value of its later call.
const std::array<OptionSpec, 31> kOptions = {{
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
         // MatchModeNamed decides which spellings name a mode; a refusal lists every mode from
         // AllMatchModes, so the message follows that list when modes are added.
         const std::optional<MatchMode> mode = MatchModeNamed(value);
         if (!mode) {
             return UsageError{"unknown match mode '" + std::string(value) + "': use " +
                               NamesOf(AllMatchModes(), MatchModeName)};
         }
         o.match.mode = *mode;
         return std::nullopt;
     }},
    {"--ignore-brackets", "", "",
     "compare names without their tags: everything from the\n"
     "first \"(\" or \"[\" on is left out",
     [](CliOptions& o, std::string_view) -> std::optional<UsageError> {
         // A flag: its value is empty and ignored, and giving it twice changes nothing.
         o.match.ignoreBrackets = true;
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
         // ParseRowFormat also knows the plan-only JSON Lines, which is refused here with the same
         // message as a name it does not know.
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
         // Compared byte for byte, so "Always" or "AUTO" is refused.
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
         // Parsed as std::size_t, so "-1" fails to parse rather than wrapping; 0 is taken. The
         // message reads its upper bound from kMaxCandidates, while the help text's "0 to 10" is
         // written out.
         const auto count = ParseNumber<std::size_t>(value);
         if (!count || *count > kMaxCandidates) {
             return UsageError{"--candidates needs a whole number from 0 to " +
                               std::to_string(kMaxCandidates)};
         }
         o.match.candidates = *count;
         return std::nullopt;
     }},
    {"--min-score", "", "S",
     "leave ROM files whose match scores below S (1.25 to 2;\n"
     "1.25 by default) without a match, in every format and for\n"
     "--copy; their candidates are still listed",
     [](CliOptions& o, std::string_view value) -> std::optional<UsageError> {
         // The test is written negated so that NaN, which from_chars reads from "nan", fails it:
         // every comparison with NaN is false, so a plain check for below-or-above would let it
         // through. Both bounds are included, so kAcceptScore and kExactMatchScore themselves are
         // accepted; "inf" is refused as above the upper bound.
         const auto score = ParseNumber<double>(value);
         if (!score || !(*score >= kAcceptScore && *score <= kExactMatchScore)) {
             return UsageError{"--min-score needs a number from 1.25 to 2"};
         }
         o.match.minimumScore = *score;
         return std::nullopt;
     }},
    {"--copy", "", "DEST_DIR", "copy the matched files into DEST_DIR (which must exist)",
     [](CliOptions& o, std::string_view value) -> std::optional<UsageError> {
         // Only an empty argument is refused; whether the folder exists is not checked by this
         // setter.
         if (value.empty()) {
             return UsageError{"--copy needs a destination folder"};
         }
         o.copyFolder = std::string(value);
         return std::nullopt;
     }},
    {"--layout", "", "NAME", LayoutHelp(),
     [](CliOptions& o, std::string_view value) -> std::optional<UsageError> {
         // A refusal lists every layout from AllLayouts through NamesOf, then points to --layouts.
         const auto layout = LayoutNamed(value);
         if (!layout) {
             return UsageError{"unknown layout '" + std::string(value) + "': use " +
                               NamesOf(AllLayouts(), LayoutName) + " (see --layouts)"};
         }
         o.layout = *layout;
         return std::nullopt;
     }},
    {"--system", "", "NAME",
     "with --layout: the system of the ROMs, by any name the\n"
     "table gives it (mastersystem, \"Sega - Master System -\n"
     "Mark III\", SMS); else told by the name of ROM_DIR, or of\n"
     "SOURCE_DIR or its parent",
     [](CliOptions& o, std::string_view value) -> std::optional<UsageError> {
         // The result is stored before the check, so an unknown name also clears a system set by
         // an earlier --system before the usage error is returned.
         o.system = BuiltInSystems().Named(value);
         if (o.system == nullptr) {
             return UsageError{"unknown system '" + std::string(value) +
                               "': --layouts lists the systems"};
         }
         return std::nullopt;
     }},
    {"--media", "", "NAME",
     "with --layout: what the sources are: screenshot, title,\n"
     "boxfront, boxback, box3d, logo, marquee, fanart,\n"
     "physicalmedia, video or manual, or a folder's name for\n"
     "them (Named_Snaps, covers, wheel); else told by the name\n"
     "of SOURCE_DIR or its parent",
     [](CliOptions& o, std::string_view value) -> std::optional<UsageError> {
         // The media type's own names are tried first, then the folder names front ends use for
         // it; as with --system, a failure leaves o.media empty even where an earlier --media had
         // set it.
         o.media = MediaTypeNamed(value);
         if (!o.media) {
             o.media = MediaTypeOfFolder(value);
         }
         if (!o.media) {
             return UsageError{"unknown media type '" + std::string(value) + "': use " +
                               NamesOf(AllMediaTypes(), MediaTypeName) + " (see --layouts)"};
         }
         return std::nullopt;
     }},
    {"--max-width", "", "N",
     "copy pictures wider than N pixels scaled down to N\n"
     "wide, and every picture as PNG",
     [](CliOptions& o, std::string_view value) -> std::optional<UsageError> {
         const auto width = ParseNumber<std::uint32_t>(value);
         // The width is read as std::uint32_t, so a number above its largest value fails to parse,
         // and 0 is refused here: every accepted width is at least 1 pixel.
         if (!width || *width == 0) {
             return UsageError{"--max-width needs a positive whole number of pixels"};
         }
         o.maxWidth = *width;
         return std::nullopt;
     }},
    {"--collection", "", "",
     "a whole collection: the folders are ROM_ROOT, whose\n"
     "subfolders are the systems' ROM folders (named as any\n"
     "front end names the system), then one or more ART_ROOT\n"
     "laid out by system and media type (Named_Snaps below\n"
     "a system's folder, downloaded_media/SYSTEM/covers, a\n"
     "plain SYSTEM/TYPE tree ...). Each system's ROM folder is\n"
     "paired with each of its art folders, one lookup per\n"
     "pair; the pairing is printed first (on stderr for a\n"
     "listing), with every folder that pairs with nothing and\n"
     "why (ROM folders without art, folders that cannot be\n"
     "read, a system's second ROM folder: the one named as the\n"
     "--layout front end names it wins, else the one with more\n"
     "files; links to folders outside the roots, not followed).\n"
     "Rows then carry their system and media type, and\n"
     "--copy makes one run for the whole collection: plain\n"
     "puts the copies in DEST_DIR/SYSTEM/TYPE/",
     [](CliOptions& o, std::string_view) -> std::optional<UsageError> {
         // Only sets the flag; none of the folders is read here.
         o.collection = true;
         return std::nullopt;
     }},
    {"--pairing", "", "FILE",
     "with --collection: use the pairs of FILE (as\n"
     "--write-pairing writes them, corrected) instead of\n"
     "pairing the folders; no folder is given then",
     [](CliOptions& o, std::string_view value) -> std::optional<UsageError> {
         // The path is kept as written and the file is not opened here; only an empty name is
         // refused.
         if (value.empty()) {
             return UsageError{"--pairing needs a pairing file"};
         }
         o.pairingFile = std::string(value);
         return std::nullopt;
     }},
    {"--write-pairing", "", "FILE",
     "with --collection: write the pairing to FILE (\"-\":\n"
     "standard output) to be corrected, a line per pair\n"
     "(system, media type, ROM folder, art folder, separated\n"
     "by tabs), and look nothing up",
     [](CliOptions& o, std::string_view value) -> std::optional<UsageError> {
         // Kept as written, "-" included: which name stands for standard output is left to the
         // code that writes the pairing.
         if (value.empty()) {
             return UsageError{"--write-pairing needs a file"};
         }
         o.writePairing = std::string(value);
         return std::nullopt;
     }},
    {"--coverage", "", "",
     "with --collection: print how far the art covers the\n"
     "ROMs instead of the rows: per system and media type,\n"
     "the ROM files, those matched, those matched doubtfully\n"
     "(below a score of 1.5) and those without art; a system\n"
     "with no art folder at all has the media type \"-\"",
     [](CliOptions& o, std::string_view) -> std::optional<UsageError> {
         o.coverage = true;
         return std::nullopt;
     }},
    {"--missing", "", "FILE",
     "with --collection: also write the ROM files still\n"
     "without art to FILE (\"-\": standard output, in place\n"
     "of the listing), as tsv with a header line: System,\n"
     "Media (empty for a system with no art folder at all),\n"
     "ROM Name",
     [](CliOptions& o, std::string_view value) -> std::optional<UsageError> {
         // As with --write-pairing, "-" passes here as an ordinary name.
         if (value.empty()) {
             return UsageError{"--missing needs a file"};
         }
         o.missingFile = std::string(value);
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
         // The plan path is only stored, "-" included; nothing about the file itself is checked in
         // this setter.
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
         // Only an empty folder name is refused; the folder is not looked at here.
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
         // ParseRowFormat's names serve both listings and plans; a table is refused here much as
         // --format refuses JSON Lines, and the optional is stored whole, engaged on every path
         // that returns nothing.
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
         // -n is its short name; like every flag of the table it only sets a field.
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
    {"--replace-gamelist-media", "", "",
     "with --copy into a layout that keeps a gamelist.xml:\n"
     "point a game's media element at the copy also where the\n"
     "user set it (by default it is kept, and said)",
     [](CliOptions& o, std::string_view) -> std::optional<UsageError> {
         o.replaceGamelistMedia = true;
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
    {"--layouts", "", "",
     "list the layouts, where each puts a copy, the media\n"
     "types and the systems",
     [](CliOptions& o, std::string_view) -> std::optional<UsageError> {
         o.listLayouts = true;
         return std::nullopt;
     }},
    {"--progress", "", "",
     "with --copy: show the progress (files, bytes, rate, time\n"
     "left) on stderr from the start, also when it is no\n"
     "terminal (a line every 5 s); by default it is shown at a\n"
     "terminal once a copy takes over 2 seconds",
     [](CliOptions& o, std::string_view) -> std::optional<UsageError> {
         // --progress and --no-progress write the same field, so whichever of them is set later
         // wins.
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
         // --quiet and --verbose share the verbosity field: the later one given replaces the
         // other.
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

} // namespace

// The span views the namespace-scope array, which lives as long as the program, so callers may
// keep it; its order is the order --help lists.
std::span<const OptionSpec> OptionTable() {
    return kOptions;
}

} // namespace tallowick::cli
