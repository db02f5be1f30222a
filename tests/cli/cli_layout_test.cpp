// SPDX-License-Identifier: MIT
// tallowick-cli --layout: each front end's targets in a listing and in a dry run, the job
// stopped before any copy when the system or the media type is not known, plans that carry
// their layout to --apply, and the plain layout that changes nothing.
#include "cli/cli_app.h"
#include "cli_run.h"
#include "folder_contents.h"
#include "pictures/picture_decode.h"
#include "pictures/png_encode.h"
#include "temp_dir.h"
#include "tiny_pictures.h"
#include "tsv_reader.h"

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

namespace tallowick::cli {
namespace {

using testing_support::NamesIn;
using testing_support::ReadFile;
using testing_support::SplitTsvLine;
using testing_support::TempDir;
using testing_support::UnescapeTsv;

// Splits on '\n' with std::getline, so a trailing newline adds no empty last element and empty
// text gives an empty vector; a '\r' before the newline stays in the line.
std::vector<std::string> LinesOf(const std::string& text) {
    std::istringstream lines(text);
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);) {
        all.push_back(line);
    }
    return all;
}

// A path as a dry run shows it: the one byte of these names that is shown escaped is '\'.
std::string Shown(std::string_view path) {
    // Builds the copy byte by byte and doubles each backslash. For example, "Back\slash (USA).jpg"
    // becomes "Back\\slash (USA).jpg", matching the escaped form a dry run prints.
    std::string shown;
    for (const char c : path) {
        shown += c == '\\' ? std::string("\\\\") : std::string(1, c);
    }
    return shown;
}

// The number on the summary line that starts with `label`, or -1 without such a line.
long SummaryCount(const std::string& out, std::string_view label) {
    // Only the first line that starts with the label counts. std::stol skips the space after the
    // label, so "would copy: 12" gives 12; text that does not start with a number makes stol throw
    // rather than return -1.
    for (const std::string& line : LinesOf(out)) {
        if (line.starts_with(label)) {
            return std::stol(line.substr(label.size()));
        }
    }
    return -1;
}

// ROM names holding each byte RetroArch writes as '_' in a thumbnail's name (all but '/',
// which no file name holds), and the name it looks their thumbnails up by.
const std::pair<const char*, const char*> kThumbnailNames[] = {
    {"Rockman & Forte (Japan)", "Rockman _ Forte (Japan)"},
    {"Star*Trek (USA)", "Star_Trek (USA)"},
    {"Zork: Hunt (USA)", "Zork_ Hunt (USA)"},
    {"Back`tick (USA)", "Back_tick (USA)"},
    {"Say \"Hi\" (USA)", "Say _Hi_ (USA)"},
    {"Less<More (USA)", "Less_More (USA)"},
    {"More>Less (USA)", "More_Less (USA)"},
    {"Why? (USA)", "Why_ (USA)"},
    {"Back\\slash (USA)", "Back_slash (USA)"},
    {"Pipe|Dream (USA)", "Pipe_Dream (USA)"},
};

// A Master System collection and a folder of its screenshots, as a JPEG each, one named
// ".JPG", one PNG, and a video among them.
class CliLayoutTest : public testing::Test {
protected:
    // Makes thirteen games: the ten names of kThumbnailNames, Wonder Boy, Alpha and Alex Kidd.
    // Twelve have pictures and one has a video, which is where the counts of 12 copies and 1
    // layout skip in the tests come from.
    void SetUp() override {
        for (const char* folder :
             {"roms", "roms/Master System", "art", "art/Named_Snaps", "snaps", "dest"}) {
            m_root.AddFolder(folder);
        }
        // Each source keeps the raw ROM name, bytes included. For example, "Star*Trek (USA).jpg"
        // is the source, while the thumbnail form is only what the RetroArch layout should
        // produce.
        for (const auto& [rom, thumbnail] : kThumbnailNames) {
            AddGame(rom, std::string(rom) + ".jpg");
        }
        // The upper-case ".JPG" checks that a layout treats the extension without regard to case
        // and still writes a lower-case ".jpg" or a ".png" target.
        AddGame("Wonder Boy (USA)", "Wonder Boy (USA).JPG");
        AddGame("Alpha (USA)", "Alpha (USA).png");
        AddGame("Alex Kidd (USA)", "Alex Kidd (USA).mp4");
    }

    // Each source holds what its name says: a front end's layout reads every picture.
    void AddGame(const std::string& rom, const std::string& source) {
        m_root.AddFile("roms/Master System/" + rom + ".sms", "rom");
        // ends_with is case-sensitive, so ".JPG" falls through to the JPEG branch. Only ".png"
        // gets PNG bytes and only ".mp4" gets the text "video".
        const std::string content = source.ends_with(".png")   ? testing_support::TinyPng()
                                    : source.ends_with(".mp4") ? "video"
                                                               : testing_support::TinyJpeg();
        // The same content goes into two source folders. "Named_Snaps" is the folder name the
        // screenshot media type is read from, and "snaps" serves the tests where the system must
        // come from elsewhere.
        m_root.AddFile("art/Named_Snaps/" + source, content);
        m_root.AddFile("snaps/" + source, content);
    }

    // The ROM folder's name "Master System" is what the runs report the system mastersystem as
    // coming from.
    std::string Roms() const { return m_root / "roms/Master System"; }
    std::string Snaps() const { return m_root / "art/Named_Snaps"; }
    std::string Dest() const { return m_root / "dest"; }

    // ROM Name → Target of a listing in TSV.
    std::map<std::string, std::string> ListedTargets(const std::string& layout) const {
        // Lists in TSV, checks the eight-column header, then checks that every row names this
        // layout, mastersystem and screenshot.
        const CliRun run = RunWith({"--layout", layout, "--format", "tsv", Snaps(), Roms()});
        EXPECT_EQ(run.status, kExitSuccess) << run.err;
        const std::vector<std::string> lines = LinesOf(run.out);
        EXPECT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "ROM Name\tClosest Match\tNew Name\tTarget\tScore\tLayout\tSystem"
                                 "\tMedia");
        std::map<std::string, std::string> targets;
        // Starts at 1 to pass over the header line.
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const std::vector<std::string> fields = SplitTsvLine(lines[i]);
            EXPECT_EQ(fields.size(), 8U) << lines[i];
            EXPECT_EQ(fields[5], layout);
            EXPECT_EQ(fields[6], "mastersystem");
            EXPECT_EQ(fields[7], "screenshot");
            // Both fields are unescaped because TSV escapes bytes such as the backslash in
            // "Back\slash (USA)". The map is keyed by the ROM file name, e.g. "Alpha (USA).sms".
            targets[UnescapeTsv(fields[0])] = UnescapeTsv(fields[3]);
        }
        return targets;
    }

    TempDir m_root;
};

// One layout's expected targets, relative to the destination. convertsJpeg says whether that
// layout's JPEG sources appear as "convert" lines in a dry run; only retroarch, whose targets end
// in ".png", sets it.
struct LayoutCase {
    const char* layout;
    const char* rockman; ///< the target of the JPEG of Rockman & Forte (Japan)
    const char* wonderBoy;
    const char* alpha;
    bool convertsJpeg;
};

// Each layout's targets, as a listing shows them relative to the destination and as a dry run
// shows them whole, each picture to convert said so.
TEST_F(CliLayoutTest, EachLayoutPlacesTheCopiesWhereItsFrontEndLooks) {
    // Only retroarch renames the bytes it cannot use; the other four keep "Rockman & Forte" and
    // the source's extension. Batocera also adds "-image" to the name.
    const LayoutCase cases[] = {
        {"retroarch", "Sega - Master System - Mark III/Named_Snaps/Rockman _ Forte (Japan).png",
         "Sega - Master System - Mark III/Named_Snaps/Wonder Boy (USA).png",
         "Sega - Master System - Mark III/Named_Snaps/Alpha (USA).png", true},
        {"es-de", "mastersystem/screenshots/Rockman & Forte (Japan).jpg",
         "mastersystem/screenshots/Wonder Boy (USA).jpg",
         "mastersystem/screenshots/Alpha (USA).png", false},
        {"pegasus", "mastersystem/media/screenshot/Rockman & Forte (Japan).jpg",
         "mastersystem/media/screenshot/Wonder Boy (USA).jpg",
         "mastersystem/media/screenshot/Alpha (USA).png", false},
        {"batocera", "mastersystem/images/Rockman & Forte (Japan)-image.jpg",
         "mastersystem/images/Wonder Boy (USA)-image.jpg",
         "mastersystem/images/Alpha (USA)-image.png", false},
        {"attract-mode", "mastersystem/snap/Rockman & Forte (Japan).jpg",
         "mastersystem/snap/Wonder Boy (USA).jpg", "mastersystem/snap/Alpha (USA).png", false},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.layout);
        // operator[] inserts an empty string for a missing key. The Alex Kidd check therefore
        // passes whether the video's row has an empty target or no row at all.
        std::map<std::string, std::string> targets = ListedTargets(c.layout);
        EXPECT_EQ(targets["Rockman & Forte (Japan).sms"], c.rockman);
        EXPECT_EQ(targets["Wonder Boy (USA).sms"], c.wonderBoy);
        EXPECT_EQ(targets["Alpha (USA).sms"], c.alpha);
        EXPECT_EQ(targets["Alex Kidd (USA).sms"], "") << "a video is no screenshot";

        // Dry run (-n): the first output line must report where the system and media type were
        // found, and nothing may reach Dest.
        const CliRun run = RunWith({"--layout", c.layout, "-n", Snaps(), Roms(), "--copy", Dest()});
        EXPECT_EQ(run.status, kExitSuccess) << run.err;
        const std::vector<std::string> lines = LinesOf(run.out);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "layout " + std::string(c.layout) +
                                     ": system mastersystem (from the ROM folder 'Master "
                                     "System'), media screenshot (from the source folder "
                                     "'Named_Snaps')");
        // Kept as a set, so only the presence of each copy line is checked, not their order.
        const std::set<std::string> said(lines.begin(), lines.end());
        // Builds a dry-run line from whole escaped paths. For retroarch this gives "convert
        // <Snaps>/Rockman & Forte (Japan).jpg → <Dest>/Sega - Master System - Mark
        // III/Named_Snaps/Rockman _ Forte (Japan).png".
        const auto copyLine = [&](const std::string& source, const std::string& target,
                                  bool convert) {
            return std::string(convert ? "convert " : "") + Shown(Snaps() + '/' + source) + " → " +
                   Shown(Dest() + '/' + target);
        };
        EXPECT_TRUE(
            said.contains(copyLine("Rockman & Forte (Japan).jpg", c.rockman, c.convertsJpeg)))
            << run.out;
        EXPECT_TRUE(said.contains(copyLine("Wonder Boy (USA).JPG", c.wonderBoy, c.convertsJpeg)))
            << run.out;
        // Alpha's source is already a PNG, so no layout lists it as a conversion.
        EXPECT_TRUE(said.contains(copyLine("Alpha (USA).png", c.alpha, false))) << run.out;
        // 12 is the ten thumbnail names plus Wonder Boy and Alpha; the one layout skip is the Alex
        // Kidd video, which the error stream names.
        EXPECT_EQ(SummaryCount(run.out, "would copy:"), 12);
        EXPECT_EQ(SummaryCount(run.out, "skipped (layout):"), 1);
        EXPECT_EQ(run.err, "tallowick-cli: skipped '" + Snaps() +
                               "/Alex Kidd (USA).mp4': not a picture (screenshots were asked "
                               "for)\n");
        EXPECT_TRUE(NamesIn(Dest()).empty()) << "a dry run writes nothing";
    }
}

// Each of the ten names must map to its thumbnail form under Named_Snaps with ".png". For example,
// "Zork: Hunt (USA).sms" maps to "Zork_ Hunt (USA).png".
TEST_F(CliLayoutTest, RetroArchWritesEachOfItsBytesAsAnUnderscore) {
    std::map<std::string, std::string> targets = ListedTargets("retroarch");
    for (const auto& [rom, thumbnail] : kThumbnailNames) {
        EXPECT_EQ(targets[std::string(rom) + ".sms"],
                  "Sega - Master System - Mark III/Named_Snaps/" + std::string(thumbnail) + ".png")
            << rom;
    }
}

// Copies the ROM files straight into the folder "roms", so neither "roms" nor "snaps" names a
// system and the run must stop with a usage status.
TEST_F(CliLayoutTest, AJobWhoseSystemIsNotKnownStopsBeforeAnyCopy) {
    const std::string roms = m_root / "roms";
    // NamesIn gives the names in the "Master System" folder, each one then added under "roms/"
    // with the same content.
    for (const auto& rom : NamesIn(Roms())) {
        m_root.AddFile("roms/" + rom, "rom");
    }
    const std::string snaps = m_root / "snaps";
    // The same refusal must hold with and without --dry-run: usage status, nothing on standard
    // output, and Dest still empty.
    for (const bool dryRun : {false, true}) {
        std::vector<std::string> arguments = {"--layout", "retroarch", snaps,
                                              roms,       "--copy",    Dest()};
        if (dryRun) {
            arguments.push_back("--dry-run");
        }
        const CliRun run = RunWith(arguments);
        EXPECT_EQ(run.status, kExitUsage);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "tallowick-cli: cannot lay out the copies for retroarch: the system "
                           "is not known from the folder names 'roms' and 'snaps'; set --system "
                           "(see --layouts)\n");
        EXPECT_TRUE(NamesIn(Dest()).empty());
    }
    // The source is a newly made empty folder "stuff", so the listing knows neither the system nor
    // the media type. The message must then ask for both options.
    const CliRun listing =
        RunWith({"--layout", "es-de", "--format", "json", m_root.AddFolder("stuff"), roms});
    EXPECT_EQ(listing.status, kExitUsage);
    EXPECT_NE(listing.err.find("the system and the media type are not known"), std::string::npos)
        << listing.err;
    EXPECT_NE(listing.err.find("set --system and --media"), std::string::npos) << listing.err;

    // With --system, the system is taken from the option while the media type still comes from the
    // folder "snaps", and the twelve pictures are planned.
    const CliRun fixed = RunWith({"--layout", "retroarch", "--system", "Master System", snaps, roms,
                                  "--copy", Dest(), "-n"});
    EXPECT_EQ(fixed.status, kExitSuccess) << fixed.err;
    EXPECT_TRUE(fixed.out.starts_with("layout retroarch: system mastersystem (set by --system), "
                                      "media screenshot (from the source folder 'snaps')\n"))
        << fixed.out;
    EXPECT_EQ(SummaryCount(fixed.out, "would copy:"), 12);
}

// Each format of a listing names the target and what the rows were laid out by; the table
// says the latter once, above it.
TEST_F(CliLayoutTest, EveryFormatOfAListingNamesItsTargets) {
    // The es-de target that every format below must show for the Rockman JPEG.
    const std::string rockman = "mastersystem/screenshots/Rockman & Forte (Japan).jpg";
    const CliRun table = RunWith({"--layout", "es-de", Snaps(), Roms()});
    ASSERT_EQ(table.status, kExitSuccess) << table.err;
    const std::vector<std::string> lines = LinesOf(table.out);
    ASSERT_GE(lines.size(), 2U);
    EXPECT_TRUE(lines[0].starts_with("layout es-de: system mastersystem")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("ROM Name")) << lines[1];
    // Checks the table's column order: Target comes after New Name and before Score.
    EXPECT_LT(lines[1].find("New Name"), lines[1].find("Target"));
    EXPECT_LT(lines[1].find("Target"), lines[1].find("Score"));
    EXPECT_NE(table.out.find(rockman), std::string::npos);

    const CliRun csv = RunWith({"--layout", "es-de", "--format", "csv", Snaps(), Roms()});
    EXPECT_TRUE(
        csv.out.starts_with("ROM Name,Closest Match,New Name,Target,Score,Layout,System,Media\r\n"))
        << csv.out;
    // CSV rows end in "\r\n"; after the target come the score 2 and then the layout, system and
    // media columns.
    EXPECT_NE(csv.out.find("," + rockman + ",2,es-de,mastersystem,screenshot\r\n"),
              std::string::npos)
        << csv.out;

    const CliRun json = RunWith({"--layout", "es-de", "--format", "json", Snaps(), Roms()});
    EXPECT_NE(json.out.find("\"newName\": \"Rockman & Forte (Japan).jpg\", \"target\": \"" +
                            rockman +
                            "\", \"score\": 2, \"layout\": \"es-de\", \"system\": "
                            "\"mastersystem\", \"media\": \"screenshot\"}"),
              std::string::npos)
        << json.out;
    // The video's row is still in the JSON, with an empty target string.
    EXPECT_NE(json.out.find("\"target\": \"\""), std::string::npos) << "the video has no target";
}

// --layout plain is the program as it was: every listing and copy byte for byte the same.
TEST_F(CliLayoutTest, ThePlainLayoutChangesNothing) {
    // Covers the table, TSV, CSV with --candidates, JSON with --match, and a dry-run copy, each
    // run with and without the layout.
    const std::vector<std::vector<std::string>> runs = {
        {Snaps(), Roms()},
        {"--format", "tsv", Snaps(), Roms()},
        {"--format", "csv", "--candidates", "2", Snaps(), Roms()},
        {"--format", "json", "--match", "title", Snaps(), Roms()},
        {"-n", Snaps(), Roms(), "--copy", Dest()},
    };
    for (const std::vector<std::string>& arguments : runs) {
        std::vector<std::string> plain = arguments;
        // The layout is given as "PLAIN", so each comparison also covers the name in capitals.
        plain.insert(plain.begin(), {"--layout", "PLAIN"});
        const CliRun without = RunWith(arguments);
        const CliRun with = RunWith(plain);
        EXPECT_EQ(with.status, without.status);
        EXPECT_EQ(with.out, without.out);
        EXPECT_EQ(with.err, without.err);
        // No output may hold the word "layout", so the plain layout prints no layout line above a
        // listing or a dry run.
        EXPECT_EQ(with.out.find("layout"), std::string::npos) << with.out;
    }
}

// A plan written with a layout carries it: --apply lays its rows out as the lookup would, from
// their New Names; an option given with it takes the place of the plan's.
TEST_F(CliLayoutTest, APlanWrittenWithALayoutIsAppliedToTheSameTargets) {
    // The dry run of a direct lookup is the reference that applying each plan must reproduce.
    const CliRun lookup =
        RunWith({"--layout", "retroarch", Snaps(), Roms(), "--copy", Dest(), "--dry-run"});
    ASSERT_EQ(lookup.status, kExitSuccess) << lookup.err;
    for (const char* format : {"tsv", "csv", "json"}) {
        SCOPED_TRACE(format);
        const CliRun listing =
            RunWith({"--layout", "retroarch", "--format", format, Snaps(), Roms()});
        // The listing's output, in each format, is saved as the plan file that --apply reads.
        const std::string plan = m_root.AddFile(std::string("plan.") + format, listing.out);
        // Without --rom-dir, only the plan tells the system.
        const CliRun applied = RunWith({"--apply", plan, Snaps(), "--copy", Dest(), "--dry-run"});
        ASSERT_EQ(applied.status, kExitSuccess) << applied.err;
        std::vector<std::string> lines = LinesOf(applied.out);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "layout retroarch: system mastersystem (from the plan), media "
                                 "screenshot (from the plan)");
        // Both first lines are dropped because they differ only in where the system came from. The
        // applied run's last line is its extra summary line.
        std::vector<std::string> expected = LinesOf(lookup.out);
        expected.erase(expected.begin());
        lines.erase(lines.begin());
        lines.pop_back(); // refused (plan)
        EXPECT_EQ(lines, expected);
        EXPECT_EQ(applied.err, lookup.err);
    }
    // plan.tsv is the TSV plan written in the first pass of the loop above.
    const std::string plan = m_root / "plan.tsv";
    // --layout es-de given with --apply replaces the plan's retroarch layout, while the system
    // still comes from the plan.
    const CliRun esDe =
        RunWith({"--apply", plan, m_root / "snaps", "--copy", Dest(), "-n", "--layout", "es-de"});
    EXPECT_EQ(esDe.status, kExitSuccess) << esDe.err;
    EXPECT_TRUE(esDe.out.starts_with("layout es-de: system mastersystem (from the plan)"))
        << esDe.out;
    EXPECT_NE(esDe.out.find(Dest() + "/mastersystem/screenshots/Rockman & Forte (Japan).jpg"),
              std::string::npos)
        << esDe.out;
}

// Turns one plan row's layout into the unknown "es-df". Only that row may be refused, and the run
// must end with a failure status.
TEST_F(CliLayoutTest, APlanOfAnUnknownLayoutIsRefusedRowByRow) {
    const CliRun listing = RunWith({"--layout", "es-de", "--format", "tsv", Snaps(), Roms()});
    std::string text = listing.out;
    const std::size_t at = text.find("\tes-de\t");
    ASSERT_NE(at, std::string::npos);
    // 7 is the length of "\tes-de\t", replaced by a string of the same length.
    text.replace(at, 7, "\tes-df\t");
    const std::string plan = m_root.AddFile("plan.tsv", text);
    const CliRun run = RunWith({"--apply", plan, Snaps(), "--copy", Dest(), "-n"});
    EXPECT_EQ(run.status, kExitFailure);
    EXPECT_NE(run.err.find("plan.tsv:2: would refuse: the layout 'es-df' is none of those "
                           "tallowick-cli --layouts lists"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(SummaryCount(run.out, "refused (plan):"), 1);
    EXPECT_EQ(SummaryCount(run.out, "would copy:"), 12) << "the other rows are laid out";
}

// A picture as a file holds it: PNG, whatever its name says.
std::string PngOf(std::uint32_t width, std::uint32_t height) {
    // The pixel buffer is width × height × 3 bytes, sized in std::size_t before multiplying. For
    // example, 64 × 16 gives 3072 bytes.
    Picture picture{width, height, 3, std::vector<std::uint8_t>(std::size_t{width} * height * 3)};
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        // Fills the pixels with i × 7 cut to a byte, so the picture is not one flat colour.
        picture.pixels[i] = static_cast<std::uint8_t>(i * 7);
    }
    const std::vector<std::uint8_t> bytes = EncodePng(picture);
    return std::string(bytes.begin(), bytes.end());
}

// The source named ".jpg" holds PNG bytes, and the folder "real" names no media type, so --media
// supplies it.
TEST_F(CliLayoutTest, ACopyLandsInTheLayoutsFoldersConvertedAndScaledDown) {
    m_root.AddFolder("real");
    // A 64 × 16 picture, twice as wide as the --max-width of 32 below.
    m_root.AddFile("real/Rockman & Forte (Japan).jpg", PngOf(64, 16));
    m_root.AddFile("real/Alex Kidd (USA).mp4", "video");
    const CliRun run =
        RunWith({"--layout", "retroarch", "--media", "screenshot", "--max-width", "32",
                 "--min-score", "2", m_root / "real", Roms(), "--copy", Dest()});
    EXPECT_EQ(run.status, kExitSuccess) << run.err;
    EXPECT_TRUE(run.out.starts_with("layout retroarch: system mastersystem (from the ROM folder "
                                    "'Master System'), media screenshot (set by --media), "
                                    "pictures at most 32 pixels wide\n"))
        << run.out;
    EXPECT_EQ(SummaryCount(run.out, "copied:"), 1);
    EXPECT_EQ(SummaryCount(run.out, "converted:"), 1);
    EXPECT_EQ(SummaryCount(run.out, "skipped (layout):"), 1);
    // RetroArch's target for Rockman: its thumbnail name with ".png".
    const std::string copy =
        Dest() + "/Sega - Master System - Mark III/Named_Snaps/Rockman _ Forte (Japan).png";
    const std::string bytes = ReadFile(copy);
    const DecodedPicture decoded =
        DecodePicture(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(decoded.picture) << copy << ": " << decoded.error;
    // Scaled to 32 pixels wide while keeping its shape: 64 × 16 halves to 32 × 8.
    EXPECT_EQ(decoded.picture->width, 32U);
    EXPECT_EQ(decoded.picture->height, 8U);
}

// A run made again over its own copies leaves those that hold what it would write as they are:
// into the same destination, none goes to the trash; into the art folder itself, a picture
// converted the first time beside its source is no file to protect from the second run.
TEST_F(CliLayoutTest, ARunMadeAgainLeavesItsOwnCopiesInPlace) {
    // The art folder lies inside the destination "again" at the very path RetroArch's layout
    // writes to. Each converted ".png" thus lands beside its ".jpg" source, e.g. "Wonder Boy
    // (USA).png" beside "Wonder Boy (USA).jpg".
    const std::string named = "again/Sega - Master System - Mark III/Named_Snaps";
    std::filesystem::create_directories(m_root / named);
    m_root.AddFile(named + "/Rockman & Forte (Japan).jpg", PngOf(64, 16));
    m_root.AddFile(named + "/Wonder Boy (USA).jpg", PngOf(32, 16));
    struct Case {
        const char* label;
        std::vector<std::string> arguments;
    };
    const std::vector<Case> cases = {
        {"plain, into the same destination", {Snaps(), Roms(), "--copy", Dest()}},
        {"retroarch, into the art folder",
         {"--layout", "retroarch", m_root / named, Roms(), "--copy", m_root / "again"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const CliRun first = RunWith(c.arguments);
        ASSERT_EQ(first.status, kExitSuccess) << first.err;
        // The first run must copy something; the second must report exactly that many as already
        // in place, with none copied, replaced or failed.
        const long copies = SummaryCount(first.out, "copied:");
        ASSERT_GT(copies, 0) << first.out;

        const CliRun again = RunWith(c.arguments);

        EXPECT_EQ(again.status, kExitSuccess) << again.err;
        EXPECT_EQ(SummaryCount(again.out, "copied:"), 0) << again.out;
        EXPECT_EQ(SummaryCount(again.out, "replaced (existing):"), 0) << again.out;
        EXPECT_EQ(SummaryCount(again.out, "already in place:"), copies) << again.out;
        EXPECT_EQ(SummaryCount(again.out, "failed:"), 0) << again.out;
    }
}

// Batocera shows only what its gamelist names: the run points it at the copies, or, when it
// cannot read the one there, leaves it as it was and says so.
TEST_F(CliLayoutTest, BatoceraPointsTheGamelistAtTheCopies) {
    const std::vector<std::string> arguments = {"--layout", "batocera", Snaps(),
                                                Roms(),     "--copy",   Dest()};
    // The gamelist sits in the system's folder under the destination.
    const std::string gamelist = Dest() + "/mastersystem/gamelist.xml";
    const CliRun run = RunWith(arguments);
    EXPECT_EQ(run.status, kExitSuccess) << run.err;
    EXPECT_NE(run.out.find("\ngamelist written: " + gamelist + "\n"), std::string::npos) << run.out;
    // The gamelist names each copy relative to itself, with "&" written as the XML entity "&amp;".
    EXPECT_NE(ReadFile(gamelist).find("<image>./images/Rockman &amp; Forte (Japan)-image.jpg"
                                      "</image>"),
              std::string::npos)
        << ReadFile(gamelist);

    // A cut-off gamelist that cannot be read. The run must fail, leave these bytes untouched, and
    // not report the gamelist as written.
    m_root.AddFile("dest/mastersystem/gamelist.xml", "<gameList><game>");
    const CliRun broken = RunWith(arguments);
    EXPECT_EQ(broken.status, kExitFailure);
    EXPECT_NE(broken.err.find("tallowick-cli: warning: the gamelist '" + gamelist +
                              "' is left as it was: "),
              std::string::npos)
        << broken.err;
    EXPECT_EQ(ReadFile(gamelist), "<gameList><game>");
    EXPECT_EQ(broken.out.find("gamelist written"), std::string::npos) << broken.out;
}

// The listing must name every layout, media type and system, plus an example of RetroArch's
// underscore name. Giving --layouts together with --layout is a usage error.
TEST(CliLayoutsTest, ListsEveryLayoutAndMediaType) {
    const CliRun run = RunWith({"--layouts"});
    EXPECT_EQ(run.status, kExitSuccess);
    EXPECT_EQ(run.err, "");
    for (const char* name :
         {"plain", "retroarch", "es-de", "pegasus", "batocera", "attract-mode", "screenshot",
          "boxfront", "video", "manual", "mastersystem", "Named_Snaps/Rockman _ Forte"}) {
        EXPECT_NE(run.out.find(name), std::string::npos) << name;
    }
    EXPECT_EQ(RunWith({"--layouts", "--layout", "es-de"}).status, kExitUsage);
}

} // namespace
} // namespace tallowick::cli
