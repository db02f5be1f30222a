// SPDX-License-Identifier: MIT
#include "formats/format_test_support.h"
#include "formats/json_format.h"
#include "plan/list_file_reader.h"
#include "temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tallowick {
namespace {

TEST(WriteRowsTest, JsonIsAnArrayOfObjects) {
    const std::vector<ResultRow> rows = {
        {"Game (USA).zip", "Game.png", "Game (USA).png", 1.625F},
        {"Other.zip", "", "", 0.0F},
    };
    EXPECT_EQ(Written(rows, RowFormat::Json),
              "[\n"
              "  {\"romName\": \"Game (USA).zip\", \"closestMatch\": \"Game.png\", "
              "\"newName\": \"Game (USA).png\", \"score\": 1.625},\n"
              "  {\"romName\": \"Other.zip\", \"closestMatch\": \"\", \"newName\": \"\", "
              "\"score\": null}\n"
              "]\n");
    EXPECT_EQ(Written({}, RowFormat::Json), "[]\n");
}

// A JSON parser that is not ours reads the output back; the test is skipped where there is none.
TEST(WriteRowsTest, JsonParsesWithAnIndependentReader) {
    const std::vector<ResultRow> rows = {
        {"\xFF\xFE.zip", "\xFF\xFE.png", "\xFF\xFE.png", 2.0F},
        {"ctl\x01\t\"\\.zip", "ctl.png", "ctl\x01\t\"\\.png", 1.7142857F},
        {"caf\xC3\xA9.zip", "", "", 0.0F},
    };
    const testing_support::TempDir dir;
    const std::string input = dir / "rows.json";
    const std::string output = dir / "reread.json";
    std::ofstream(input, std::ios::binary) << Written(rows, RowFormat::Json);
    const std::string command =
        "python3 -c 'import json, sys; "
        "print(json.dumps(json.load(open(sys.argv[1], encoding=\"utf-8\")), sort_keys=True))' '" +
        input + "' > '" + output + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    if (status != 0 && std::system("python3 -c pass 2>/dev/null") != 0) {
        GTEST_SKIP() << "python3 is not available to read the JSON back";
    }
    ASSERT_EQ(status, 0) << "python3 could not read the output as JSON";
    std::ifstream reread(output, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(reread), {}};
    EXPECT_EQ(text,
              "[{\"closestMatch\": \"\\ufffd\\ufffd.png\", \"newName\": \"\\ufffd\\ufffd.png\", "
              "\"romName\": \"\\ufffd\\ufffd.zip\", \"score\": 2}, "
              "{\"closestMatch\": \"ctl.png\", \"newName\": \"ctl\\u0001\\t\\\"\\\\.png\", "
              "\"romName\": \"ctl\\u0001\\t\\\"\\\\.zip\", \"score\": 1.7142857}, "
              "{\"closestMatch\": \"\", \"newName\": \"\", \"romName\": \"caf\\u00e9.zip\", "
              "\"score\": null}]\n");
}

TEST(ReadPlanTest, JsonTakesTheNamesOfEachObjectAndItsLine) {
    const Plan plan = ReadPlan("[\n"
                               "  {\"romName\": \"a.zip\", \"closestMatch\": \"a.png\", "
                               "\"newName\": \"a.png\", \"score\": 2},\n"
                               "  {\"romName\": \"b.zip\", \"closestMatch\": 3},\n"
                               "  {\"newName\": \"t\\tb.png\", \"romName\": \"b.zip\",\n"
                               "   \"closestMatch\": \"b.png\", \"extra\": [1, {\"x\": 2}]}\n"
                               "]\n",
                               RowFormat::Json);
    EXPECT_EQ(RowsOf(plan), (std::vector<Names>{
                                {2, "a.zip", "a.png", "a.png"},
                                {4, "b.zip", "b.png", "t\tb.png"},
                            }));
    EXPECT_EQ(ProblemLines(plan), (std::vector<std::size_t>{3}));
    EXPECT_EQ(ProblemLines(ReadPlan("[{\"romName\": ", RowFormat::Json)),
              (std::vector<std::size_t>{1}));
    EXPECT_EQ(ProblemLines(ReadPlan("{}", RowFormat::Json)), (std::vector<std::size_t>{1}));
}

// Elements that are no object count as elements: the lines of those after them stay right.
TEST(ReadPlanTest, JsonNamesTheLineOfEveryElementThatIsNoRow) {
    const Plan plan = ReadPlan("[\n"
                               "  7,\n"
                               "  \"text\",\n"
                               "  [{\"romName\": \"x\"}],\n"
                               "  {\"romName\": \"a.zip\", \"closestMatch\": \"a.png\",\n"
                               "   \"newName\": \"a.png\"},\n"
                               "  null\n"
                               "]\n",
                               RowFormat::Json);
    EXPECT_EQ(RowsOf(plan), (std::vector<Names>{{5, "a.zip", "a.png", "a.png"}}));
    EXPECT_EQ(ProblemLines(plan), (std::vector<std::size_t>{2, 3, 4, 7}));
}

// A plan that is no valid JSON copies nothing, and says where and what is wrong, without
// echoing more of it than a message can hold.
TEST(ReadPlanTest, JsonThatIsNoValidJsonSaysWhereAndWhy) {
    const std::string row = "  {\"romName\": \"a.zip\", \"closestMatch\": \"a.png\", "
                            "\"newName\": \"a.png\"},\n";
    struct Case {
        const char* label;
        std::string text;
        std::size_t line;
        const char* reasonPart;
    };
    const Case cases[] = {
        {"a syntax error", "[\n" + row + "  {\"romName\": tru},\n]", 3, "invalid literal"},
        {"bytes that are not UTF-8", "[\n" + row + row + "  {\"romName\": \"\xff\"}\n]", 4,
         "ill-formed UTF-8"},
        {"a number too large", "[\n" + row + "  1e999\n]", 3, "number overflow"},
        {"the end missing", "[\n" + row, 3, "unexpected end of input"},
        {"a huge string left open", "[\n" + row + "  \"" + std::string(10'000'000, 'x'), 3,
         "bytes left out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Plan plan = ReadPlan(c.text, RowFormat::Json);
        EXPECT_EQ(plan.RowCount(), 0U);
        ASSERT_EQ(plan.problems.size(), 1U);
        EXPECT_EQ(plan.problems[0].line, c.line);
        EXPECT_TRUE(plan.problems[0].reason.starts_with("not valid JSON at column "))
            << plan.problems[0].reason;
        EXPECT_NE(plan.problems[0].reason.find(c.reasonPart), std::string::npos)
            << plan.problems[0].reason.substr(0, 300);
        EXPECT_LT(plan.problems[0].reason.size(), 2000U);
    }
}

TEST(ReadPlanTest, JsonLinesRefusesOnlyTheLinesThatAreNoRows) {
    const Plan plan =
        ReadPlan("{\"romName\":\"a.zip\",\"closestMatch\":\"a.png\",\"newName\":\"a.png\"}\n"
                 "{\"romName\":\"b.zip\",\"closestMatch\":\n"
                 "\n"
                 "[1]\n"
                 "{\"romName\":\"c.zip\",\"closestMatch\":\"c.png\",\"newName\":\"\"}\n",
                 RowFormat::JsonLines);
    EXPECT_EQ(RowsOf(plan),
              (std::vector<Names>{{1, "a.zip", "a.png", "a.png"}, {5, "c.zip", "c.png", "c.png"}}));
    EXPECT_EQ(ProblemLines(plan), (std::vector<std::size_t>{2, 4}));
}

// A list is parsed once: what a list that is no valid JSON, or no array, says of itself is what
// a plan says of the same text, and it gives no row.
TEST(ReadListFileTest, JsonThatIsNoListSaysWhatAPlanSays) {
    const std::string row = "  {\"romName\": \"a.zip\", \"closestMatch\": \"a.png\", "
                            "\"newName\": \"a.png\"},\n";
    const std::string texts[] = {
        "[\n" + row + "  {\"romName\": tru},\n]",
        "[\n" + row + "  1e999\n]",
        "[\n" + row,
        "\xEF\xBB\xBF[\n" + row + "\n\n  x",
        "",
        "{\"rows\": [" + row + "]}",
        "{ not even JSON",
        "\"text\" [",
        "7",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const ListFile list = ReadListFile(text, RowFormat::Json);
        const Plan plan = ReadPlan(text, RowFormat::Json);
        EXPECT_TRUE(list.rows.empty());
        ASSERT_EQ(list.problems.size(), 1U);
        ASSERT_EQ(plan.problems.size(), 1U);
        EXPECT_EQ(list.problems[0].line, plan.problems[0].line);
        EXPECT_EQ(list.problems[0].reason, plan.problems[0].reason);
    }
}

} // namespace
} // namespace tallowick
