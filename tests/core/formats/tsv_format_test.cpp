// SPDX-License-Identifier: MIT
#include "formats/format_test_support.h"
#include "formats/tsv_format.h"

#include <gtest/gtest.h>

namespace tallowick {
namespace {

TEST(WriteRowsTest, TsvIsOneLinePerRowByteForByte) {
    const std::vector<ResultRow> rows = {
        {"Game (USA).zip", "Game.png", "Game (USA).png", 1.625F},
        {"\xFF\xFE.zip", "\xFF\xFE.png", "\xFF\xFE.png", 2.0F},
        {"tab\there.zip", "", "", 0.0F},
        {"back\\slash\n.zip", "back\\slash\r.png", "back\\slash\n.png", 1.5F},
    };
    EXPECT_EQ(Written(rows, RowFormat::Tsv), "Game (USA).zip\tGame.png\tGame (USA).png\t1.625\n"
                                             "\xFF\xFE.zip\t\xFF\xFE.png\t\xFF\xFE.png\t2\n"
                                             "tab\\there.zip\t\t\t\n"
                                             "back\\\\slash\\n.zip\tback\\\\slash\\r.png\t"
                                             "back\\\\slash\\n.png\t1.5\n");
    EXPECT_EQ(Written({}, RowFormat::Tsv), "");
}

TEST(ReadPlanTest, TsvDecodesItsEscapesAndNamesTheLinesItCannotRead) {
    const Plan plan = ReadPlan("a.zip\ta.png\ta.png\t2\tcand.png\t1.5\n"
                               "\n"
                               "tab\\there \xff.zip\tback\\\\slash.png\tnew\\nline.png\r\n"
                               "only\ttwo\n"
                               "bad\\x.zip\ta.png\ta.png\n"
                               "none.zip\t\t\t\n",
                               RowFormat::Tsv);
    EXPECT_EQ(RowsOf(plan), (std::vector<Names>{
                                {1, "a.zip", "a.png", "a.png"},
                                {3, "tab\there \xff.zip", "back\\slash.png", "new\nline.png"},
                                {6, "none.zip", "", ""},
                            }));
    EXPECT_EQ(ProblemLines(plan), (std::vector<std::size_t>{4, 5}));
}

} // namespace
} // namespace tallowick
