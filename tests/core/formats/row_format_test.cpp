// SPDX-License-Identifier: MIT
#include "formats/row_format.h"

#include <gtest/gtest.h>

namespace tallowick {
namespace {

TEST(ParseRowFormatTest, KnowsTheFiveNames) {
    EXPECT_EQ(ParseRowFormat("table"), RowFormat::Table);
    EXPECT_EQ(ParseRowFormat("tsv"), RowFormat::Tsv);
    EXPECT_EQ(ParseRowFormat("csv"), RowFormat::Csv);
    EXPECT_EQ(ParseRowFormat("json"), RowFormat::Json);
    EXPECT_EQ(ParseRowFormat("jsonl"), RowFormat::JsonLines);
    for (const char* unknown : {"", "TSV", "tsv ", "xml", "JSONL", "json lines"}) {
        EXPECT_EQ(ParseRowFormat(unknown), std::nullopt) << unknown;
    }
}

TEST(DetectRowFormatTest, TellsTheFormatsApartByTheirStart) {
    EXPECT_EQ(DetectRowFormat("[\n  {}]"), RowFormat::Json);
    EXPECT_EQ(DetectRowFormat("\n  [ ]"), RowFormat::Json);
    EXPECT_EQ(DetectRowFormat("ROM Name,Closest Match,New Name,Score\r\n"), RowFormat::Csv);
    EXPECT_EQ(DetectRowFormat("a.zip\ta.png\ta.png\t2\n"), RowFormat::Tsv);
    EXPECT_EQ(DetectRowFormat(""), RowFormat::Tsv);
    // Rows whose ROM Names look like the start of the other formats.
    EXPECT_EQ(DetectRowFormat("[BIOS] Atari 7800 (Europe).a78\t[BIOS] Atari 7800.png\t"
                              "[BIOS] Atari 7800 (Europe).png\t1.8\n"),
              RowFormat::Tsv);
    EXPECT_EQ(DetectRowFormat("\n[\t{x}.png\t[.png\t1.3\n"), RowFormat::Tsv);
    EXPECT_EQ(DetectRowFormat("ROM Name,Closest Match,New Name.zip\ta.png\ta.png\t1.3\n"),
              RowFormat::Tsv);
}

} // namespace
} // namespace tallowick
