// SPDX-License-Identifier: MIT
#include "formats/csv_format.h"
#include "formats/format_test_support.h"

#include <gtest/gtest.h>

namespace tallowick {
namespace {

TEST(WriteRowsTest, CsvFollowsRfc4180) {
    const std::vector<ResultRow> rows = {
        {"plain.zip", "plain.png", "plain.png", 2.0F},
        {"Game, The (USA).zip", "Game, The.png", "Game, The (USA).png", 1.5F},
        {"say \"hi\".zip", "", "", 0.0F},
        {"line\nbreak.zip", "cr\rname.png", "line\nbreak.png", 1.25F},
        {"tab\t and \xFF.zip", " lead.png", "tab\t and \xFF.png", 1.5F},
    };
    EXPECT_EQ(Written(rows, RowFormat::Csv),
              "ROM Name,Closest Match,New Name,Score\r\n"
              "plain.zip,plain.png,plain.png,2\r\n"
              "\"Game, The (USA).zip\",\"Game, The.png\",\"Game, The (USA).png\",1.5\r\n"
              "\"say \"\"hi\"\".zip\",,,\r\n"
              "\"line\nbreak.zip\",\"cr\rname.png\",\"line\nbreak.png\",1.25\r\n"
              "tab\t and \xFF.zip, lead.png,tab\t and \xFF.png,1.5\r\n");
    EXPECT_EQ(Written({}, RowFormat::Csv), "ROM Name,Closest Match,New Name,Score\r\n");
}

TEST(ReadPlanTest, CsvTakesItsColumnsByTheHeader) {
    const Plan plan =
        ReadPlan("Score,New Name,ROM Name,Closest Match,Note\r\n"
                 "2,a.png,a.zip,a.png,x\r\n"
                 "1.5,\"Game, The.png\",\"Game, The (USA).zip\",\"say \"\"hi\"\".png\",\r\n"
                 "1.4,\"two\nlines.png\",two.zip,two.png,\r\n"
                 "short,row\r\n"
                 "\r\n"
                 "1.3,\xff.png,\xff.zip,\xff x.png,\r\n",
                 RowFormat::Csv);
    EXPECT_EQ(RowsOf(plan), (std::vector<Names>{
                                {2, "a.zip", "a.png", "a.png"},
                                {3, "Game, The (USA).zip", "say \"hi\".png", "Game, The.png"},
                                {4, "two.zip", "two.png", "two\nlines.png"},
                                {8, "\xff.zip", "\xff x.png", "\xff.png"},
                            }));
    EXPECT_EQ(ProblemLines(plan), (std::vector<std::size_t>{6}));

    EXPECT_EQ(ProblemLines(ReadPlan("ROM Name,New Name\r\na,b\r\n", RowFormat::Csv)),
              (std::vector<std::size_t>{1}));
}

// A quote left open makes the rest of the text one field: the rows before it may be all the
// plan seems to hold, or a part. The plan is refused whole, with the line of the quote.
TEST(ReadPlanTest, CsvWithAQuoteLeftOpenIsRefusedWhole) {
    const Plan plan = ReadPlan("ROM Name,Closest Match,New Name\r\n"
                               "A.zip,a.png,A.png\r\n"
                               "\"B.zip,b.png,B.png\r\n"
                               "C.zip,c.png,C.png\r\n"
                               "D.zip,d.png,D.jpg\r\n",
                               RowFormat::Csv);

    EXPECT_TRUE(plan.refusedWhole);
    EXPECT_EQ(plan.RowCount(), 0U);
    EXPECT_TRUE(plan.warnings.empty());
    ASSERT_EQ(plan.problems.size(), 1U);
    EXPECT_EQ(plan.problems[0].line, 3U);
    EXPECT_EQ(plan.problems[0].reason,
              "a quote opened in the row on this line is never closed, so nothing after it can be "
              "read");
    EXPECT_FALSE(
        ReadPlan("ROM Name,Closest Match,New Name\r\nA.zip,a.png,A.png\r\n", RowFormat::Csv)
            .refusedWhole);
}

} // namespace
} // namespace tallowick
