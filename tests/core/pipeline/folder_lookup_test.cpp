// SPDX-License-Identifier: MIT
#include "pipeline/folder_lookup.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace tallowick {
namespace {

using testing_support::TempDir;

// Rows come from the ROM folder, one per ROM file, so both files in roms give two rows even where
// no picture matches.
TEST(LookUpFoldersTest, ListsBothFoldersAndGivesTheRowsTheirFilesAndTheirProblems) {
    const TempDir root;
    root.AddFolder("shots");
    root.AddFolder("roms");
    root.AddFile("shots/Game.png");
    root.AddFile("shots/Other Game.png");
    root.AddFile("roms/Game (USA).zip");
    root.AddFile("roms/Zzz.zip");

    // The trailing slash on the pictures folder still gives paths joined with a single separator,
    // as the expected sourcePaths show. Two candidates are allowed, yet only Game.png is expected
    // for the first row.
    const FolderLookup lookup =
        LookUpFolders(root / "shots/", root / "roms", {.match = {.candidates = 2}});

    EXPECT_EQ(lookup.sourcePaths,
              (std::vector<std::string>{root / "shots/Game.png", root / "shots/Other Game.png"}));
    EXPECT_EQ(lookup.romPaths,
              (std::vector<std::string>{root / "roms/Game (USA).zip", root / "roms/Zzz.zip"}));
    ASSERT_EQ(lookup.rows.size(), 2U);
    EXPECT_EQ(lookup.rows[0].newName, "Game (USA).png");
    EXPECT_EQ(lookup.rows[0].candidates, (std::vector<Candidate>{{"Game.png", 1.4F}}));
    // Zzz.zip has no picture close enough, so its closest match stays empty.
    EXPECT_EQ(lookup.rows[1].closestMatch, "");
    EXPECT_TRUE(lookup.sourceProblems.empty());
    EXPECT_TRUE(lookup.romProblems.empty());

    // A pictures folder that does not exist becomes a source problem instead of stopping the
    // lookup, so the ROM rows are still made.
    const FolderLookup missing = LookUpFolders(root / "gone", root / "roms");
    ASSERT_EQ(missing.sourceProblems.size(), 1U);
    EXPECT_EQ(missing.sourceProblems[0].kind, ListingProblem::Kind::FolderNotListed);
    EXPECT_TRUE(missing.romProblems.empty());
    EXPECT_EQ(missing.rows.size(), 2U);
}

} // namespace
} // namespace tallowick
