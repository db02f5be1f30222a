// SPDX-License-Identifier: MIT
#include "layouts/systems.h"
#include "layouts/systems_text.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tallowick {
namespace {

// The six columns in the order the tests' rows fill them. The error cases below count columns
// against these six.
constexpr std::string_view kHeader = "id\tes_de\tretroarch\tbatocera\textensions\tother_names\n";

// Every name by which the table says a folder of `system` may go.
std::vector<std::string_view> FolderNames(const System& system) {
    // The id comes first, then each front end's folder cell, then the other names. A system may
    // repeat its own name across these, so duplicates are kept.
    std::vector<std::string_view> names = {system.id};
    for (const FrontEndFolder& folder : system.folders) {
        names.push_back(folder.name);
    }
    names.insert(names.end(), system.otherNames.begin(), system.otherNames.end());
    // Empty cells would otherwise enter the list as names, and an empty name names no system.
    std::erase(names, std::string_view());
    return names;
}

SystemTable ParsedTable(std::string_view text) {
    SystemTable::Read read = SystemTable::Parse(text);
    EXPECT_EQ(read.error, "");
    // On a parse error the failed EXPECT records the message and an empty table comes back. The
    // caller's own assertions then still run and fail plainly.
    return read.table.value_or(SystemTable());
}

TEST(BuiltInSystemsTest, IsTheDataFileParsedWhole) {
    const SystemTable::Read read = SystemTable::Parse(BuiltInSystemsText());
    ASSERT_TRUE(read.table.has_value()) << read.error;
    // The size check is a floor, not an exact count, so lines can be added to the data file
    // without touching this test. The second check ties the shared table to the same text.
    EXPECT_GE(read.table->Systems().size(), 60U);
    EXPECT_EQ(BuiltInSystems().Systems().size(), read.table->Systems().size());
}

// What the layouts rely on of every line: an id that can be a folder name, at least one front
// end that has the system, and extensions to look for.
TEST(BuiltInSystemsTest, EverySystemHasAnIdAFrontEndAndExtensions) {
    for (const System& system : BuiltInSystems().Systems()) {
        SCOPED_TRACE(system.id);
        // Each id leads back to its own record, which also shows that no two records share an id.
        EXPECT_EQ(BuiltInSystems().WithId(system.id), &system);
        // An id holds only ASCII lower-case letters, digits and '-', all usable in a folder name.
        EXPECT_TRUE(std::ranges::all_of(system.id, [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
        }));
        EXPECT_TRUE(std::ranges::any_of(
            system.folders, [](const FrontEndFolder& folder) { return !folder.name.empty(); }));
        EXPECT_FALSE(system.extensions.empty());
    }
}

// No name in the table is claimed by two systems: each leads back to the system it is given for.
TEST(BuiltInSystemsTest, EveryNameInTheTableNamesItsOwnSystem) {
    for (const System& system : BuiltInSystems().Systems()) {
        for (const std::string_view name : FolderNames(system)) {
            // Named must return this very record, compared by address, for the id, for each folder
            // name and for each other name.
            const System* named = BuiltInSystems().Named(name);
            EXPECT_EQ(named, &system) << '"' << name << "\" of " << system.id << " names "
                                      << (named != nullptr ? named->id : "no system");
        }
    }
}

// Matching is loose on case, spaces, underscores and surrounding blanks ("MasterSystem",
// "master_system", " snes ") but not on letters. The accented name matches, while the same name
// with its accented letter dropped matches nothing. A lone " - " names nothing.
TEST(BuiltInSystemsTest, NamesCollectionFoldersByTheirUsualNames) {
    const struct {
        std::string_view folder;
        std::string_view id; // empty for none
    } cases[] = {
        {"Master System", "mastersystem"},
        {"Sega - Master System - Mark III", "mastersystem"},
        {"SMS", "mastersystem"},
        {"mastersystem", "mastersystem"},
        {"MasterSystem", "mastersystem"},
        {"master_system", "mastersystem"},
        {"Genesis", "megadrive"},
        {"Mega Drive", "megadrive"},
        {"megadrive", "megadrive"},
        {"Nintendo - Super Nintendo Entertainment System", "snes"},
        {"SNES", "snes"},
        {" snes ", "snes"},
        {"Atari - 7800", "atari7800"},
        {"mame", "arcade"},
        {"o2em", "odyssey2"},
        {"Pokémon Mini", "pokemini"},
        {"unknown stuff", ""},
        {"Pokmon Mini", ""},
        {"", ""},
        {" - ", ""},
    };
    for (const auto& [folder, id] : cases) {
        const System* named = BuiltInSystems().Named(folder);
        EXPECT_EQ(named != nullptr ? std::string_view(named->id) : "", id) << '"' << folder << '"';
    }
}

TEST(SystemTableTest, ReadsEachColumn) {
    // Comment lines before the header are skipped, the CR of each CRLF is dropped, and a blank
    // line gives no row. A row whose cells past the id are all empty is still a system.
    const SystemTable table = ParsedTable(
        std::string("# where the names come from\n#\n") + std::string(kHeader) +
        "mastersystem\tmastersystem\tSega - Master System - Mark III\tmastersystem\tsms  zip "
        "7z\tMaster System|SMS|\r\n"
        "\r\n"
        "arcadia\t\t\t\t\t\n");
    ASSERT_EQ(table.Systems().size(), 2U);
    const System& sms = table.Systems()[0];
    EXPECT_EQ(sms.id, "mastersystem");
    EXPECT_EQ(sms.FolderIn("id"), "mastersystem");
    EXPECT_EQ(sms.FolderIn("es_de"), "mastersystem");
    EXPECT_EQ(sms.FolderIn("retroarch"), "Sega - Master System - Mark III");
    EXPECT_EQ(sms.FolderIn("batocera"), "mastersystem");
    // A column the header lacks reads as an empty folder, not as an error.
    EXPECT_EQ(sms.FolderIn("pegasus"), "");
    // Extensions split on runs of spaces, so "sms  zip 7z" gives three.
    EXPECT_EQ(sms.extensions, (std::vector<std::string>{"sms", "zip", "7z"}));
    // Other names split on '|', and the empty piece after the last '|' is dropped.
    EXPECT_EQ(sms.otherNames, (std::vector<std::string>{"Master System", "SMS"}));
    const System& arcadia = table.Systems()[1];
    EXPECT_EQ(arcadia.id, "arcadia");
    for (const std::string_view column : {"es_de", "retroarch", "batocera"}) {
        EXPECT_EQ(arcadia.FolderIn(column), "") << column;
    }
    EXPECT_TRUE(arcadia.extensions.empty() && arcadia.otherNames.empty());
    EXPECT_EQ(table.WithId("arcadia"), &arcadia);
    // WithId matches the id exactly, with no loose matching, unlike Named.
    EXPECT_EQ(table.WithId("Arcadia"), nullptr);
    // Only arcadia has empty cells, and they name nothing.
    EXPECT_EQ(table.Named(""), nullptr);
    EXPECT_EQ(table.Named("-"), nullptr);
}

// A front end's column is read by its name in the header, wherever it stands, so that a new
// front end's column needs nothing of the reader.
TEST(SystemTableTest, ReadsTheFrontEndsColumnsByTheirNames) {
    const SystemTable table =
        ParsedTable("other_names\tkodi\tid\textensions\tes_de\n"
                    "Master System|SMS\tSega Master System\tmastersystem\tsms\tms\n");
    ASSERT_EQ(table.Systems().size(), 1U);
    const System& sms = table.Systems()[0];
    EXPECT_EQ(sms.id, "mastersystem");
    // A column with an unknown header such as "kodi" is kept and can be read by its name.
    EXPECT_EQ(sms.FolderIn("kodi"), "Sega Master System");
    EXPECT_EQ(sms.FolderIn("es_de"), "ms");
    EXPECT_EQ(sms.FolderIn("retroarch"), "");
    EXPECT_EQ(sms.extensions, std::vector<std::string>{"sms"});
    EXPECT_EQ(sms.otherNames, (std::vector<std::string>{"Master System", "SMS"}));
    // Under Named's loose matching, "sega_master_system" finds the kodi folder "Sega Master
    // System", and "MS" finds the es_de folder "ms".
    EXPECT_EQ(table.Named("sega_master_system"), &sms);
    EXPECT_EQ(table.Named("MS"), &sms);
}

// A name two systems claim stands for neither, while each keeps its other names; a name one
// system gives twice is still its own.
TEST(SystemTableTest, NamesNoSystemByANameTwoClaim) {
    const SystemTable table =
        ParsedTable(std::string(kHeader) + "megadrive\tmegadrive\t\t\tmd\tMega|Genesis|GENESIS\n"
                                           "megaduck\tmegaduck\t\t\tbin\tMega|Mega Duck\n");
    // "Mega" is an other name of both lines, so it names neither of them.
    EXPECT_EQ(table.Named("mega"), nullptr);
    // "Genesis" and "GENESIS" are one name under loose matching. Both come from megadrive, so the
    // name still leads there.
    EXPECT_EQ(table.Named("genesis"), table.WithId("megadrive"));
    // "MEGA_DUCK" matches megaduck's "Mega Duck", which no other line claims.
    EXPECT_EQ(table.Named("MEGA_DUCK"), table.WithId("megaduck"));
}

TEST(SystemTableTest, RefusesAMalformedTableNamingTheLine) {
    const std::string header(kHeader);
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"# sources\nid\tes_de\tretroarch\tbatocera\textensions\n",
         "line 2: the header has no column \"other_names\""},
        {"es_de\textensions\tother_names\n", "line 1: the header has no column \"id\""},
        {"id\tes_de\tid\textensions\tother_names\n",
         "line 1: the header names the column \"id\" twice"},
        {"id\t\textensions\tother_names\n", "line 1: the header's column 2 has no name"},
        {"snes\tsnes\t\tsnes\tsfc\tSNES\n" + header,
         "line 1: the header names the column \"snes\" twice"},
        {header + "snes\tsnes\t\tsnes\tsfc\tSNES\ngb\tgb\tgb\tgb\n",
         "line 3: 4 columns where the header has 6"},
        {header + "gb\tgb\t\tgb\tgb\tGame Boy\tDMG\n", "line 2: 7 columns where the header has 6"},
        {header + "gb\tgb\t\tgb\tgb\t\nsnes\tsnes\t\tsnes\tsfc\t\n\ngb\t\t\t\tgbc\t\n",
         "line 5: the id \"gb\" is that of a line before"},
        {header + "Game Boy\tgb\t\tgb\tgb\t\n", "line 2: the id \"Game Boy\" is not lower-case"},
        {header + "\tgb\t\tgb\tgb\t\n", "line 2: the id \"\" is not lower-case"},
        {header + "gb\tgb\t\tgb\tgb .GB\t\n", "line 2: the extension \".GB\" is not lower-case"},
        {"# sources only\n", "no header line"},
        {"", "no header line"},
    };
    for (const auto& [text, error] : cases) {
        const SystemTable::Read read = SystemTable::Parse(text);
        EXPECT_FALSE(read.table.has_value()) << text;
        // Only the start of each message is checked, so the reader may add detail after it.
        EXPECT_TRUE(read.error.starts_with(error)) << read.error << "\nfor\n" << text;
    }
}

} // namespace
} // namespace tallowick
