// SPDX-License-Identifier: MIT
#include "formats/format_test_support.h"
#include "formats/table_format.h"

#include <sstream>

#include <gtest/gtest.h>

namespace tallowick {
namespace {

TEST(WriteRowsTest, TableShowsControlBytesAsEscapes) {
    const std::vector<ResultRow> rows{{"\x1B[2Jx\t.zip", "", "", 0}};
    EXPECT_EQ(Written(rows, RowFormat::Table), "ROM Name        Closest Match  New Name  Score\n"
                                               "\\x1B[2Jx\\t.zip\n");
}

TEST(WriteRowsTest, TableAlignsColumnsByCharacters) {
    const std::vector<ResultRow> rows = {
        {"Alpha (USA).zip", "Alpha.png", "Alpha (USA).png", 1.625F},
        {"\xC3\x89mile.zip", "", "", 0.0F}, // nine characters in ten bytes
        {"tab\there.zip", "tab.png", "tab\there.png", 2.0F},
    };
    EXPECT_EQ(Written(rows, RowFormat::Table),
              "ROM Name         Closest Match  New Name         Score\n"
              "Alpha (USA).zip  Alpha.png      Alpha (USA).png  1.625\n"
              "\xC3\x89mile.zip\n"
              "tab\\there.zip    tab.png        tab\\there.png    2\n");
    EXPECT_EQ(Written({}, RowFormat::Table), "ROM Name  Closest Match  New Name  Score\n");
}

// A collection's rows show their system and media type first, each row its own.
TEST(WriteRowsTest, TableShowsTheSystemAndMediaTypeOfACollectionsRows) {
    std::vector<ResultRow> rows = {{"Alpha.sms", "Alpha.png", "Alpha.png", 2.0F},
                                   {"Beta.md", "", "", 0.0F}};
    rows[0].system = "mastersystem";
    rows[0].media = "screenshot";
    rows[1].system = "megadrive";
    rows[1].media = "logo";
    const std::vector<std::string> targets = {"mastersystem/screenshot/Alpha.png", ""};
    const LayoutExtras layout{targets, "plain", {}, {}};
    std::ostringstream out;
    WriteRows(out, rows, RowFormat::Table, {.layout = &layout});
    EXPECT_EQ(out.str(), "System        Media       ROM Name   Closest Match  New Name   Target"
                         "                             Score\n"
                         "mastersystem  screenshot  Alpha.sms  Alpha.png      Alpha.png  "
                         "mastersystem/screenshot/Alpha.png  2\n"
                         "megadrive     logo        Beta.md\n");
}

// At a terminal of 60 columns: the widest names give way first, cut in the middle so that their
// tags stay in sight; each match is tinted as far as it can be trusted, and the escapes take no
// column.
TEST(WriteRowsTest, TableFitsItsWidthAndTintsTheMatches) {
    const std::vector<ResultRow> rows = {
        {"Alex Kidd in Miracle World (USA, Europe) (Rev 1).sms", "Alex Kidd (Japan).png",
         "Alex Kidd in Miracle World (USA, Europe) (Rev 1).png", 1.3F},
        {"Zillion.sms", "Zillion.png", "Zillion.png", 2.0F},
    };
    std::ostringstream out;
    WriteRows(out, rows, RowFormat::Table, {.tableWidth = 60, .tint = [](const ResultRow& row) {
                                                return row.score < 1.5F ? RowTint::Doubtful
                                                                        : RowTint::Strong;
                                            }});
    EXPECT_EQ(out.str(),
              "ROM Name          Closest Match     New Name          Score\n"
              "Alex Kid… 1).sms  \x1b[31mAlex Kid…an).png\x1b[0m  Alex Kid… 1).png  1.3\n"
              "Zillion.sms       \x1b[32mZillion.png\x1b[0m       Zillion.png       2\n");
}

} // namespace
} // namespace tallowick
