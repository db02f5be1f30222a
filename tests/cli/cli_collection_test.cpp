// SPDX-License-Identifier: MIT
// tallowick-cli --collection over the test collection made of the repository's name lists: the
// pairing printed first, each pair's rows those of a single-folder run of that pair, one copy
// run with one journal that --undo takes back exactly, and the errors a collection can meet.
#include "child_process.h"
#include "cli_run.h"
#include "collection/collection_pairing.h"
#include "folder_contents.h"
#include "layouts/systems.h"
#include "temp_dir.h"
#include "test_collection.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace tallowick::cli {
namespace {

using testing_support::TempDir;

// Splits text at each newline with std::getline. A last line without a newline is still kept, a
// trailing newline adds no empty line, and empty text gives no lines.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Splits a line at every tab, so there is always at least one field. For example, "a\t\tb" gives
// {"a", "", "b"} and an empty line gives {""}.
std::vector<std::string> FieldsOf(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab = line.find('\t'); tab != std::string::npos;
         start = tab + 1, tab = line.find('\t', start)) {
        fields.push_back(line.substr(start, tab - start));
    }
    fields.push_back(line.substr(start));
    return fields;
}

// Every file and folder below `root`, by its path relative to it, with its content.
std::map<std::string, std::string> TreeOf(const std::string& root) {
    // Keys are relative paths such as "mastersystem/screenshot/x.png", and a folder maps to the
    // marker "folder". Two trees compare equal only when they hold the same paths and the same
    // file contents, because the map is ordered by path.
    std::map<std::string, std::string> tree;
    // Throws std::filesystem::filesystem_error when `root` cannot be opened, so callers must pass
    // a folder that exists.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string path = std::filesystem::relative(entry.path(), root).string();
        if (entry.is_directory()) {
            tree[path] = "folder";
        } else {
            std::ifstream file(entry.path(), std::ios::binary);
            tree[path] = std::string(std::istreambuf_iterator<char>(file), {});
        }
    }
    return tree;
}

// The test collection, its journals and trash the test's own.
class CliCollectionTest : public testing::Test {
protected:
    // Runs before each test, so every run the test makes writes its journals and trash below the
    // temporary root. Journals() counts those journals under state/tallowick/runs.
    void SetUp() override {
        setenv("XDG_STATE_HOME", (m_root / "state").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
        // Builds the ROM and art folders below m_root; `pairs` is how many pairs they were made to
        // form.
        m_collection = testing_support::MakeTestCollection(m_root, 40);
        ASSERT_GE(m_collection.pairs, 20U) << "the name lists were not found";
        // The pairing the library computes on its own. The tests compare the command line's output
        // against it, pair by pair and in its order.
        m_pairing = PairCollection(BuiltInSystems(), m_root / "roms", m_collection.artRoots);
        // An empty destination; the copy tests compare its tree before and after.
        m_root.AddFolder("dest");
    }

    // The command line of the collection's job, then `more`.
    std::vector<std::string> Collection(const std::vector<std::string>& more) const {
        // Layout of the job: --collection, the ROM root, every art root, then the test's own
        // options in the order given.
        std::vector<std::string> arguments = {"--collection", m_root / "roms"};
        arguments.insert(arguments.end(), m_collection.artRoots.begin(),
                         m_collection.artRoots.end());
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    }

    // Each entry in the runs folder is one journal, written by a copy run and not by a dry run.
    // Without the folder no run has written one yet, which gives 0.
    std::size_t Journals() const {
        const std::string runs = m_root / "state/tallowick/runs";
        if (!std::filesystem::exists(runs)) {
            return 0;
        }
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(runs),
                                                      std::filesystem::directory_iterator()));
    }

    TempDir m_root;
    testing_support::TestCollection m_collection;
    CollectionPairing m_pairing;
};

// The pairing goes to standard error: one heading, one line per pair in the library's order, then
// one line per unpaired folder.
TEST_F(CliCollectionTest, PrintsThePairingFirstWithEveryFolderLeftUnpaired) {
    const CliRun run = RunWith(Collection({"--format", "tsv"}));

    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = LinesOf(run.err);
    // The 1 is the heading line and the 2 is the two unpaired folders the collection holds.
    ASSERT_EQ(lines.size(), 1 + m_collection.pairs + 2) << run.err;
    EXPECT_EQ(lines[0], "paired: " + std::to_string(m_collection.pairs) +
                            " pairs of folders, 2 folders "
                            "unpaired");
    for (std::size_t i = 0; i < m_pairing.pairs.size(); ++i) {
        const CollectionPair& pair = m_pairing.pairs[i];
        const std::string& line = lines[1 + i];
        SCOPED_TRACE(line);
        // Each pair line is indented by two spaces and begins with the system id followed by a
        // space.
        EXPECT_TRUE(line.starts_with("  " + pair.system->id + ' ')) << line;
        EXPECT_NE(line.find(" " + std::string(MediaTypeName(pair.media)) + " "), std::string::npos);
        EXPECT_NE(line.find("ROM folder '" + pair.romFolder + "' (" +
                            std::to_string(pair.romFiles) + " files)"),
                  std::string::npos);
        EXPECT_NE(line.find("art folder '" + pair.artFolder + "' (" +
                            std::to_string(pair.artFiles) + " files)"),
                  std::string::npos);
    }
    // Those the collection was made with: every type of every system, in the layouts it has.
    const std::string master = "  mastersystem  ";
    // One folder for each layout the collection uses, each of which must appear as some pair's art
    // folder.
    for (const std::string folder :
         {"thumbnails/Sega - Master System - Mark III/Named_Snaps",
          "thumbnails/Sega - Master System - Mark III/Named_Titles",
          "downloaded_media/mastersystem/covers", "roms/mastersystem/media/wheel"}) {
        EXPECT_NE(run.err.find("art folder '" + (m_root / folder) + "'"), std::string::npos)
            << folder;
    }
    // rfind(prefix, 0) == 0 is a starts-with test. The Game Boy snaps folder is unpaired, and its
    // reason follows the ": ".
    EXPECT_EQ(
        lines[lines.size() - 2].rfind(
            "unpaired: '" + (m_root / "thumbnails/Nintendo - Game Boy") + "/Named_Snaps': ", 0),
        0U)
        << lines[lines.size() - 2];
    // The misc folder comes last and is unpaired because no media type is found for its name.
    EXPECT_EQ(lines.back().rfind("unpaired: '" + (m_root / "downloaded_media/mastersystem/misc") +
                                     "': no media type",
                                 0),
              0U)
        << lines.back();
}

// One progress for the whole job: pairs done of all, and ROM files.
TEST_F(CliCollectionTest, ShowsOneProgressForAllPairsWhenAskedTo) {
    // With --progress the "looking up: " line comes after the first line, hence the leading
    // newline. The total of pairs is searched only from that line on.
    const CliRun shown = RunWith(Collection({"--format", "tsv", "--progress"}));
    EXPECT_EQ(shown.status, 0) << shown.err;
    const std::size_t line = shown.err.find("\nlooking up: ");
    ASSERT_NE(line, std::string::npos) << shown.err;
    EXPECT_NE(shown.err.find(" of " + std::to_string(m_collection.pairs) + " pairs, ", line),
              std::string::npos)
        << shown.err;

    // Standard error is reported as a terminal, yet --no-progress still keeps the progress line
    // out.
    const CliRun atTerminal =
        RunWith(Collection({"--format", "tsv", "--no-progress"}), {.out = false, .err = true});
    EXPECT_EQ(atTerminal.err.find("looking up: "), std::string::npos) << atTerminal.err;
}

// The differential test: each pair's rows in the collection's listing are, field for field,
// those of tallowick-cli over that pair's art folder and ROM folder alone.
TEST_F(CliCollectionTest, EveryPairsRowsAreThoseOfASingleFolderRunOfThePair) {
    // Both match modes must agree with single runs.
    for (const std::string mode : {"name", "title"}) {
        SCOPED_TRACE(mode);
        const CliRun run = RunWith(Collection({"--format", "tsv", "--match", mode}));
        ASSERT_EQ(run.status, 0) << run.err;
        std::map<std::pair<std::string, std::string>, std::vector<std::string>> rowsOfPair;
        const std::vector<std::string> lines = LinesOf(run.out);
        ASSERT_FALSE(lines.empty());
        for (std::size_t l = 1; l < lines.size(); ++l) {
            std::vector<std::string> fields = FieldsOf(lines[l]);
            // The last three fields are the kind ("plain"), the system and the media. Field 3 is
            // the Target, so at least 8 fields are needed before the collection's own fields are
            // taken off.
            ASSERT_GE(fields.size(), 8U) << lines[l];
            const std::string media = fields.back();
            fields.pop_back();
            const std::string system = fields.back();
            fields.pop_back();
            EXPECT_EQ(fields.back(), "plain");
            fields.pop_back();
            // After this erase, the row holds only the columns that a single run prints.
            fields.erase(fields.begin() + 3); // the Target, which a plain single run has not
            std::string row;
            for (const std::string& field : fields) {
                row += (row.empty() ? "" : "\t") + field;
            }
            // Rows are grouped by (system id, media name), keeping the listing's order within each
            // pair.
            rowsOfPair[{system, media}].push_back(row);
        }
        // Each pair has rows under its own key, and no rows fall under any other key.
        ASSERT_EQ(rowsOfPair.size(), m_pairing.pairs.size());
        for (const CollectionPair& pair : m_pairing.pairs) {
            // The art folder comes first, then the ROM folder, as a single-folder run takes them.
            const CliRun single =
                RunWith({pair.artFolder, pair.romFolder, "--format", "tsv", "--match", mode});
            ASSERT_EQ(single.status, 0) << single.err;
            const std::pair<std::string, std::string> key(pair.system->id,
                                                          MediaTypeName(pair.media));
            // The pair's rows must equal the single run's whole output, line for line and in
            // order.
            EXPECT_EQ(rowsOfPair[key], LinesOf(single.out)) << pair.artFolder;
        }
    }
}

TEST_F(CliCollectionTest, CopiesInOneRunThatTheUndoTakesBackExactly) {
    // A copy that replaces a file, which the undo must put back.
    const CliRun listing = RunWith(Collection({"--format", "tsv"}));
    std::string replaced;
    for (const std::string& line : LinesOf(listing.out)) {
        const std::vector<std::string> fields = FieldsOf(line);
        if (fields.size() > 3 && !fields[3].empty() && fields[3] != "Target") {
            replaced = fields[3];
            break;
        }
    }
    ASSERT_FALSE(replaced.empty()) << listing.out;
    // Two slashes: the Target is relative to the destination, as <system>/<type>/<name>.
    EXPECT_EQ(std::ranges::count(replaced, '/'), 2) << replaced; // <system>/<type>/<name>
    std::filesystem::create_directories(
        std::filesystem::path(m_root / "dest/" + replaced).parent_path());
    m_root.AddFile("dest/" + replaced, "kept by hand");
    // This snapshot includes the hand-made file and the folders created for it; the undo must
    // bring back exactly this.
    const auto before = TreeOf(m_root / "dest");

    // A dry run must leave the destination untouched and write no journal.
    const CliRun dryRun = RunWith(Collection({"--copy", m_root / "dest", "--dry-run"}));
    EXPECT_EQ(dryRun.status, 0) << dryRun.err;
    EXPECT_NE(dryRun.out.find("would copy:"), std::string::npos) << dryRun.out;
    EXPECT_EQ(TreeOf(m_root / "dest"), before);
    EXPECT_EQ(Journals(), 0U);

    // All pairs are copied in one process, and that process writes exactly one journal.
    const CliRun copy = RunWith(Collection({"--copy", m_root / "dest"}));
    ASSERT_EQ(copy.status, 0) << copy.err;
    // In copy mode the pairing is printed on standard output.
    EXPECT_TRUE(copy.out.starts_with("paired: ")) << copy.out;
    EXPECT_EQ(Journals(), 1U);
    const auto after = TreeOf(m_root / "dest");
    // Each pair's copies in DEST/<system>/<type>/, as many as the dry run said.
    std::size_t copies = 0;
    for (const CollectionPair& pair : m_pairing.pairs) {
        const std::string folder = pair.system->id + '/' + std::string(MediaTypeName(pair.media));
        // Only entries strictly below <system>/<type>/ are counted, so the folder itself is left
        // out.
        for (const auto& [path, content] : after) {
            copies += path.starts_with(folder + '/') ? 1 : 0;
        }
    }
    EXPECT_NE(copy.out.find("copied:"), std::string::npos);
    EXPECT_GT(copies, m_pairing.pairs.size());
    EXPECT_NE(after.at(replaced), "kept by hand");
    const std::size_t wouldCopy = dryRun.out.find("would copy:");
    const std::size_t copied = copy.out.find("copied:");
    // "would copy:" is 11 characters and "copied:" is 7. std::stoul skips the spaces before the
    // number.
    EXPECT_EQ(std::stoul(dryRun.out.substr(wouldCopy + 11)),
              std::stoul(copy.out.substr(copied + 7)));
    EXPECT_EQ(std::stoul(copy.out.substr(copied + 7)), copies);

    // Without a run id, --undo takes back the latest run. Afterwards the tree must match `before`,
    // with the hand-made file restored and the copies and their folders gone.
    const CliRun undo = RunWith({"--undo"});
    EXPECT_EQ(undo.status, 0) << undo.err;
    EXPECT_EQ(TreeOf(m_root / "dest"), before);
}

// Laid out for Batocera, each system's gamelist points at every copy of the system, of whichever
// media type, with the element of the copy's own media type.
TEST_F(CliCollectionTest, EachSystemsGamelistPointsAtItsCopiesOfEveryMediaType) {
    // A Batocera layout writes a gamelist.xml per system next to the copies.
    const CliRun copy = RunWith(Collection({"--layout", "batocera", "--copy", m_root / "dest"}));
    ASSERT_EQ(copy.status, 0) << copy.err;
    EXPECT_EQ(Journals(), 1U);

    std::size_t gamelists = 0;
    for (const auto& [path, content] : TreeOf(m_root / "dest")) {
        if (!path.ends_with("/gamelist.xml")) {
            continue;
        }
        ++gamelists;
        // The first path component is the system's folder in the destination.
        const std::string system = path.substr(0, path.find('/'));
        std::size_t copies = 0;
        // Counts every entry below that system's images/ folder, whatever its media type.
        for (const auto& [other, unused] : TreeOf(m_root / "dest/" + system)) {
            copies += other.starts_with("images/") ? 1 : 0;
        }
        std::size_t entries = 0;
        // Each element pointing at a copy has content starting with "./images/". Searching on from
        // at + 1 counts every occurrence, so the count must equal the number of copies.
        for (std::size_t at = content.find(">./images/"); at != std::string::npos;
             at = content.find(">./images/", at + 1)) {
            ++entries;
        }
        EXPECT_EQ(entries, copies) << path;
        // Each gamelist must use both the screenshot element and the title element.
        for (const std::string_view element : {"<image>./images/", "<titleshot>./images/"}) {
            EXPECT_NE(content.find(element), std::string::npos) << path << ": " << element;
        }
    }
    EXPECT_GE(gamelists, 5U);

    const CliRun undo = RunWith({"--undo"});
    EXPECT_EQ(undo.status, 0) << undo.err;
    // The destination started empty, so the undo must also remove the gamelists and every folder
    // the copy made.
    EXPECT_TRUE(TreeOf(m_root / "dest").empty());
}

TEST_F(CliCollectionTest, APlanOfTheCollectionIsAppliedEachRowFromItsPairsArtFolder) {
    // The plan is the collection's listing in CSV with the es-de layout, saved to plan.csv.
    const CliRun listing = RunWith(Collection({"--format", "csv", "--layout", "es-de"}));
    ASSERT_EQ(listing.status, 0) << listing.err;
    m_root.AddFile("plan.csv", listing.out);
    // A plain es-de copy made as the reference tree, then undone, so the apply starts from the
    // same empty destination.
    const CliRun copy = RunWith(Collection({"--copy", m_root / "dest", "--layout", "es-de"}));
    ASSERT_EQ(copy.status, 0) << copy.err;
    const auto copied = TreeOf(m_root / "dest");
    ASSERT_EQ(RunWith({"--undo"}).status, 0);

    // Applying the plan, with no --layout given, must give the very same tree as the reference
    // copy.
    const CliRun apply =
        RunWith(Collection({"--apply", m_root / "plan.csv", "--copy", m_root / "dest"}));

    EXPECT_EQ(apply.status, 0) << apply.err;
    EXPECT_EQ(TreeOf(m_root / "dest"), copied);
}

TEST_F(CliCollectionTest, ACorrectedPairingIsThePairingUsed) {
    const std::string pairingFile = m_root / "pairing.tsv";
    // Writes the pairing the command line computed, one pair per line, to pairingFile.
    const CliRun written = RunWith(Collection({"--write-pairing", pairingFile}));
    ASSERT_EQ(written.status, 0) << written.err;
    std::vector<std::string> lines = LinesOf(testing_support::ReadFile(pairingFile));
    // The pair of the Master System's screenshots taken out.
    const std::string snaps = m_root / "thumbnails/Sega - Master System - Mark III/Named_Snaps";
    std::string corrected;
    for (const std::string& line : lines) {
        // Drops every line that names the snaps folder and keeps the rest, each ended by a
        // newline.
        corrected += line.find(snaps) == std::string::npos ? line + '\n' : "";
    }
    m_root.AddFile("corrected.tsv", corrected);

    // No roots are given: with --pairing, the pairs come from the file alone.
    const CliRun run =
        RunWith({"--collection", "--pairing", m_root / "corrected.tsv", "--format", "tsv"});

    ASSERT_EQ(run.status, 0) << run.err;
    // One pair fewer, and no folder reported as unpaired when the pairing is read from a file.
    EXPECT_TRUE(run.err.starts_with("paired: " + std::to_string(m_collection.pairs - 1) +
                                    " pairs of folders, 0 folders unpaired\n"))
        << run.err;
    // The media and system are the last two fields, so a tab before and a newline after anchor the
    // match to them. Screenshot rows are gone while title rows remain.
    EXPECT_EQ(run.out.find("\tmastersystem\tscreenshot\n"), std::string::npos);
    EXPECT_NE(run.out.find("\tmastersystem\ttitle\n"), std::string::npos);
}

TEST_F(CliCollectionTest, TheCoverageAndTheMissingListCountTheRowsWithoutArt) {
    const CliRun listing = RunWith(Collection({"--format", "tsv"}));
    std::size_t withoutArt = 0;
    for (const std::string& line : LinesOf(listing.out)) {
        // A row without art has an empty field 1.
        withoutArt += FieldsOf(line)[1].empty() ? 1 : 0;
    }
    ASSERT_GT(withoutArt, 0U);

    // --coverage prints the table on standard output; --missing writes the missing list to the
    // named file.
    const CliRun run = RunWith(Collection({"--coverage", "--missing", m_root / "missing.tsv"}));

    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> table = LinesOf(run.out);
    // The table has one heading, one row per pair, and a total row.
    ASSERT_EQ(table.size(), 1 + m_collection.pairs + 1) << run.out;
    EXPECT_EQ(table[0], "System        Media       ROMs  Matched  Doubtful  Without art");
    EXPECT_TRUE(table.back().starts_with("total")) << table.back();
    // The total row ends with the count of rows without art found in the listing.
    EXPECT_TRUE(table.back().ends_with(" " + std::to_string(withoutArt))) << table.back();
    const std::vector<std::string> missing =
        LinesOf(testing_support::ReadFile(m_root / "missing.tsv"));
    // The missing list has a heading plus one line per ROM without art.
    ASSERT_EQ(missing.size(), 1 + withoutArt);
    EXPECT_EQ(missing[0], "System\tMedia\tROM Name");

    // On standard output, the missing list stands alone.
    const CliRun toOutput = RunWith(Collection({"--missing", "-"}));
    ASSERT_EQ(toOutput.status, 0) << toOutput.err;
    EXPECT_EQ(LinesOf(toOutput.out), missing);
}

TEST_F(CliCollectionTest, SaysWhatIsWrongWithItsFolders) {
    m_root.AddFile(
        "bad pairing.tsv",
        "# a comment\nmastersystem\tscreenshot\t/roms\nnosuchsystem\tscreenshot\t/r\t/a\n");
    m_root.AddFile("a file", "");
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::vector<std::string> said;
    };
    // Status 2 goes with a pairing file or a ROM root that cannot be used. Status 1 goes with an
    // unreadable art root, where the run goes on without that root.
    const std::vector<Case> cases = {
        {{"--collection", "--pairing", m_root / "bad pairing.tsv"},
         2,
         {"line 2: ", "line 3: ", "correct the lines named"}},
        {{"--collection", m_root / "a file", m_root / "thumbnails"},
         2,
         {"cannot read the ROM root folder '" + (m_root / "a file") + "'"}},
        {{"--collection", m_root / "roms", m_root / "missing", m_root / "thumbnails", "--format",
          "tsv"},
         1,
         {"cannot read the art root '" + (m_root / "missing") + "'",
          "the other roots are paired without it", "unpaired: '" + (m_root / "missing") + "'"}},
    };
    for (const Case& c : cases) {
        // Element 1 tells the cases apart: "--pairing", the plain file, or the ROM root.
        SCOPED_TRACE(c.arguments[1]);
        const CliRun run = RunWith(c.arguments);
        EXPECT_EQ(run.status, c.status) << run.err;
        for (const std::string& said : c.said) {
            EXPECT_NE(run.err.find(said), std::string::npos) << said << '\n' << run.err;
        }
    }
    // The other roots still paired and looked up.
    const CliRun run = RunWith(cases[2].arguments);
    EXPECT_NE(run.out.find("\tmastersystem\tscreenshot\n"), std::string::npos);
}

// The reports leave nothing out: the ROMs of a system no art folder pairs with, and of one whose
// art folder cannot be read, are in the coverage and the missing list; the folder that cannot
// be read is named and fails the run. As a user other than root, whom nothing stops.
TEST(CliCollectionReportsTest, RomsWithoutAnArtFolderAndFoldersThatCannotBeReadAreReported) {
    // No fixture here, so this test sets up its own tree.
    TempDir root;
    for (const char* folder : {"roms", "roms/mastersystem", "roms/gba", "art", "art/mastersystem",
                               "art/mastersystem/screenshots", "art/mastersystem/covers"}) {
        root.AddFolder(folder);
    }
    root.AddFile("roms/mastersystem/Alex Kidd (USA).sms");
    root.AddFile("roms/gba/Tetris (USA).gba");
    root.AddFile("roms/gba/Zelda (USA).gba");
    root.AddFile("art/mastersystem/screenshots/Alex Kidd (USA).png");
    root.AddFile("art/mastersystem/covers/Alex Kidd (USA).png");
    // Mode 0 on covers means a user other than root cannot list it.
    ASSERT_EQ(chmod((root / "art/mastersystem/covers").c_str(), 0), 0);
    // Opens the temporary root to others so that the child, once it has given up root, can still
    // reach the folders.
    ASSERT_EQ(chmod(root.Path().c_str(), 0755), 0);

    // The child packs the status, standard error, a "--" line and standard output into one text,
    // to be compared whole.
    const testing_support::ChildRun child =
        testing_support::RunInChild(testing_support::GiveUpRoot, [&] {
            const CliRun run = RunWith(
                {"--collection", root / "roms", root / "art", "--coverage", "--missing", "-"});
            return std::to_string(run.status) + '\n' + run.err + "--\n" + run.out;
        });

    // `prepared` is false when the child could not give up root; without that the unreadable
    // folder would be read.
    ASSERT_TRUE(child.prepared) << "cannot give up root in a child process here";
    ASSERT_TRUE(child.finished);
    const std::string covers = root / "art/mastersystem/covers";
    const std::string unread = "cannot list the folder: Permission denied";
    std::string said = "1\n";
    // The unreadable folder is reported once before the pairing and again as unpaired.
    said += "tallowick-cli: '" + covers + "' " + unread + "\n";
    said += "paired: 1 pair of folders, 2 folders unpaired\n";
    said += "  mastersystem  screenshot  ROM folder '" + (root / "roms/mastersystem") +
            "' (1 file), art folder '" + (root / "art/mastersystem/screenshots") + "' (1 file)\n";
    said += "unpaired: '" + covers + "': " + unread + "\n";
    said += "unpaired: '" + (root / "roms/gba") +
            "': no art folder of the system gba is below the art roots\n";
    said += "--\n";
    // gba has no art folder, so its media is "-" and both of its ROMs are without art. The
    // unreadable covers still count as boxfront for Alex Kidd, giving totals of 4 ROMs, 1 matched
    // and 3 without art.
    said += "System        Media       ROMs  Matched  Doubtful  Without art\n"
            "mastersystem  screenshot     1        1         0            0\n"
            "gba           -              2        0         0            2\n"
            "mastersystem  boxfront       1        0         0            1\n"
            "total                        4        1         0            3\n";
    // The gba lines leave the media field empty.
    said += "System\tMedia\tROM Name\n"
            "gba\t\tTetris (USA).gba\n"
            "gba\t\tZelda (USA).gba\n"
            "mastersystem\tboxfront\tAlex Kidd (USA).sms\n";
    EXPECT_EQ(child.text, said);
}

} // namespace
} // namespace tallowick::cli
