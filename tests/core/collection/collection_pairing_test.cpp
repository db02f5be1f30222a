// SPDX-License-Identifier: MIT
// A collection's folders paired by system and media type, whatever layout each art root has
// (RetroArch's thumbnails, ES-DE's downloaded_media, Pegasus's media beside the ROMs), and the
// folders that pair with nothing listed with why.
#include "child_process.h"
#include "collection/collection_pairing.h"
#include "collection/pairing_file.h"
#include "layouts/systems.h"
#include "temp_dir.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

namespace tallowick {
namespace {

using testing_support::TempDir;

// Builds folder trees under a temporary root and pairs them, with "roms" as the ROM root and the
// art roots given. It then turns the result into short strings relative to the root for the tests
// to compare.
class CollectionPairingTest : public testing::Test {
protected:
    // Makes the folder `relative` (and those above it) holding `files` empty files.
    void AddFolder(const std::string& relative, int files) const {
        std::string path;
        // Makes each folder along the path that is not there yet: "roms/Genesis/media" makes
        // "roms", "roms/Genesis", then the full path. find gives npos at the last part, so min
        // clamps slash to the end; start then passes the size and the loop stops.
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

    // Art roots are given relative to the root and made absolute. The ROM root is always "roms",
    // with no listings kept and no front end.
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
            // Each pair as "system media art-folder roms/arts". A pair with 3 ROMs and 4
            // screenshots ends in "Named_Snaps 3/4"; substr drops the root and the slash after it.
            pairs.push_back(pair.system->id + ' ' + std::string(MediaTypeName(pair.media)) + ' ' +
                            pair.artFolder.substr(m_root.Path().size() + 1) + ' ' +
                            std::to_string(pair.romFiles) + '/' + std::to_string(pair.artFiles));
        }
        return pairs;
    }

    // The unpaired folders as a set, for tests that do not care about their order; each one must
    // also come with a reason.
    std::set<std::string> UnpairedFolders(const CollectionPairing& pairing) const {
        std::set<std::string> folders;
        for (const UnpairedFolder& unpaired : pairing.unpaired) {
            EXPECT_FALSE(unpaired.why.empty()) << unpaired.folder;
            folders.insert(unpaired.folder.substr(m_root.Path().size() + 1));
        }
        return folders;
    }

    // "folder: why" of each folder left unpaired, in order, the folder relative to the root.
    std::vector<std::string> Unpaired(const CollectionPairing& pairing) const {
        std::vector<std::string> folders;
        for (const UnpairedFolder& unpaired : pairing.unpaired) {
            folders.push_back(unpaired.folder.substr(m_root.Path().size() + 1) + ": " +
                              unpaired.why);
        }
        return folders;
    }

    // "system media ROM-folder-relative" of each ROM folder left without art, "-" for no media.
    std::vector<std::string> WithoutArt(const CollectionPairing& pairing) const {
        std::vector<std::string> folders;
        for (const RomsWithoutArt& folder : pairing.withoutArt) {
            folders.push_back(folder.system->id + ' ' +
                              std::string(folder.media ? MediaTypeName(*folder.media) : "-") + ' ' +
                              folder.romFolder.substr(m_root.Path().size() + 1));
        }
        return folders;
    }

    TempDir m_root;
};

TEST_F(CollectionPairingTest, PairsEachSystemAndMediaTypeWhateverTheArtRootsLayout) {
    // Master System holds 3 ROMs and Genesis 2; the file in Genesis's wheel folder is not counted
    // among its ROMs, which stay 2.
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

    // "roms" is an art root too, so the media folder beside the Genesis ROMs is found.
    const CollectionPairing pairing = Pair({"thumbnails", "downloaded_media", "roms", "snaps"});

    // Art folders of three layouts pair with the two ROM folders. The Master System screenshots
    // under downloaded_media are not among the pairs, while the thumbnails folder pairs that
    // system's screenshots.
    EXPECT_EQ(
        Described(pairing),
        (std::vector<std::string>{
            "mastersystem screenshot thumbnails/Sega - Master System - Mark III/Named_Snaps 3/4",
            "mastersystem boxfront thumbnails/Sega - Master System - Mark III/Named_Boxarts "
            "3/2",
            "megadrive title thumbnails/Sega - Mega Drive - Genesis/Named_Titles 2/1",
            "megadrive boxfront downloaded_media/megadrive/covers 2/2",
            "megadrive logo roms/Genesis/media/wheel 2/1"}));
    // Left unpaired are the bios ROM folder, art of a system with no ROM folder here, the second
    // Master System screenshot folder, a folder whose name tells no media type, and art under an
    // unknown console.
    EXPECT_EQ(
        UnpairedFolders(pairing),
        (std::set<std::string>{
            "roms/bios", "thumbnails/Nintendo - Super Nintendo Entertainment System/Named_Snaps",
            "downloaded_media/mastersystem/screenshots",
            "downloaded_media/mastersystem/odds and ends", "snaps/unknown console"}));
}

TEST_F(CollectionPairingTest, ArtFoldersNamedByMediaTypeThenSystemPairToo) {
    // Here the media type comes first and the system below it, under names unlike the ROM
    // folder's: "Super Nintendo" and "SNES" both pair with roms/snes.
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
    // Each of the three folders also gets a named pipe and a link to a file that is never made.
    for (const std::string folder :
         {"roms/Master System", "snaps/Master System", "boxart/Master System"}) {
        ASSERT_EQ(mkfifo((m_root / (folder + "/pipe.png")).c_str(), 0600), 0);
        std::filesystem::create_symlink(m_root / "nowhere.png", m_root / (folder + "/gone.png"));
    }
    // A link to a real file counts, so the snaps folder holds 2 art files: file 0 and the link to
    // it.
    std::filesystem::create_symlink(m_root / "snaps/Master System/file 0.png",
                                    m_root / "snaps/Master System/linked.png");

    const CollectionPairing pairing = Pair({"snaps", "boxart"});

    // The ROM folder counts 2, its pipe and broken link left out. The boxart folder has nothing
    // that counts, pairs with nothing and, below, is not listed as unpaired either.
    EXPECT_EQ(Described(pairing),
              std::vector<std::string>{"mastersystem screenshot snaps/Master System 2/2"});
    EXPECT_TRUE(pairing.unpaired.empty());
}

TEST_F(CollectionPairingTest, RootsThatCannotBeReadAreListed) {
    AddFolder("roms/snes", 1);

    const CollectionPairing pairing = Pair({"no such art"});

    EXPECT_TRUE(pairing.pairs.empty());
    // A root that cannot be read is listed like a folder, and roms/snes, with no art found, is
    // listed too.
    EXPECT_EQ(UnpairedFolders(pairing), (std::set<std::string>{"no such art", "roms/snes"}));
}

// Every ROM folder that holds files and that no art folder pairs with is listed with why, its
// ROMs without art of any media type; an empty one has no ROMs to tell of.
TEST_F(CollectionPairingTest, RomFoldersNoArtFolderPairsWithAreListedWithoutArt) {
    AddFolder("roms/snes", 2);
    AddFolder("roms/gba", 3);
    AddFolder("roms/Genesis", 1);
    // An empty ROM folder shows up in neither list.
    AddFolder("roms/nes", 0);
    AddFolder("snaps/snes", 2);

    const CollectionPairing pairing = Pair({"snaps"});

    EXPECT_EQ(Described(pairing), std::vector<std::string>{"snes screenshot snaps/snes 2/2"});
    EXPECT_EQ(Unpaired(pairing),
              (std::vector<std::string>{
                  "roms/gba: no art folder of the system gba is below the art roots",
                  "roms/Genesis: no art folder of the system megadrive is below the art roots"}));
    // "-" because no media type is told for a ROM folder that no art folder pairs with.
    EXPECT_EQ(WithoutArt(pairing),
              (std::vector<std::string>{"gba - roms/gba", "megadrive - roms/Genesis"}));
}

// Of two ROM folders of one system, the one named as the chosen front end names it, else the one
// with more files, else the first by name; the other is listed with why.
TEST_F(CollectionPairingTest, OfTwoRomFoldersOfOneSystemTheFrontEndsNameThenTheFullerWins) {
    // Each case gives one system's ROM folders with their file counts, an optional front end, the
    // folder expected to win and the end of the reason the loser is given.
    struct Case {
        const char* label;
        std::vector<std::pair<std::string, int>> folders;
        std::optional<Layout> frontEnd;
        std::string chosen;
        std::string because;
    };
    // In the third case neither folder is named as Batocera names Master System, as the second
    // case shows, and both hold 2 files. Name order decides: "Master System" comes before "sms",
    // since 'M' sorts before 's'.
    const std::vector<Case> cases = {
        {"more files",
         {{"MasterSystem", 1}, {"mastersystem", 40}},
         std::nullopt,
         "mastersystem",
         "which holds more files (40)"},
        {"the front end's name",
         {{"Master System", 7}, {"mastersystem", 2}},
         Layout::Batocera,
         "mastersystem",
         "named as Batocera names it"},
        {"as many files",
         {{"Master System", 2}, {"sms", 2}},
         Layout::Batocera,
         "Master System",
         "first in name order of folders holding as many files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh root per case, with one screenshot so the art side pairs with the system.
        TempDir root;
        std::filesystem::create_directories(root / "snaps/Master System");
        root.AddFile("snaps/Master System/shot.png");
        for (const auto& [name, files] : c.folders) {
            std::filesystem::create_directories(root / ("roms/" + name));
            for (int i = 0; i < files; ++i) {
                root.AddFile("roms/" + name + "/game " + std::to_string(i) + ".sms");
            }
        }
        const std::vector<std::string> artRoots = {root / "snaps"};
        const CollectionPairing pairing =
            PairCollection(BuiltInSystems(), root / "roms", artRoots, nullptr, c.frontEnd);
        ASSERT_EQ(pairing.pairs.size(), 1U);
        EXPECT_EQ(pairing.pairs[0].romFolder, root / ("roms/" + c.chosen));
        ASSERT_EQ(pairing.unpaired.size(), 1U);
        // The losing folder is the one unpaired, and its reason ends in the rule that decided.
        EXPECT_TRUE(pairing.unpaired[0].why.ends_with(", " + c.because)) << pairing.unpaired[0].why;
    }
}

// A link to a folder is followed only where it leads inside the roots: a system's folder linked
// to a folder elsewhere (the file system's root, say) is not walked, and is listed with why.
TEST_F(CollectionPairingTest, LinksLeadingOutOfTheRootsAreNotFollowed) {
    TempDir outside;
    std::filesystem::create_directories(outside / "video");
    outside.AddFile("video/clip.mp4");
    outside.AddFile("game.sms");
    AddFolder("roms/Master System", 2);
    AddFolder("roms/Master System/media/box2dfront", 1);
    AddFolder("art/snaps", 0);
    // The megadrive ROM folder is a link out of every root, to a folder holding a video and a ROM.
    // The Master System snaps are a link to a folder inside the ROM root.
    m_root.AddLink("roms/megadrive", outside.Path());
    m_root.AddLink("art/snaps/Master System", m_root / "roms/Master System/media/box2dfront");

    const CollectionPairing pairing = Pair({"roms", "art"});

    // The link inside the roots is followed. The box2dfront folder pairs as screenshots through
    // the link and as boxfront where it is, with 1 file each time, while the Master System ROM
    // count stays 2.
    EXPECT_EQ(Described(pairing),
              (std::vector<std::string>{
                  "mastersystem screenshot art/snaps/Master System 2/1",
                  "mastersystem boxfront roms/Master System/media/box2dfront 2/1"}));
    // The outside link is the only unpaired folder, and nothing it leads to appears among the
    // pairs.
    EXPECT_EQ(Unpaired(pairing),
              std::vector<std::string>{"roms/megadrive: a link to " + outside.Path() +
                                       ", outside the ROM root and the art roots: not followed"});
}

// A folder that cannot be read is listed as such, never dropped: an art folder's ROMs are
// counted without art of the media type its names tell, and the art folder of a ROM folder that
// cannot be read says so. As a user other than root, whom nothing stops.
TEST_F(CollectionPairingTest, FoldersThatCannotBeReadAreListedAndTheirRomsLeftWithoutArt) {
    AddFolder("roms/Master System", 3);
    AddFolder("roms/snes", 2);
    AddFolder("roms/Genesis", 2);
    AddFolder("art/Master System/snaps", 1);
    AddFolder("art/Master System/boxart", 1);
    AddFolder("art/snes/snaps", 1);
    AddFolder("art/Genesis", 1);
    // These three folders get no permissions at all: one art folder of a media type, one ROM
    // folder, and one art folder of a system that holds its art directly.
    for (const std::string folder : {"art/Master System/snaps", "roms/snes", "art/Genesis"}) {
        ASSERT_EQ(chmod((m_root / folder).c_str(), 0), 0);
    }
    // The root is opened to everyone, so the user the child runs as can reach the folders below
    // it.
    ASSERT_EQ(chmod(m_root.Path().c_str(), 0755), 0);

    const testing_support::ChildRun child =
        testing_support::RunInChild(testing_support::GiveUpRoot, [&] {
            const CollectionPairing pairing = Pair({"art"});
            std::string seen;
            for (const auto& lines : {Described(pairing), Unpaired(pairing), WithoutArt(pairing)}) {
                for (const std::string& line : lines) {
                    seen += line + '\n';
                }
                seen += "--\n";
            }
            return seen;
        });

    // Where root cannot be given up, the test stops here rather than check folders that root could
    // still read.
    ASSERT_TRUE(child.prepared) << "cannot give up root in a child process here";
    ASSERT_TRUE(child.finished);
    // Only Master System's boxart pairs. The three folders without permission are listed as
    // unreadable; snes's art is listed because its ROM folder cannot be read, and Genesis's ROMs
    // because their art folder cannot. Master System's ROMs lack screenshots, the type the
    // unreadable folder's name tells, and Genesis's lack art of any type.
    EXPECT_EQ(child.text, "mastersystem boxfront art/Master System/boxart 3/1\n"
                          "--\n"
                          "roms/snes: cannot list the folder: Permission denied\n"
                          "art/Genesis: cannot list the folder: Permission denied\n"
                          "art/Master System/snaps: cannot list the folder: Permission denied\n"
                          "art/snes/snaps: the ROM folder " +
                              (m_root / "roms/snes") +
                              " of the system snes cannot be read\n"
                              "roms/Genesis: its art folder " +
                              (m_root / "art/Genesis") +
                              " cannot be read\n"
                              "--\n"
                              "mastersystem screenshot roms/Master System\n"
                              "megadrive - roms/Genesis\n"
                              "--\n");
}

} // namespace
} // namespace tallowick

namespace tallowick {
namespace {

TEST(PairingFileTest, AWrittenPairingReadsBackWithItsFoldersByteForByte) {
    const SystemTable& systems = BuiltInSystems();
    CollectionPairing pairing;
    // Folder names holding a tab, a backslash, a byte that is not UTF-8 and a newline, each of
    // which the file's text has to carry through.
    pairing.pairs = {
        {systems.WithId("mastersystem"), MediaType::Screenshot, "/c/roms/Master\tSystem",
         "/c/art/back\\slash \xe9", 3, 4},
        {systems.WithId("snes"), MediaType::Logo, "/c/roms/snes", "/c/art/snes\nwheel", 1, 1}};
    // The unpaired folder is written too, but only the pairs are read back and compared.
    pairing.unpaired = {{"/c/art/odd", "no media type is told"}};

    const PairingFileRead read = ReadPairingFile(PairingFileText(pairing), systems);

    // The message is streamed only when the check fails, so front() is never called on an empty
    // list.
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
