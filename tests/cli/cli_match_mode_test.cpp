// SPDX-License-Identifier: MIT
// tallowick-cli --match on every real name list: matching by name prints, byte for byte, the
// rows the program printed before matching by title was added (their digests are in
// data/name_mode_rows.txt, written by data/name_mode_rows.py with that program), and matching
// by title takes every picture named after its ROM.
#include "cli_run.h"
#include "matching/title_key.h"
#include "rows/name_parts.h"
#include "temp_dir.h"
#include "tsv_reader.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

namespace tallowick::cli {
namespace {

using testing_support::SplitTsvLine;
using testing_support::TempDir;
using testing_support::UnescapeTsv;

std::uint64_t Fnv1a64(std::string_view bytes) {
    std::uint64_t digest = 0xCBF29CE484222325U;
    for (const char byte : bytes) {
        digest = (digest ^ static_cast<unsigned char>(byte)) * 0x100000001B3U;
    }
    return digest;
}

std::string Hex(std::uint64_t value) {
    std::ostringstream text;
    text << std::hex;
    text.width(16);
    text.fill('0');
    text << value;
    return text.str();
}

// One line of data/name_mode_rows.txt.
struct ExpectedRows {
    std::string list;
    bool ignoreBrackets = false;
    std::string digest;
};

std::map<std::string, std::vector<ExpectedRows>> ExpectedBySystem() {
    std::ifstream in(TEST_DATA_DIR "/name_mode_rows.txt");
    std::map<std::string, std::vector<ExpectedRows>> bySystem;
    std::string system;
    std::string option;
    ExpectedRows rows;
    while (in >> system >> rows.list >> option >> rows.digest) {
        rows.ignoreBrackets = option == "on";
        bySystem[system].push_back(rows);
    }
    return bySystem;
}

std::vector<std::string> ReadNames(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) {
            names.push_back(line);
        }
    }
    return names;
}

std::string FolderOf(const TempDir& root, const std::string& name,
                     const std::vector<std::string>& files) {
    const std::string folder = root.AddFolder(name);
    for (const std::string& file : files) {
        root.AddFile(name + '/' + file);
    }
    return folder;
}

// The base name as the exact step of matching by title compares it last.
std::string FoldedForm(std::string_view base) {
    std::string form = ThumbnailFormOf(base);
    for (char& c : form) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return form;
}

// Checks that every ROM whose picture is in the folder, by the thumbnail folders' rule or in
// another case, gets a picture of that name; gives the number of such ROMs.
std::size_t ExpectEveryPictureNamedAfterItsRomTaken(const std::string& tsv,
                                                    const std::vector<std::string>& sources) {
    std::set<std::string> forms;
    for (const std::string& source : sources) {
        forms.insert(FoldedForm(BaseNameOf(source)));
    }
    std::istringstream lines(tsv);
    std::size_t named = 0;
    for (std::string line; std::getline(lines, line);) {
        const auto fields = SplitTsvLine(line);
        if (fields.size() < 5) {
            ADD_FAILURE() << "no match field: " << line;
            continue;
        }
        const std::string romBase(Trim(BaseNameOf(UnescapeTsv(fields[0]))));
        if (forms.contains(FoldedForm(romBase))) {
            ++named;
            EXPECT_EQ(fields[4], "exact") << line;
            EXPECT_EQ(FoldedForm(BaseNameOf(UnescapeTsv(fields[1]))), FoldedForm(romBase)) << line;
        }
    }
    return named;
}

class CliMatchModeTest : public testing::TestWithParam<std::string> {};

TEST_P(CliMatchModeTest, NameModeKeepsItsRowsAndTitleModeTakesEveryPictureNamedAfterItsRom) {
    const char* dataDir = std::getenv("TALLOWICK_DATA_DIR");
    const std::string lists = dataDir == nullptr ? "" : std::string(dataDir) + '/' + GetParam();
    const auto romNames = ReadNames(lists + "/roms.txt");
    if (romNames.empty()) {
        FAIL() << "the name lists are not at '" << lists << "' (TALLOWICK_DATA_DIR)";
    }
    const TempDir root;
    const std::string roms = FolderOf(root, "roms", romNames);
    std::string lastList;
    std::string shots;
    std::vector<std::string> sources;
    std::size_t named = 0;
    const auto expectedBySystem = ExpectedBySystem();
    for (const ExpectedRows& expected : expectedBySystem.at(GetParam())) {
        SCOPED_TRACE(expected.list + (expected.ignoreBrackets ? ", brackets ignored" : ""));
        if (expected.list != lastList) {
            sources = ReadNames(lists + '/' + expected.list);
            shots = FolderOf(root, expected.list, sources);
            lastList = expected.list;
        }
        std::vector<std::string> arguments{"--match", "name", "--format", "tsv", shots, roms};
        if (expected.ignoreBrackets) {
            arguments.insert(arguments.begin(), "--ignore-brackets");
        }
        const CliRun byName = RunWith(arguments);
        ASSERT_EQ(byName.status, kExitSuccess) << byName.err;
        EXPECT_EQ(Hex(Fnv1a64(byName.out)), expected.digest);
        if (!expected.ignoreBrackets) {
            const CliRun byTitle = RunWith({"--match", "title", "--format", "tsv", shots, roms});
            ASSERT_EQ(byTitle.status, kExitSuccess) << byTitle.err;
            named += ExpectEveryPictureNamedAfterItsRomTaken(byTitle.out, sources);
        }
    }
    // Every system has pictures or companion files named after its ROMs.
    EXPECT_GT(named, 0U);
}

// A listing by title, with its match field, is a plan --apply reads like any other.
TEST(CliMatchModeApplyTest, AListingByTitleIsAPlan) {
    const TempDir root;
    const std::string shots = FolderOf(root, "shots", {"Game (Europe).png", "Q_A (Japan).png"});
    const std::string roms = FolderOf(root, "roms", {"Game (USA).zip", "Q&A (Japan).zip"});
    const std::string dest = root.AddFolder("dest");
    for (const char* format : {"tsv", "csv", "json"}) {
        SCOPED_TRACE(format);
        const CliRun listing = RunWith({"--match", "title", "--format", format, shots, roms});
        ASSERT_EQ(listing.status, kExitSuccess) << listing.err;
        const std::string plan = root.AddFile(std::string("plan.") + format, listing.out);
        const CliRun applied = RunWith({"--apply", plan, "--dry-run", shots, "--copy", dest});
        EXPECT_EQ(applied.status, kExitSuccess) << applied.err;
        EXPECT_NE(applied.out.find("would copy:                 2"), std::string::npos)
            << applied.out;
    }
}

INSTANTIATE_TEST_SUITE_P(NameLists, CliMatchModeTest,
                         testing::Values("arcade", "atari7800", "colecovision", "gba", "lynx",
                                         "mastersystem", "megadrive", "nes", "ngpc", "sega32x",
                                         "sg1000", "snes"));

} // namespace
} // namespace tallowick::cli
