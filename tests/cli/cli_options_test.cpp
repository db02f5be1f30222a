// SPDX-License-Identifier: MIT
#include "cli/cli_options.h"
#include "cli/option_table.h"
#include "layouts/front_ends.h"
#include "layouts/systems.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tallowick::cli {
namespace {

// Builds the label that SCOPED_TRACE shows for a case by putting each argument in brackets and
// following it with a space. For example, {"--", "a"} gives "[--] [a] ", so an empty argument
// shows as "[]" and blanks inside an argument stay visible.
std::string Joined(const std::vector<std::string>& arguments) {
    std::string text;
    for (const std::string& argument : arguments) {
        text += '[' + argument + "] ";
    }
    return text;
}

// Every case here must parse to CliOptions. Options may stand before, between or after the two
// folders, and both "--format csv" and "--format=csv" are accepted. When help is expected, the
// folders are not compared, because "a --help b c" parses even with three folder names.
TEST(ParseCommandLineTest, AcceptsWhatHelpDocuments) {
    // These are the fields compared against CliOptions; ignoreBrackets is read from
    // options->match.
    struct Expected {
        std::string sourceFolder;
        std::string romFolder;
        bool ignoreBrackets;
        RowFormat format;
        bool showHelp;
    };
    struct Case {
        std::vector<std::string> arguments;
        Expected expected;
    };
    // Without --format the format is Table, and without --ignore-brackets the flag stays false;
    // the first cases show these defaults.
    const Case cases[] = {
        {{"shots", "roms"}, {"shots", "roms", false, RowFormat::Table, false}},
        {{"--ignore-brackets", "shots", "roms"}, {"shots", "roms", true, RowFormat::Table, false}},
        {{"--format", "tsv", "shots", "roms"}, {"shots", "roms", false, RowFormat::Tsv, false}},
        {{"--format=csv", "shots", "roms"}, {"shots", "roms", false, RowFormat::Csv, false}},
        {{"shots", "--format", "json", "roms"}, {"shots", "roms", false, RowFormat::Json, false}},
        {{"shots", "roms", "--format", "table"}, {"shots", "roms", false, RowFormat::Table, false}},
        // After "--" everything is a folder, also what looks like an option.
        {{"--", "--help", "-r"}, {"--help", "-r", false, RowFormat::Table, false}},
        {{"--format", "csv", "--", "-s", "--"}, {"-s", "--", false, RowFormat::Csv, false}},
        // "-" alone and folders with blanks are plain folder names.
        {{"-", "my roms/"}, {"-", "my roms/", false, RowFormat::Table, false}},
        // Help needs no folders and wins over everything else that parses.
        {{"--help"}, {"", "", false, RowFormat::Table, true}},
        {{"-h"}, {"", "", false, RowFormat::Table, true}},
        {{"a", "--help", "b", "c"}, {"", "", false, RowFormat::Table, true}},
    };
    // SCOPED_TRACE makes every failure inside the loop name its case's arguments.
    for (const Case& c : cases) {
        SCOPED_TRACE(Joined(c.arguments));
        const auto parsed = ParseCommandLine(c.arguments);
        const auto* options = std::get_if<CliOptions>(&parsed);
        // The streamed message is evaluated only when the assertion fails, and only then does
        // parsed hold a UsageError. ASSERT ends the whole test at the first case that does not
        // parse.
        ASSERT_NE(options, nullptr) << std::get<UsageError>(parsed).message;
        EXPECT_EQ(options->showHelp, c.expected.showHelp);
        // A help request leaves the folders empty, so only the other cases check folders, matching
        // and format.
        if (!c.expected.showHelp) {
            EXPECT_EQ(options->sourceFolder, c.expected.sourceFolder);
            EXPECT_EQ(options->romFolder, c.expected.romFolder);
            EXPECT_EQ(options->match.ignoreBrackets, c.expected.ignoreBrackets);
            EXPECT_EQ(options->format, c.expected.format);
        }
    }
}

// Every case must be refused with a UsageError. reasonHolds only has to occur somewhere in the
// message, so the message may say more than that.
TEST(ParseCommandLineTest, RefusesWithAReason) {
    struct Case {
        std::vector<std::string> arguments;
        std::string reasonHolds; // a part of the message the user must see
    };
    // The cases pin the limits: --candidates takes 0 to 10, so 11, -1 and "3x" are refused, while
    // --min-score takes 1.25 to 2, so 1.2, 2.01 and "nan" are refused. An abbreviation that fits
    // several options is refused with all of them listed, as "--ver" is with --verbose and
    // --version.
    const Case cases[] = {
        {{}, "got 0"},
        {{"shots"}, "got 1"},
        {{"a", "b", "c"}, "got 3"},
        {{"--", "a"}, "got 1"},
        {{"--frobnicate", "a", "b"}, "'--frobnicate'"},
        {{"-x", "a", "b"}, "'-x'"},
        {{"--Help"}, "'--Help'"},
        {{"--format", "xml", "a", "b"}, "'xml'"},
        {{"--format=", "a", "b"}, "''"},
        {{"--format=TSV", "a", "b"}, "'TSV'"},
        {{"a", "b", "--format"}, "--format needs a value"},
        // An unknown option is refused even when help is asked for as well.
        {{"--help", "--frobnicate"}, "'--frobnicate'"},
        {{"--candidates", "11", "a", "b"}, "from 0 to 10"},
        {{"--candidates", "-1", "a", "b"}, "from 0 to 10"},
        {{"--candidates=3x", "a", "b"}, "from 0 to 10"},
        {{"a", "b", "--candidates"}, "--candidates needs a value: N"},
        {{"--dry-run=yes", "a", "b", "--copy", "d"}, "--dry-run takes no value"},
        {{"--dry=yes", "a", "b", "--copy", "d"}, "--dry-run takes no value"},
        {{"--help=me"}, "--help takes no value"},
        // A shortened option must name one option only.
        {{"--c", "d", "a", "b"}, "ambiguous option '--c': it may be --color --candidates --copy"},
        {{"--ver"}, "ambiguous option '--ver': it may be --verbose --version"},
        {{"a", "b", "--copy"}, "--copy needs a value: DEST_DIR"},
        {{"-nz", "a", "b", "--copy", "d"}, "unknown option '-z'"},
        {{"--min-score", "1.2", "a", "b"}, "from 1.25 to 2"},
        {{"--min-score=2.01", "a", "b"}, "from 1.25 to 2"},
        {{"--min-score", "nan", "a", "b"}, "from 1.25 to 2"},
        {{"--candidates", "3", "a", "b", "--copy", "d"}, "--candidates adds to the listing"},
        {{"--apply", "p", "a", "b", "--copy", "d"}, "--apply expects one folder"},
        {{"--apply", "p", "a"}, "--apply needs --copy"},
        {{"--apply", "p", "a", "--copy", "d", "--min-score", "1.5"}, "do not apply"},
        {{"--apply", "p", "a", "--copy", "d", "--format", "tsv"}, "do not apply"},
        {{"--apply=", "a", "--copy", "d"}, "--apply needs a plan file"},
        {{"--plan-format", "tsv", "a", "b"}, "--plan-format needs --apply"},
        {{"--rom-dir", "r", "a", "b", "--copy", "d"}, "--rom-dir needs --apply"},
        {{"--apply", "p", "a", "--copy", "d", "--rom-dir="}, "--rom-dir needs a folder"},
        {{"--apply", "p", "a", "--copy", "d", "--plan-format", "xml"}, "tsv, csv, json or jsonl"},
        // JSON Lines is only read, a table only written.
        {{"--format", "jsonl", "a", "b"}, "unknown format 'jsonl': use table, tsv, csv or json"},
        {{"--apply", "p", "a", "--copy", "d", "--plan-format", "table"}, "tsv, csv, json or jsonl"},
        {{"--match", "names", "a", "b"}, "'names': use name or title"},
        {{"--match=Title", "a", "b"}, "'Title'"},
        {{"--match", "title", "--ignore-brackets", "a", "b"}, "--ignore-brackets sets how"},
        {{"--apply", "p", "a", "--copy", "d", "--match", "title"}, "do not apply"},
        {{"--layout", "emulationstation", "a", "b"},
         "unknown layout 'emulationstation': use plain, retroarch, es-de, pegasus, batocera or "
         "attract-mode (see --layouts)"},
        {{"--layout=", "a", "b"}, "unknown layout ''"},
        {{"--layout", "es-de", "--system", "Sega Saturnus", "a", "b"},
         "unknown system 'Sega Saturnus': --layouts lists the systems"},
        {{"--layout", "es-de", "--media", "snapshots", "a", "b"},
         "unknown media type 'snapshots': use screenshot, title,"},
        {{"--layout", "es-de", "--max-width", "0", "a", "b"}, "a positive whole number"},
        {{"--layout", "es-de", "--max-width=-320", "a", "b"}, "a positive whole number"},
        {{"--layout", "es-de", "--max-width", "320px", "a", "b"}, "a positive whole number"},
        {{"--layout", "es-de", "--max-width", "4294967296", "a", "b"}, "a positive whole number"},
        // What only a layout other than plain uses needs one.
        {{"--system", "snes", "a", "b", "--copy", "d"}, "choose one with --layout"},
        {{"--layout", "plain", "--media", "logo", "a", "b"}, "choose one with --layout"},
        {{"--max-width", "320", "a", "b"}, "--max-width changes the copies"},
        {{"--layouts", "a"}, "--layouts takes no folder"},
        {{"--layouts", "--format", "tsv"}, "--layouts takes no other option"},
        {{"--runs", "--layout", "es-de"}, "--runs takes no other option"},
        {{"--undo", "--max-width", "10"}, "--undo takes no other option"},
        // A collection: its roots, or a pairing file instead of them.
        {{"--collection", "roms"}, "ROM_ROOT and one ART_ROOT or more, got 1 folder"},
        {{"--collection", "--pairing", "p", "roms"}, "give no folder besides, got 1"},
        {{"--collection", "--pairing", "p", "--write-pairing", "q"}, "give one of them"},
        {{"--collection", "roms", "art", "--write-pairing", "q", "--copy", "d"},
         "--write-pairing only writes the pairing"},
        {{"--collection", "roms", "art", "--coverage", "--format", "tsv"},
         "--coverage prints the coverage instead of the rows"},
        {{"--collection", "roms", "art", "--layout", "es-de", "--system", "snes"},
         "told by each pair"},
        {{"--collection", "roms", "art", "--dry-run"}, "--dry-run needs --copy"},
        {{"--coverage", "a", "b"}, "need --collection"},
        {{"--pairing", "p", "a", "b"}, "need --collection"},
        {{"--apply", "p", "--collection", "roms", "art", "--copy", "d", "--rom-dir", "r"},
         "--rom-dir is told by each pair"},
        {{"--apply", "p", "--collection", "roms", "art", "--copy", "d", "--coverage"},
         "do not apply"},
    };
    // A case that parses fails at the ASSERT; otherwise the message is searched for the expected
    // part.
    for (const Case& c : cases) {
        SCOPED_TRACE(Joined(c.arguments));
        const auto parsed = ParseCommandLine(c.arguments);
        const auto* error = std::get_if<UsageError>(&parsed);
        ASSERT_NE(error, nullptr);
        EXPECT_NE(error->message.find(c.reasonHolds), std::string::npos) << error->message;
    }
}

// Short options, also several behind one dash; long options shortened to a start no other
// option shares; the last of an option given twice.
TEST(ParseCommandLineTest, TakesTheFormsOfGnuTools) {
    // The expected defaults in the rows below are a minimum score of 1.25, no dry run and Normal
    // verbosity.
    struct Case {
        std::vector<std::string> arguments;
        RowFormat format;
        double minScore;
        bool dryRun;
        Verbosity verbosity;
    };
    // Some worked cases: "-nq" splits into -n (dry run) and -q (quiet). In "-q -v" the last one
    // wins, giving Verbose. In "--form csv --fo=tsv" the later "--fo=tsv" gives Tsv. "--cop=d" is
    // taken as --copy, since no other option starts with "--cop".
    const Case cases[] = {
        {{"-n", "a", "b", "--copy", "d"}, RowFormat::Table, 1.25, true, Verbosity::Normal},
        {{"-nq", "a", "b", "--copy", "d"}, RowFormat::Table, 1.25, true, Verbosity::Quiet},
        {{"a", "-v", "b", "--copy", "d"}, RowFormat::Table, 1.25, false, Verbosity::Verbose},
        {{"-q", "-v", "a", "b", "--cop=d"}, RowFormat::Table, 1.25, false, Verbosity::Verbose},
        {{"--form", "csv", "--fo=tsv", "a", "b"}, RowFormat::Tsv, 1.25, false, Verbosity::Normal},
        {{"--min", "1.5", "--min-score=1.7", "a", "b"},
         RowFormat::Table,
         1.7,
         false,
         Verbosity::Normal},
        {{"--dry", "--qu", "a", "b", "--copy", "d"},
         RowFormat::Table,
         1.25,
         true,
         Verbosity::Quiet},
    };
    // In every case, wherever the options stand, "a" must end up as the source folder and "b" as
    // the ROM folder.
    for (const Case& c : cases) {
        SCOPED_TRACE(Joined(c.arguments));
        const auto parsed = ParseCommandLine(c.arguments);
        const auto* options = std::get_if<CliOptions>(&parsed);
        ASSERT_NE(options, nullptr) << std::get<UsageError>(parsed).message;
        EXPECT_EQ(options->sourceFolder, "a");
        EXPECT_EQ(options->romFolder, "b");
        EXPECT_EQ(options->format, c.format);
        EXPECT_EQ(options->match.minimumScore, c.minScore);
        EXPECT_EQ(options->dryRun, c.dryRun);
        EXPECT_EQ(options->verbosity, c.verbosity);
    }
    // "-V" is the short form of --version. "--vers" is accepted where "--ver" is refused, because
    // only --version starts with "vers".
    for (const char* version : {"-V", "--vers"}) {
        const auto parsed = ParseCommandLine(std::vector<std::string>{version});
        ASSERT_TRUE(std::holds_alternative<CliOptions>(parsed)) << version;
        EXPECT_TRUE(std::get<CliOptions>(parsed).showVersion) << version;
    }
}

// With no options there are 0 candidates and a minimum score of 1.25. The bounds 0, 10 and 2 are
// themselves accepted, as the cases show.
TEST(ParseCommandLineTest, ReadsTheCandidatesAndTheMinimumScore) {
    struct Case {
        std::vector<std::string> arguments;
        std::size_t candidates;
        double minScore;
    };
    // --min-score may go with --copy, while --candidates with --copy is refused in the table of
    // refusals above.
    const Case cases[] = {
        {{"a", "b"}, 0, 1.25},
        {{"--candidates", "10", "a", "b"}, 10, 1.25},
        {{"--candidates=0", "a", "b"}, 0, 1.25},
        {{"--min-score", "1.7", "a", "b", "--candidates=5"}, 5, 1.7},
        {{"--min-score=2", "a", "b"}, 0, 2.0},
        {{"--min-score", "1.5", "a", "b", "--copy", "d"}, 0, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Joined(c.arguments));
        const auto parsed = ParseCommandLine(c.arguments);
        const auto* options = std::get_if<CliOptions>(&parsed);
        ASSERT_NE(options, nullptr) << std::get<UsageError>(parsed).message;
        EXPECT_EQ(options->match.candidates, c.candidates);
        EXPECT_EQ(options->match.minimumScore, c.minScore);
    }
}

// The layout, system and media names here are given in other spellings and cases ("RetroArch",
// "Named_Snaps", "SMS"), and each one must resolve.
TEST(ParseCommandLineTest, ReadsTheLayoutByAnyOfItsNames) {
    // A refusal is recorded as a failure, but a default CliOptions is returned, so the test goes
    // on instead of std::get throwing on a UsageError.
    const auto parse = [](std::vector<std::string> arguments) {
        const auto parsed = ParseCommandLine(arguments);
        EXPECT_TRUE(std::holds_alternative<CliOptions>(parsed))
            << std::get<UsageError>(parsed).message;
        return std::holds_alternative<CliOptions>(parsed) ? std::get<CliOptions>(parsed)
                                                          : CliOptions{};
    };
    const CliOptions retroArch =
        parse({"--layout", "RetroArch", "--system", "Sega - Master System - Mark III", "--media",
               "Named_Snaps", "--max-width=320", "a", "b"});
    EXPECT_EQ(retroArch.layout, Layout::RetroArch);
    ASSERT_NE(retroArch.system, nullptr);
    EXPECT_EQ(retroArch.system->id, "mastersystem");
    EXPECT_EQ(retroArch.media, MediaType::Screenshot);
    EXPECT_EQ(retroArch.maxWidth, 320U);
    const CliOptions esDe = parse(
        {"--layout=es-de", "--system", "SMS", "--media", "boxfront", "a", "b", "--copy", "d"});
    EXPECT_EQ(esDe.layout, Layout::EsDe);
    // This compares pointers: "SMS" and the long RetroArch name must lead to the same entry of the
    // systems table.
    EXPECT_EQ(esDe.system, retroArch.system);
    EXPECT_EQ(esDe.media, MediaType::BoxFront);
    // Without --layout the layout stays empty (nullopt) rather than becoming Plain.
    EXPECT_EQ(parse({"a", "b"}).layout, std::nullopt);
    // The plain copies may be scaled down; a plan may name the layout --system is for.
    EXPECT_EQ(parse({"--max-width", "640", "a", "b", "--copy", "d"}).maxWidth, 640U);
    // --system is accepted without --layout when a plan is applied, whereas for a listing it needs
    // a layout other than plain.
    EXPECT_NE(parse({"--apply", "p", "a", "--copy", "d", "--system", "snes"}).system, nullptr);
    EXPECT_TRUE(parse({"--layouts"}).listLayouts);
}

// The lambda calls std::get directly, so a refused command line throws std::bad_variant_access,
// and gtest reports that as a failure of this test.
TEST(ParseCommandLineTest, MatchesByNameUnlessAskedToMatchByTitle) {
    const auto match = [](std::vector<std::string> arguments) {
        const auto parsed = ParseCommandLine(arguments);
        return std::get<CliOptions>(parsed).match.mode;
    };
    EXPECT_EQ(match({"a", "b"}), MatchMode::Name);
    // --ignore-brackets goes with name matching; with "--match title" the table of refusals
    // expects it to be refused.
    EXPECT_EQ(match({"--match", "name", "--ignore-brackets", "a", "b"}), MatchMode::Name);
    EXPECT_EQ(match({"--match=title", "a", "b", "--copy", "d", "--min-score", "1.8"}),
              MatchMode::Title);
}

// Every option is in --help, and has its entry in the man page's list of options: a line that
// starts with its names as the page marks them ("*--format*", or "*-n*, *--dry-run*").
TEST(OptionDocumentationTest, EveryOptionIsInHelpAndInTheManPage) {
    // TALLOWICK_MAN_PAGE is a path defined at build time; the whole page is read into one string
    // so it can be searched.
    std::ifstream page(TALLOWICK_MAN_PAGE);
    ASSERT_TRUE(page) << TALLOWICK_MAN_PAGE;
    const std::string manPage((std::istreambuf_iterator<char>(page)),
                              std::istreambuf_iterator<char>());
    const std::string help = HelpText();
    // An entry counts as present when its name is marked at the start of a line, as in
    // "\n*--format*". It also counts when the name follows an earlier marked name, as in "*-n*,
    // *--dry-run*".
    for (const std::string_view name : OptionNames()) {
        const std::string option(name);
        EXPECT_NE(help.find(option), std::string::npos) << option << " is not in --help";
        const bool entered = manPage.find("\n*" + option + '*') != std::string::npos ||
                             manPage.find("*, *" + option + '*') != std::string::npos;
        EXPECT_TRUE(entered) << option << " has no entry in the man page";
    }
}

// --version alone parses, with no folders, and the version text starts with the program's name.
TEST(ParseCommandLineTest, VersionNeedsNoFolders) {
    const auto parsed = ParseCommandLine(std::vector<std::string>{"--version"});
    ASSERT_TRUE(std::holds_alternative<CliOptions>(parsed));
    EXPECT_TRUE(std::get<CliOptions>(parsed).showVersion);
    EXPECT_TRUE(VersionText().starts_with("tallowick-cli ")) << VersionText();
}

// "roms", given before --collection, still becomes the ROM root. The folders after --collection
// become the art roots in their order, even with other options between them.
TEST(ParseCommandLineTest, CollectionTakesTheROMRootThenTheArtRoots) {
    const auto parsed = ParseCommandLine(std::vector<std::string>{
        "roms", "--collection", "thumbnails", "--layout", "es-de", "media", "--copy", "d"});
    const auto* options = std::get_if<CliOptions>(&parsed);
    ASSERT_NE(options, nullptr) << std::get<UsageError>(parsed).message;
    EXPECT_TRUE(options->collection);
    EXPECT_EQ(options->romRoot, "roms");
    EXPECT_EQ(options->artRoots, (std::vector<std::string>{"thumbnails", "media"}));

    // A pairing file takes the place of the roots, so no art root is set.
    const auto fromFile = ParseCommandLine(
        std::vector<std::string>{"--collection", "--pairing", "pairs.tsv", "--coverage"});
    ASSERT_NE(std::get_if<CliOptions>(&fromFile), nullptr)
        << std::get<UsageError>(fromFile).message;
    EXPECT_EQ(std::get<CliOptions>(fromFile).pairingFile, "pairs.tsv");
    EXPECT_TRUE(std::get<CliOptions>(fromFile).artRoots.empty());
}

// With --apply the single folder given becomes the source folder, and --plan-format sets how the
// plan is read.
TEST(ParseCommandLineTest, ApplyTakesAPlanAndOneFolder) {
    const auto parsed = ParseCommandLine(std::vector<std::string>{
        "--apply=plan.csv", "shots", "--copy", "dest", "--plan-format", "csv", "--dry-run"});
    const auto* options = std::get_if<CliOptions>(&parsed);
    ASSERT_NE(options, nullptr) << std::get<UsageError>(parsed).message;
    EXPECT_EQ(options->applyPlan, "plan.csv");
    EXPECT_EQ(options->planFormat, RowFormat::Csv);
    EXPECT_EQ(options->sourceFolder, "shots");
    EXPECT_EQ(options->copyFolder, "dest");
    EXPECT_TRUE(options->dryRun);
}

// Each word must occur somewhere in HelpText(); this is a substring check, not a check of its
// place.
TEST(HelpTextTest, DocumentsEveryOptionFormatAndExitStatus) {
    const std::string help = HelpText();
    for (const char* word : {"SOURCE_DIR",
                             "ROM_DIR",
                             "--ignore-brackets",
                             "--format",
                             "table",
                             "tsv",
                             "csv",
                             "json",
                             "-h, --help",
                             "Exit status",
                             "1.25",
                             "--candidates N",
                             "--min-score S",
                             "--apply PLAN",
                             "--plan-format F",
                             "--version",
                             "--copy DEST_DIR",
                             "--dry-run",
                             "--skip-existing",
                             "--match MODE",
                             "exact, title",
                             "--layout NAME",
                             "--system NAME",
                             "--media NAME",
                             "--max-width N",
                             "--layouts"}) {
        EXPECT_NE(help.find(word), std::string::npos) << word;
    }
}

// Columns are characters: UTF-8 bytes other than continuation bytes.
std::size_t Columns(std::string_view line) {
    // This counts the bytes whose top two bits are not 10. For example, "é" is C3 A9: C3 counts
    // and A9 does not, so "é" counts as one column. Characters drawn two cells wide still count as
    // one.
    return static_cast<std::size_t>(std::ranges::count_if(
        line, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// --layout's help and the paragraph on layouts name the front ends from the table, and stay
// within a terminal's 80 columns whatever names are put in.
TEST(HelpTextTest, NamesTheFrontEndsFromTheTableWithinEightyColumns) {
    // The option is found by its name through the projection &OptionSpec::name.
    const auto option = std::ranges::find(OptionTable(), "--layout", &OptionSpec::name);
    ASSERT_NE(option, OptionTable().end());
    // Each front end in the table must be named in --layout's help, so adding one to the table
    // without naming it there fails here.
    for (const FrontEnd& frontEnd : FrontEnds()) {
        EXPECT_NE(option->help.find(frontEnd.cliName), std::string_view::npos) << frontEnd.cliName;
    }
    std::istringstream optionLines{std::string(option->help)};
    for (std::string line; std::getline(optionLines, line);) {
        // With 21 columns taken by the option names, each line of this option's help may hold at
        // most 59 columns.
        EXPECT_LE(Columns(line), 80U - 21U) << line; // after the column of option names
    }

    const std::string help = HelpText();
    const std::size_t start = help.find("\nLayouts: ");
    ASSERT_NE(start, std::string::npos);
    // With start at the newline before "Layouts: " and e at the first "\n\n" after it,
    // substr(start + 1, e - start) runs from the 'L' up to and including the newline at e. If no
    // blank line follows, the length becomes huge and the rest of the help is taken.
    const std::string paragraph = help.substr(start + 1, help.find("\n\n", start) - start);
    // The paragraph must end its list of front ends with this sentence about what batocera also
    // updates.
    EXPECT_NE(paragraph.find("summary; batocera also updates the system's gamelist.xml"),
              std::string::npos)
        << paragraph;
    std::istringstream paragraphLines(paragraph);
    for (std::string line; std::getline(paragraphLines, line);) {
        EXPECT_LE(Columns(line), 80U) << line;
    }
}

} // namespace
} // namespace tallowick::cli
