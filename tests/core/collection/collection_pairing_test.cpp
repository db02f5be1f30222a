// SPDX-License-Identifier: MIT
// A collection's folders paired by system and media type, whatever layout each art root has
// (RetroArch's thumbnails, ES-DE's downloaded_media, Pegasus's media beside the ROMs), and the
// folders that pair with nothing listed with why.
#include "collection/collection_pairing.h"
#include "collection/pairing_file.h"
#include "layouts/systems.h"
#include "temp_dir.h"

#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

namespace tallowick {
namespace {

using testing_support::TempDir;

class CollectionPairingTest : public testing::Test {
protected:
    // Makes the folder `relative` (and those above it) holding `files` empty files.
    void AddFolder(const std::string& relative, int files) const {
        std::string path;
        for (std::size_t start = 0; start <= relative.size();) {
            const std::size_t slash = std::min(relative.find('/', start), relative.size());
            path = relative.substr(0, slash);
            if (!std::filesystem::exists(m_root / path)) {
                m_root.AddFolder(path);
            }
            start = slash + 1;
        }
        for (int i = 0; i < files; ++i) {
            m_root.AddFile(relative + "/file " + std::to_string(i) + ".png");
        }
    }

    CollectionPairing Pair(const std::vector<std::string>& artRoots) const {
        std::vector<std::string> roots;
        for (const std::string& root : artRoots) {
            roots.push_back(m_root / root);
        }
        return PairCollection(BuiltInSystems(), m_root / "roms", roots);
    }

    // "system media art-folder-relative" of each pair.
    std::vector<std::string> Described(const CollectionPairing& pairing) const {
        std::vector<std::string> pairs;
        for (const CollectionPair& pair : pairing.pairs) {
            pairs.push_back(pair.system->id + ' ' + std::string(MediaTypeName(pair.media)) + ' ' +
                            pair.artFolder.substr(m_root.Path().size() + 1) + ' ' +
                            std::to_string(pair.romFiles) + '/' + std::to_string(pair.artFiles));
        }
        return pairs;
    }

    std::set<std::string> UnpairedFolders(const CollectionPairing& pairing) const {
        std::set<std::string> folders;
        for (const UnpairedFolder& unpaired : pairing.unpaired) {
            EXPECT_FALSE(unpaired.why.empty()) << unpaired.folder;
            folders.insert(unpaired.folder.substr(m_root.Path().size() + 1));
        }
        return folders;
    }

    TempDir m_root;
};

TEST_F(CollectionPairingTest, PairsEachSystemAndMediaTypeWhateverTheArtRootsLayout) {
    AddFolder("roms/Master System", 3);
    AddFolder("roms/Genesis", 2);
    AddFolder("roms/Genesis/media/wheel", 1); // Pegasus's media beside the ROMs
    AddFolder("roms/bios", 1);
    AddFolder("thumbnails/Sega - Master System - Mark III/Named_Snaps", 4);
    AddFolder("thumbnails/Sega - Master System - Mark III/Named_Boxarts", 2);
    AddFolder("thumbnails/Sega - Mega Drive - Genesis/Named_Titles", 1);
    AddFolder("thumbnails/Nintendo - Super Nintendo Entertainment System/Named_Snaps", 1);
    AddFolder("downloaded_media/megadrive/covers", 2);
    AddFolder("downloaded_media/mastersystem/screenshots", 1);
    AddFolder("downloaded_media/mastersystem/odds and ends", 1);
    AddFolder("snaps/unknown console", 1);

    const CollectionPairing pairing = Pair({"thumbnails", "downloaded_media", "roms", "snaps"});

    EXPECT_EQ(
        Described(pairing),
        (std::vector<std::string>{
            "mastersystem screenshot thumbnails/Sega - Master System - Mark III/Named_Snaps 3/4",
            "mastersystem boxfront thumbnails/Sega - Master System - Mark III/Named_Boxarts "
            "3/2",
            "megadrive title thumbnails/Sega - Mega Drive - Genesis/Named_Titles 2/1",
            "megadrive boxfront downloaded_media/megadrive/covers 2/2",
            "megadrive logo roms/Genesis/media/wheel 2/1"}));
    EXPECT_EQ(
        UnpairedFolders(pairing),
        (std::set<std::string>{
            "roms/bios", "thumbnails/Nintendo - Super Nintendo Entertainment System/Named_Snaps",
            "downloaded_media/mastersystem/screenshots",
            "downloaded_media/mastersystem/odds and ends", "snaps/unknown console"}));
}

TEST_F(CollectionPairingTest, ArtFoldersNamedByMediaTypeThenSystemPairToo) {
    AddFolder("roms/snes", 2);
    AddFolder("snaps/Super Nintendo", 2);
    AddFolder("art/boxarts/SNES", 1);

    EXPECT_EQ(Described(Pair({"snaps", "art"})),
              (std::vector<std::string>{"snes screenshot snaps/Super Nintendo 2/2",
                                        "snes boxfront art/boxarts/SNES 2/1"}));
}

// A folder's files are its regular files and links to them: a named pipe or a link that points
// nowhere is no art, and a folder holding only such things pairs with nothing.
TEST_F(CollectionPairingTest, CountsRegularFilesAndLinksToThemOnly) {
    AddFolder("roms/Master System", 2);
    AddFolder("snaps/Master System", 1);
    AddFolder("boxart/Master System", 0);
    for (const std::string folder :
         {"roms/Master System", "snaps/Master System", "boxart/Master System"}) {
        ASSERT_EQ(mkfifo((m_root / (folder + "/pipe.png")).c_str(), 0600), 0);
        std::filesystem::create_symlink(m_root / "nowhere.png", m_root / (folder + "/gone.png"));
    }
    std::filesystem::create_symlink(m_root / "snaps/Master System/file 0.png",
                                    m_root / "snaps/Master System/linked.png");

    const CollectionPairing pairing = Pair({"snaps", "boxart"});

    EXPECT_EQ(Described(pairing),
              std::vector<std::string>{"mastersystem screenshot snaps/Master System 2/2"});
    EXPECT_TRUE(pairing.unpaired.empty());
}

TEST_F(CollectionPairingTest, RootsThatCannotBeReadAreListed) {
    AddFolder("roms/snes", 1);

    const CollectionPairing pairing = Pair({"no such art"});

    EXPECT_TRUE(pairing.pairs.empty());
    EXPECT_EQ(UnpairedFolders(pairing), std::set<std::string>{"no such art"});
}

} // namespace
} // namespace tallowick

namespace tallowick {
namespace {

TEST(PairingFileTest, AWrittenPairingReadsBackWithItsFoldersByteForByte) {
    const SystemTable& systems = BuiltInSystems();
    CollectionPairing pairing;
    pairing.pairs = {
        {systems.WithId("mastersystem"), MediaType::Screenshot, "/c/roms/Master\tSystem",
         "/c/art/back\\slash \xe9", 3, 4},
        {systems.WithId("snes"), MediaType::Logo, "/c/roms/snes", "/c/art/snes\nwheel", 1, 1}};
    pairing.unpaired = {{"/c/art/odd", "no media type is told"}};

    const PairingFileRead read = ReadPairingFile(PairingFileText(pairing), systems);

    EXPECT_TRUE(read.errors.empty()) << read.errors.front();
    ASSERT_EQ(read.pairs.size(), 2U);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(read.pairs[i].system, pairing.pairs[i].system);
        EXPECT_EQ(read.pairs[i].media, pairing.pairs[i].media);
        EXPECT_EQ(read.pairs[i].romFolder, pairing.pairs[i].romFolder);
        EXPECT_EQ(read.pairs[i].artFolder, pairing.pairs[i].artFolder);
    }
}

TEST(PairingFileTest, LinesThatCannotBeUsedAreNamedWithWhy) {
    const PairingFileRead read = ReadPairingFile("# comment\n"
                                                 "Genesis\tcovers\t/r/md\t/a/md\n"
                                                 "gen x\tscreenshot\t/r\t/a\n"
                                                 "snes\tcoasters\t/r\t/a\n"
                                                 "snes\tsnaps\t/r\n"
                                                 "\n"
                                                 "megadrive\tboxfront\t/r/md\t/a/other\n"
                                                 "snes\tsnaps\t/r\\q\t/a\n",
                                                 BuiltInSystems());

    ASSERT_EQ(read.pairs.size(), 1U);
    EXPECT_EQ(read.pairs[0].system->id, "megadrive");
    EXPECT_EQ(read.pairs[0].media, MediaType::BoxFront);
    ASSERT_EQ(read.errors.size(), 5U);
    const std::vector<std::string> starts = {"line 3: no system", "line 4: no media type",
                                             "line 5: expected", "line 7: the boxfront",
                                             "line 8: a folder"};
    for (std::size_t i = 0; i < starts.size(); ++i) {
        EXPECT_TRUE(read.errors[i].starts_with(starts[i])) << read.errors[i];
    }
}

} // namespace
} // namespace tallowick
