// SPDX-License-Identifier: MIT
#include "collection/collection_rows.h"
#include "layouts/systems.h"

#include <gtest/gtest.h>

namespace tallowick {
namespace {

// Builds a row with a source and a new name, standing for a matched ROM. A row from MakeResultRow
// with an empty source stands for a ROM without art in these tests.
ResultRow Matched(std::string_view rom, std::string_view source, std::string_view newName) {
    ResultRow row = MakeResultRow(rom, source, 0.9F);
    row.newName = std::string(newName);
    return row;
}

class CollectionRowsTest : public ::testing::Test {
protected:
    const System* MasterSystem() const { return BuiltInSystems().WithId("mastersystem"); }
    const System* MegaDrive() const { return BuiltInSystems().WithId("megadrive"); }

    // Pair 0 is the Master System's screenshots and pair 1 is the Mega Drive's box fronts. The
    // tests below rely on these indexes and folders.
    std::vector<CollectionPair> Pairs() const {
        return {{MasterSystem(), MediaType::Screenshot, "/roms/ms", "/art/ms/snaps", 2, 2},
                {MegaDrive(), MediaType::BoxFront, "/roms/md", "/art/md/covers", 1, 1}};
    }
};

TEST_F(CollectionRowsTest, MarksEachRowWithItsPairAndKeepsThePairsOrder) {
    const std::vector<CollectionPair> pairs = Pairs();
    // Lookups are indexed like the pairs: lookup 0 holds the Master System rows and lookup 1 the
    // Mega Drive ones.
    std::vector<FolderLookup> lookups(2);
    lookups[0].rows = {Matched("A.sms", "a.png", "A.png"), MakeResultRow("B.sms", "", 0)};
    lookups[1].rows = {Matched("C.md", "c.jpg", "C.jpg")};

    // Rows come out flattened in pair order, each marked with its pair's system id and media name.
    const std::vector<ResultRow> rows = CollectionRowsOf(pairs, lookups);

    ASSERT_EQ(rows.size(), 3U);
    EXPECT_EQ(rows[0].romName, "A.sms");
    EXPECT_EQ(rows[1].romName, "B.sms");
    EXPECT_EQ(rows[2].romName, "C.md");
    EXPECT_EQ(rows[1].system, "mastersystem");
    EXPECT_EQ(rows[1].media, "screenshot");
    EXPECT_EQ(rows[2].system, "megadrive");
    EXPECT_EQ(rows[2].media, "boxfront");
    // PairOfRow finds a pair from those marks, so a row made without them matches no pair.
    EXPECT_EQ(PairOfRow(pairs, rows[1]), 0U);
    EXPECT_EQ(PairOfRow(pairs, rows[2]), 1U);
    EXPECT_EQ(PairOfRow(pairs, MakeResultRow("D.sms", "", 0)), std::nullopt);
}

// A system's pairs, one per media type, share their ROM folder: its files are joined once.
TEST_F(CollectionRowsTest, JoinsEveryPairsRowsAndFilesAndAROMFoldersFilesOnce) {
    std::vector<CollectionPair> pairs = Pairs();
    // A second Master System pair, for box fronts, shares the ROM folder /roms/ms with pair 0 and
    // becomes index 1.
    pairs.insert(pairs.begin() + 1,
                 {MasterSystem(), MediaType::BoxFront, "/roms/ms", "/art/ms/covers", 2, 1});
    std::vector<FolderLookup> lookups(3);
    // Of each lookup's five fields, the first three are checked below as rows, source paths and
    // ROM paths.
    lookups[0] = {{Matched("A.sms", "a.png", "A.png")},
                  {"/art/ms/snaps/a.png"},
                  {"/roms/ms/A.sms", "/roms/ms/B.sms"},
                  {},
                  {}};
    lookups[1] = {{Matched("A.sms", "a.jpg", "A.jpg")},
                  {"/art/ms/covers/a.jpg"},
                  {"/roms/ms/A.sms", "/roms/ms/B.sms"},
                  {},
                  {}};
    lookups[2] = {
        {Matched("C.md", "c.jpg", "C.jpg")}, {"/art/md/covers/c.jpg"}, {"/roms/md/C.md"}, {}, {}};

    const FolderLookup joined = JoinedLookup(pairs, lookups);

    ASSERT_EQ(joined.rows.size(), 3U);
    EXPECT_EQ(joined.rows[1].media, "boxfront");
    EXPECT_EQ(joined.rows[2].system, "megadrive");
    EXPECT_EQ(joined.sourcePaths,
              (std::vector<std::string>{"/art/ms/snaps/a.png", "/art/ms/covers/a.jpg",
                                        "/art/md/covers/c.jpg"}));
    // Both Master System lookups list A.sms and B.sms, yet each appears once here, while source
    // paths keep one entry per pair.
    EXPECT_EQ(joined.romPaths,
              (std::vector<std::string>{"/roms/ms/A.sms", "/roms/ms/B.sms", "/roms/md/C.md"}));
}

// Rows in any order (a sorted review list) find their pair's folders and layout.
TEST_F(CollectionRowsTest, LaysOutEachRowForItsOwnPair) {
    const std::vector<CollectionPair> pairs = Pairs();
    // The Mega Drive row comes first, against the pairs' order, and the name with '&' shows how
    // each layout treats it.
    std::vector<ResultRow> rows = {
        Matched("C.md", "c.jpg", "C.jpg"), Matched("A & B.sms", "a.png", "A & B.png"),
        MakeResultRow("B.sms", "", 0), Matched("X.sms", "x.png", "X.png")};
    rows[0].system = "megadrive";
    rows[0].media = "boxfront";
    rows[1].system = rows[2].system = "mastersystem";
    rows[1].media = rows[2].media = "screenshot";
    rows[3].system = "mastersystem";
    rows[3].media = "logo"; // no pair of this collection

    struct Case {
        Layout layout;
        std::string_view megaDrive;
        std::string_view masterSystem;
    };
    // The RetroArch case expects '&' turned into '_' and the .jpg source given a .png name, while
    // Plain and EsDe keep both.
    for (const Case& c : std::initializer_list<Case>{
             {Layout::Plain, "megadrive/boxfront/C.jpg", "mastersystem/screenshot/A & B.png"},
             {Layout::RetroArch, "Sega - Mega Drive - Genesis/Named_Boxarts/C.png",
              "Sega - Master System - Mark III/Named_Snaps/A _ B.png"},
             {Layout::EsDe, "megadrive/covers/C.jpg", "mastersystem/screenshots/A & B.png"}}) {
        SCOPED_TRACE(std::string(c.megaDrive));
        const CollectionCopyRows laidOut(c.layout, 0, pairs, rows);

        ASSERT_EQ(laidOut.Rows().size(), rows.size());
        EXPECT_EQ(laidOut.Target(0), c.megaDrive);
        EXPECT_EQ(laidOut.Target(1), c.masterSystem);
        // Each row's source folder is its own pair's art folder, whatever its place in the list.
        EXPECT_EQ(laidOut.Rows()[0].sourceFolder, "/art/md/covers");
        EXPECT_EQ(laidOut.Rows()[1].sourceFolder, "/art/ms/snaps");
        // B.sms has no source, so it gets no target.
        EXPECT_EQ(laidOut.Target(2), "");
        EXPECT_TRUE(laidOut.Rows()[2].source.empty());
        // The logo row matches no pair, so it gets no target, a reason in skipped and no pair
        // index.
        EXPECT_EQ(laidOut.Target(3), "");
        EXPECT_FALSE(laidOut.Rows()[3].skipped.empty());
        EXPECT_EQ(laidOut.PairOf(3), std::nullopt);
    }
}

} // namespace
} // namespace tallowick
