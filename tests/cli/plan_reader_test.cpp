// SPDX-License-Identifier: MIT
#include "cli/plan_reader.h"

#include <gtest/gtest.h>

namespace tallowick::cli {
namespace {

// One plan row as the tests compare it: the line it was read from and its three names, compared
// member by member.
struct Names {
    std::size_t line;
    std::string romName;
    std::string closestMatch;
    std::string newName;
    bool operator==(const Names&) const = default;
};

// GoogleTest calls this to print a Names in a failure message instead of dumping its bytes.
void PrintTo(const Names& n, std::ostream* out) {
    *out << n.line << ": " << n.romName << " | " << n.closestMatch << " | " << n.newName;
}

// Keeps only the line and the names of each row, so expectations need not spell out other fields.
std::vector<Names> RowsOf(const Plan& plan) {
    std::vector<Names> rows;
    for (const PlanRow& r : plan.rows) {
        rows.push_back({r.line, r.row.romName, r.row.closestMatch, r.row.newName});
    }
    return rows;
}

std::vector<std::size_t> ProblemLines(const Plan& plan) {
    std::vector<std::size_t> lines;
    for (const PlanProblem& p : plan.problems) {
        lines.push_back(p.line);
    }
    return lines;
}

// Whitespace before a '[' is passed over and still gives JSON; the header line gives CSV; a
// tab-separated line, and even empty text, gives TSV.
TEST(DetectPlanFormatTest, TellsTheFormatsApartByTheirStart) {
    EXPECT_EQ(DetectPlanFormat("[\n  {}]"), PlanFormat::Json);
    EXPECT_EQ(DetectPlanFormat("\n  [ ]"), PlanFormat::Json);
    EXPECT_EQ(DetectPlanFormat("ROM Name,Closest Match,New Name,Score\r\n"), PlanFormat::Csv);
    EXPECT_EQ(DetectPlanFormat("a.zip\ta.png\ta.png\t2\n"), PlanFormat::Tsv);
    EXPECT_EQ(DetectPlanFormat(""), PlanFormat::Tsv);
}

TEST(ReadPlanTest, TsvDecodesItsEscapesAndNamesTheLinesItCannotRead) {
    const Plan plan = ReadPlan("a.zip\ta.png\ta.png\t2\tcand.png\t1.5\n"
                               "\n"
                               "tab\\there \xff.zip\tback\\\\slash.png\tnew\\nline.png\r\n"
                               "only\ttwo\n"
                               "bad\\x.zip\ta.png\ta.png\n"
                               "none.zip\t\t\t\n",
                               PlanFormat::Tsv);
    EXPECT_EQ(RowsOf(plan), (std::vector<Names>{
                                {1, "a.zip", "a.png", "a.png"},
                                {3, "tab\there \xff.zip", "back\\slash.png", "new\nline.png"},
                                {6, "none.zip", "", ""},
                            }));
    EXPECT_EQ(ProblemLines(plan), (std::vector<std::size_t>{4, 5}));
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
                 PlanFormat::Csv);
    EXPECT_EQ(RowsOf(plan), (std::vector<Names>{
                                {2, "a.zip", "a.png", "a.png"},
                                {3, "Game, The (USA).zip", "say \"hi\".png", "Game, The.png"},
                                {4, "two.zip", "two.png", "two\nlines.png"},
                                {8, "\xff.zip", "\xff x.png", "\xff.png"},
                            }));
    EXPECT_EQ(ProblemLines(plan), (std::vector<std::size_t>{6}));

    EXPECT_EQ(ProblemLines(ReadPlan("ROM Name,New Name\r\na,b\r\n", PlanFormat::Csv)),
              (std::vector<std::size_t>{1}));
    EXPECT_EQ(ProblemLines(
                  ReadPlan("ROM Name,Closest Match,New Name\r\n\"open,a,b\r\n", PlanFormat::Csv)),
              (std::vector<std::size_t>{2}));
}

TEST(ReadPlanTest, JsonTakesTheNamesOfEachObjectAndItsLine) {
    const Plan plan = ReadPlan("[\n"
                               "  {\"romName\": \"a.zip\", \"closestMatch\": \"a.png\", "
                               "\"newName\": \"a.png\", \"score\": 2},\n"
                               "  {\"romName\": \"b.zip\", \"closestMatch\": 3},\n"
                               "  {\"newName\": \"t\\tb.png\", \"romName\": \"b.zip\",\n"
                               "   \"closestMatch\": \"b.png\", \"extra\": [1, {\"x\": 2}]}\n"
                               "]\n",
                               PlanFormat::Json);
    EXPECT_EQ(RowsOf(plan), (std::vector<Names>{
                                {2, "a.zip", "a.png", "a.png"},
                                {4, "b.zip", "b.png", "t\tb.png"},
                            }));
    EXPECT_EQ(ProblemLines(plan), (std::vector<std::size_t>{3}));
    EXPECT_EQ(ProblemLines(ReadPlan("[{\"romName\": ", PlanFormat::Json)),
              (std::vector<std::size_t>{1}));
    EXPECT_EQ(ProblemLines(ReadPlan("{}", PlanFormat::Json)), (std::vector<std::size_t>{1}));
}

} // namespace
} // namespace tallowick::cli
