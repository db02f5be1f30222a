// SPDX-License-Identifier: MIT
#include "output/row_format.h"
#include "plan/plan_reader.h"

#include <sstream>

#include <gtest/gtest.h>

namespace tallowick {
namespace {

struct Names {
    std::size_t line;
    std::string romName;
    std::string closestMatch;
    std::string newName;
    bool operator==(const Names&) const = default;
};

void PrintTo(const Names& n, std::ostream* out) {
    *out << n.line << ": " << n.romName << " | " << n.closestMatch << " | " << n.newName;
}

std::vector<Names> RowsOf(const Plan& plan) {
    std::vector<Names> rows;
    for (std::size_t i = 0; i < plan.RowCount(); ++i) {
        rows.push_back({plan.lines[i], std::string(plan.romNames[i]),
                        std::string(plan.copies[i].source), std::string(plan.copies[i].newName)});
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

TEST(DetectPlanFormatTest, TellsTheFormatsApartByTheirStart) {
    EXPECT_EQ(DetectPlanFormat("[\n  {}]"), PlanFormat::Json);
    EXPECT_EQ(DetectPlanFormat("\n  [ ]"), PlanFormat::Json);
    EXPECT_EQ(DetectPlanFormat("ROM Name,Closest Match,New Name,Score\r\n"), PlanFormat::Csv);
    EXPECT_EQ(DetectPlanFormat("a.zip\ta.png\ta.png\t2\n"), PlanFormat::Tsv);
    EXPECT_EQ(DetectPlanFormat(""), PlanFormat::Tsv);
    // Rows whose ROM Names look like the start of the other formats.
    EXPECT_EQ(DetectPlanFormat("[BIOS] Atari 7800 (Europe).a78\t[BIOS] Atari 7800.png\t"
                               "[BIOS] Atari 7800 (Europe).png\t1.8\n"),
              PlanFormat::Tsv);
    EXPECT_EQ(DetectPlanFormat("\n[\t{x}.png\t[.png\t1.3\n"), PlanFormat::Tsv);
    EXPECT_EQ(DetectPlanFormat("ROM Name,Closest Match,New Name.zip\ta.png\ta.png\t1.3\n"),
              PlanFormat::Tsv);
}

// Plans as spreadsheets, editors and scripts save them: each is told apart by its content (or,
// where that says nothing, by its file's extension) and read to the same rows.
TEST(ReadPlanTest, ReadsPlansAsSpreadsheetsAndScriptsSaveThem) {
    struct Case {
        const char* shape;
        std::string path;
        std::string text;
        PlanFormat format;
        std::size_t firstRowLine = 2; // after a header
    };
    const Case cases[] = {
        {"CSV UTF-8 of a spreadsheet: byte order mark, every field quoted, CR LF", "plan.csv",
         "\xEF\xBB\xBF\"ROM Name\",\"Closest Match\",\"New Name\",\"Score\"\r\n"
         "\"Game, The (USA).zip\",\"Game, The.png\",\"Game, The (USA).png\",\"1.5\"\r\n"
         "\"b.zip\",\"b.png\",\"b.png\",\"2\"\r\n",
         PlanFormat::Csv},
        {"CSV where the comma is the decimal point: ';' between fields", "plan.csv",
         "ROM Name;Closest Match;New Name;Score\n"
         "Game, The (USA).zip;Game, The.png;\"Game, The (USA).png\";1,5\n"
         "b.zip;b.png;b.png;2\n",
         PlanFormat::Csv},
        {"JSON Lines, as jq -c writes them", "plan.jsonl",
         "{\"romName\":\"Game, The (USA).zip\",\"closestMatch\":\"Game, The.png\","
         "\"newName\":\"Game, The (USA).png\",\"score\":1.5}\n"
         "{\"romName\":\"b.zip\",\"closestMatch\":\"b.png\",\"newName\":\"b.png\"}\n",
         PlanFormat::JsonLines, 1},
        {"TSV with the header line a spreadsheet adds", "plan.txt",
         "\xEF\xBB\xBFROM Name\tClosest Match\tNew Name\tScore\r\n"
         "Game, The (USA).zip\tGame, The.png\tGame, The (USA).png\t1.5\r\n"
         "b.zip\tb.png\tb.png\t2\r\n",
         PlanFormat::Tsv},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        EXPECT_EQ(DetectPlanFormat(c.text, c.path), c.format);
        const Plan plan = ReadPlan(c.text, c.format);
        EXPECT_EQ(RowsOf(plan),
                  (std::vector<Names>{{c.firstRowLine, "Game, The (USA).zip", "Game, The.png",
                                       "Game, The (USA).png"},
                                      {c.firstRowLine + 1, "b.zip", "b.png", "b.png"}}));
        EXPECT_TRUE(plan.problems.empty()) << plan.problems.front().reason;
        EXPECT_TRUE(plan.warnings.empty()) << plan.warnings.front().reason;
    }
    // TSV is byte for byte: a mark not followed by the header is the start of a ROM Name.
    EXPECT_EQ(RowsOf(ReadPlan("\xEF\xBB\xBF"
                              "a.zip\ta.png\ta.png\n",
                              PlanFormat::Tsv)),
              (std::vector<Names>{{1,
                                   "\xEF\xBB\xBF"
                                   "a.zip",
                                   "a.png", "a.png"}}));
    // The extension tells where the content does not.
    EXPECT_EQ(DetectPlanFormat("a.zip,a.png,a.png\n", "rows.csv"), PlanFormat::Csv);
    EXPECT_EQ(DetectPlanFormat("a.zip,a.png,a.png\n", "/x/ROWS.JSONL"), PlanFormat::JsonLines);
    EXPECT_EQ(DetectPlanFormat("a.zip,a.png,a.png\n", "rows"), PlanFormat::Tsv);
    EXPECT_EQ(DetectPlanFormat("\xEF\xBB\xBF[{}]", ""), PlanFormat::Json);
}

// An empty New Name is what a lookup would propose; one that ends otherwise than its match is
// copied as written, with a warning on its line.
TEST(ReadPlanTest, ProposesEmptyNewNamesAndWarnsOfAnotherExtension) {
    const Plan plan = ReadPlan("Golden Axe (USA, Europe).sms\tGolden Axe (Europe).png\t\t1.6\n"
                               "Shinobi (USA).sms\tShinobi.png\tShinobi (USA).jpg\t1.5\n"
                               "Zillion (USA).sms\tZillion.PNG\tZillion (USA).png\t1.5\n"
                               "Unmatched.sms\t\t\t\n",
                               PlanFormat::Tsv);
    EXPECT_EQ(RowsOf(plan), (std::vector<Names>{
                                {1, "Golden Axe (USA, Europe).sms", "Golden Axe (Europe).png",
                                 "Golden Axe (USA, Europe).png"},
                                {2, "Shinobi (USA).sms", "Shinobi.png", "Shinobi (USA).jpg"},
                                {3, "Zillion (USA).sms", "Zillion.PNG", "Zillion (USA).png"},
                                {4, "Unmatched.sms", "", ""},
                            }));
    ASSERT_EQ(plan.warnings.size(), 1U);
    EXPECT_EQ(plan.warnings[0].line, 2U);
    EXPECT_NE(plan.warnings[0].reason.find("copied as written"), std::string::npos);
}

TEST(ReadPlanTest, JsonLinesRefusesOnlyTheLinesThatAreNoRows) {
    const Plan plan =
        ReadPlan("{\"romName\":\"a.zip\",\"closestMatch\":\"a.png\",\"newName\":\"a.png\"}\n"
                 "{\"romName\":\"b.zip\",\"closestMatch\":\n"
                 "\n"
                 "[1]\n"
                 "{\"romName\":\"c.zip\",\"closestMatch\":\"c.png\",\"newName\":\"\"}\n",
                 PlanFormat::JsonLines);
    EXPECT_EQ(RowsOf(plan),
              (std::vector<Names>{{1, "a.zip", "a.png", "a.png"}, {5, "c.zip", "c.png", "c.png"}}));
    EXPECT_EQ(ProblemLines(plan), (std::vector<std::size_t>{2, 4}));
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
                               PlanFormat::Json);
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
        const Plan plan = ReadPlan(c.text, PlanFormat::Json);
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

// ---- Lists read whole ----

// A saved list of `rows` in `format`, as the desktop program writes it.
std::string SavedList(const std::vector<ListedRow>& rows, RowFormat format,
                      std::string_view sourceFolder) {
    std::vector<ResultRow> results;
    std::vector<DecidedByHand> decided;
    std::vector<std::string> romFolders;
    for (const ListedRow& row : rows) {
        results.push_back(row.row);
        decided.push_back(row.decided);
        romFolders.push_back(row.romFolder);
    }
    const ListExtras extras{decided, sourceFolder, romFolders};
    std::ostringstream out;
    WriteRows(out, results, format, {.candidates = 9, .list = &extras});
    return out.str();
}

void ExpectSameRow(const ListedRow& read, const ListedRow& written, bool withFolders) {
    EXPECT_EQ(read.row.romName, written.row.romName);
    EXPECT_EQ(read.row.closestMatch, written.row.closestMatch);
    EXPECT_EQ(read.row.newName, written.row.newName);
    EXPECT_EQ(read.row.score, written.row.score);
    EXPECT_EQ(read.row.candidates, written.row.candidates);
    EXPECT_EQ(read.decided, written.decided);
    EXPECT_EQ(read.romFolder, withFolders ? written.romFolder : std::string());
}

// A saved list reads back as it was saved: names (byte for byte where the format keeps bytes),
// scores, candidates, what was decided by hand, and in JSON the folders.
TEST(ReadListFileTest, ReadsBackWhatWasSaved) {
    const std::vector<ListedRow> rows = {
        {{"Game (USA).zip",
          "Game.png",
          "Game (USA).png",
          1.625F,
          {{"Game.png", 1.625F}, {"Game, The.jpg", 1.5F}, {"G.png", 0.25F}}},
         DecidedByHand::Nothing,
         "/roms/sms"},
        {{"Chosen.zip", "Other \"one\".png", "Chosen.png", 1.47F, {{"Chose.png", 1.8F}}},
         DecidedByHand::Match,
         "/roms/sms"},
        {{"Tab\tEdited.zip", "Tab.png", "Mine, mine.png", 1.9F, {}},
         DecidedByHand::Both,
         "/roms/gg"},
        {{"Named.zip", "Named.png", "Typed.png", 2.0F, {{"Named.png", 2.0F}}},
         DecidedByHand::Name,
         "/roms/gg"},
        {{"None.zip", "", "", 0.0F, {{"Non.png", 0.5F}}}, DecidedByHand::Match, "/roms/gg"},
    };
    for (const RowFormat format : {RowFormat::Tsv, RowFormat::Csv, RowFormat::Json}) {
        SCOPED_TRACE(static_cast<int>(format));
        const std::string text = SavedList(rows, format, "/pictures/sms");
        const ListFile list = ReadListFile(text, DetectPlanFormat(text));
        EXPECT_TRUE(list.problems.empty()) << list.problems.front().reason;
        ASSERT_EQ(list.rows.size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            ExpectSameRow(list.rows[i], rows[i], format == RowFormat::Json);
        }
        EXPECT_EQ(list.sourceFolder, format == RowFormat::Json ? "/pictures/sms" : "");
    }
}

// A listing of tallowick-cli has no decisions: every row reads as decided by nobody, and the
// candidates are not taken for a decision.
TEST(ReadListFileTest, ReadsAListingOfTheCommandLine) {
    std::vector<ResultRow> rows = {
        {"A.zip", "A.png", "A.png", 2.0F, {{"A.png", 2.0F}, {"B.png", 1.5F}}},
        {"B.zip", "", "", 0.0F, {{"Be.png", 1.0F}}},
    };
    rows[0].matchedBy = MatchKind::Exact;
    // A listing by title has how each row matched after the score: not a decision either.
    for (const bool byTitle : {false, true})
        for (const RowFormat format : {RowFormat::Tsv, RowFormat::Csv, RowFormat::Json}) {
            SCOPED_TRACE(static_cast<int>(format) + (byTitle ? 10 : 0));
            std::ostringstream out;
            WriteRows(out, rows, format, {.candidates = 9, .matchField = byTitle});
            const ListFile list = ReadListFile(out.str(), DetectPlanFormat(out.str()));
            ASSERT_EQ(list.rows.size(), 2U);
            EXPECT_TRUE(list.problems.empty());
            EXPECT_EQ(list.rows[0].row.candidates, rows[0].candidates);
            EXPECT_EQ(list.rows[0].row.score, 2.0F);
            EXPECT_EQ(list.rows[0].decided, DecidedByHand::Nothing);
            EXPECT_EQ(list.rows[1].decided, DecidedByHand::Nothing);
            EXPECT_EQ(list.rows[1].row.candidates, rows[1].candidates);
        }
}

// What cannot be read refuses its row, with its line; the other rows are read.
TEST(ReadListFileTest, RefusesRowsItCannotRead) {
    struct Case {
        const char* label;
        std::string text;
        PlanFormat format;
        std::size_t line; ///< of the row refused
    };
    const std::vector<Case> cases = {
        {"TSV: a score that is no number", "A.zip\tA.png\tA.png\thigh\nB.zip\tB.png\tB.png\t2\n",
         PlanFormat::Tsv, 1},
        {"TSV: an unknown decision", "A.zip\tA.png\tA.png\t2\tmaybe\nB.zip\tB.png\tB.png\t2\n",
         PlanFormat::Tsv, 1},
        {"TSV: a name out of the folder", "A.zip\t../A.png\tA.png\t2\nB.zip\tB.png\tB.png\t2\n",
         PlanFormat::Tsv, 1},
        {"CSV: an unknown decision",
         "ROM Name,Closest Match,New Name,Score,Decided by hand\r\nA.zip,A.png,A.png,2,"
         "maybe\r\nB.zip,B.png,B.png,2,\r\n",
         PlanFormat::Csv, 2},
        {"JSON: an unknown decision",
         "[\n{\"romName\": \"A.zip\", \"closestMatch\": \"A.png\", \"newName\": \"A.png\", "
         "\"decidedByHand\": \"maybe\"},\n{\"romName\": \"B.zip\", \"closestMatch\": \"B.png\", "
         "\"newName\": \"B.png\"}\n]\n",
         PlanFormat::Json, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ListFile list = ReadListFile(c.text, c.format);
        ASSERT_EQ(list.rows.size(), 1U);
        EXPECT_EQ(list.rows[0].row.romName, "B.zip");
        ASSERT_EQ(list.problems.size(), 1U);
        EXPECT_EQ(list.problems[0].line, c.line);
    }
}

} // namespace
} // namespace tallowick
