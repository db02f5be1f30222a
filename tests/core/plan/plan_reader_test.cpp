// SPDX-License-Identifier: MIT
#include "formats/format_test_support.h"
#include "layouts/systems.h"
#include "plan/plan_reader.h"

#include <array>

#include <gtest/gtest.h>

namespace tallowick {
namespace {

// Plans as spreadsheets, editors and scripts save them: each is told apart by its content (or,
// where that says nothing, by its file's extension) and read to the same rows.
TEST(ReadPlanTest, ReadsPlansAsSpreadsheetsAndScriptsSaveThem) {
    struct Case {
        const char* shape;
        std::string path;
        std::string text;
        RowFormat format;
        std::size_t firstRowLine = 2; // after a header
    };
    const Case cases[] = {
        {"CSV UTF-8 of a spreadsheet: byte order mark, every field quoted, CR LF", "plan.csv",
         "\xEF\xBB\xBF\"ROM Name\",\"Closest Match\",\"New Name\",\"Score\"\r\n"
         "\"Game, The (USA).zip\",\"Game, The.png\",\"Game, The (USA).png\",\"1.5\"\r\n"
         "\"b.zip\",\"b.png\",\"b.png\",\"2\"\r\n",
         RowFormat::Csv},
        {"CSV where the comma is the decimal point: ';' between fields", "plan.csv",
         "ROM Name;Closest Match;New Name;Score\n"
         "Game, The (USA).zip;Game, The.png;\"Game, The (USA).png\";1,5\n"
         "b.zip;b.png;b.png;2\n",
         RowFormat::Csv},
        {"JSON Lines, as jq -c writes them", "plan.jsonl",
         "{\"romName\":\"Game, The (USA).zip\",\"closestMatch\":\"Game, The.png\","
         "\"newName\":\"Game, The (USA).png\",\"score\":1.5}\n"
         "{\"romName\":\"b.zip\",\"closestMatch\":\"b.png\",\"newName\":\"b.png\"}\n",
         RowFormat::JsonLines, 1},
        {"TSV with the header line a spreadsheet adds", "plan.txt",
         "\xEF\xBB\xBFROM Name\tClosest Match\tNew Name\tScore\r\n"
         "Game, The (USA).zip\tGame, The.png\tGame, The (USA).png\t1.5\r\n"
         "b.zip\tb.png\tb.png\t2\r\n",
         RowFormat::Tsv},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        EXPECT_EQ(DetectRowFormat(c.text, c.path), c.format);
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
                              RowFormat::Tsv)),
              (std::vector<Names>{{1,
                                   "\xEF\xBB\xBF"
                                   "a.zip",
                                   "a.png", "a.png"}}));
    // The extension tells where the content does not.
    EXPECT_EQ(DetectRowFormat("a.zip,a.png,a.png\n", "rows.csv"), RowFormat::Csv);
    EXPECT_EQ(DetectRowFormat("a.zip,a.png,a.png\n", "/x/ROWS.JSONL"), RowFormat::JsonLines);
    EXPECT_EQ(DetectRowFormat("a.zip,a.png,a.png\n", "rows"), RowFormat::Tsv);
    EXPECT_EQ(DetectRowFormat("\xEF\xBB\xBF[{}]", ""), RowFormat::Json);
}

// An empty New Name is what a lookup would propose; one that ends otherwise than its match is
// copied as written, with a warning on its line.
TEST(ReadPlanTest, ProposesEmptyNewNamesAndWarnsOfAnotherExtension) {
    const Plan plan = ReadPlan("Golden Axe (USA, Europe).sms\tGolden Axe (Europe).png\t\t1.6\n"
                               "Shinobi (USA).sms\tShinobi.png\tShinobi (USA).jpg\t1.5\n"
                               "Zillion (USA).sms\tZillion.PNG\tZillion (USA).png\t1.5\n"
                               "Unmatched.sms\t\t\t\n",
                               RowFormat::Tsv);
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

// A refused row is not copied at all: it is not warned of as copied.
TEST(ReadPlanTest, WarnsOnlyOfRowsItKeeps) {
    const Plan plan = ReadPlan("Out (USA).sms\tOut.png\t../Out (USA).jpg\n"
                               "In (USA).sms\t../In.png\tIn (USA).jpg\n",
                               RowFormat::Tsv);

    EXPECT_EQ(plan.RowCount(), 0U);
    EXPECT_EQ(ProblemLines(plan), (std::vector<std::size_t>{1, 2}));
    EXPECT_TRUE(plan.warnings.empty()) << plan.warnings.front().reason;
}

// A listing laid out for a front end, written in each format a plan is read from, reads back
// as the layout it was written with, with the same names; its targets are never read.
TEST(ReadPlanTest, ReadsBackTheLayoutAListingWasWrittenWith) {
    std::vector<ResultRow> rows(2);
    rows[0].romName = "Rockman & Forte (Japan).sms";
    rows[0].closestMatch = "Rockman & Forte.jpg";
    rows[0].newName = "Rockman & Forte (Japan).jpg";
    rows[0].score = 1.8F;
    rows[1].romName = "Tab\there.sms"; // a name TSV escapes
    const std::vector<std::string> targets = {
        "Sega - Master System - Mark III/Named_Snaps/Rockman _ Forte (Japan).png", ""};
    const LayoutExtras layout{targets, "retroarch", "mastersystem", "screenshot"};
    for (const RowFormat format : {RowFormat::Tsv, RowFormat::Csv, RowFormat::Json}) {
        SCOPED_TRACE(static_cast<int>(format));
        std::ostringstream out;
        WriteRows(out, rows, format, RowFormatOptions{.candidates = 2, .layout = &layout});
        const std::string text = out.str();
        EXPECT_EQ(DetectRowFormat(text), format);
        const Plan plan = ReadPlan(text, format);
        ASSERT_TRUE(plan.problems.empty()) << plan.problems.front().reason << "\n" << text;
        ASSERT_EQ(plan.RowCount(), 2U) << text;
        EXPECT_EQ(plan.copies[0].newName, "Rockman & Forte (Japan).jpg");
        EXPECT_EQ(plan.copies[0].folder, "") << "a target is never taken from the plan";
        EXPECT_EQ(plan.romNames[1], "Tab\there.sms");
        ASSERT_TRUE(plan.layout.has_value()) << text;
        EXPECT_EQ(plan.layout->layout, Layout::RetroArch);
        EXPECT_EQ(plan.layout->system, BuiltInSystems().WithId("mastersystem"));
        EXPECT_EQ(plan.layout->media, MediaType::Screenshot);
    }
    // Written plain, a listing says nothing of a layout, in TSV no header line either.
    EXPECT_FALSE(ReadPlan(Written(rows, RowFormat::Tsv), RowFormat::Tsv).layout.has_value());
    EXPECT_FALSE(Written(rows, RowFormat::Tsv).starts_with("ROM Name"));
}

// A collection's listing names each row's own system and media type: read for a collection,
// each row keeps its own; read as the plan of one pair of folders, the rows of another are
// refused.
TEST(ReadPlanTest, ReadsBackEachRowsSystemAndMediaTypeOfACollectionsListing) {
    std::vector<ResultRow> rows(3);
    const std::array<std::array<const char*, 3>, 3> named = {
        {{"A.sms", "mastersystem", "screenshot"},
         {"B.md", "megadrive", "boxfront"},
         {"C.md", "megadrive", "logo"}}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].romName = named[i][0];
        rows[i].closestMatch = std::string(named[i][0]) + ".png";
        rows[i].newName = rows[i].closestMatch;
        rows[i].system = named[i][1];
        rows[i].media = named[i][2];
    }
    const std::vector<std::string> targets(rows.size());
    const LayoutExtras layout{targets, "plain", {}, {}};
    for (const RowFormat format : {RowFormat::Tsv, RowFormat::Csv, RowFormat::Json}) {
        SCOPED_TRACE(static_cast<int>(format));
        std::ostringstream out;
        WriteRows(out, rows, format, RowFormatOptions{.layout = &layout});
        const Plan plan = ReadPlan(out.str(), format, PlanLayouts::PerRow);
        ASSERT_TRUE(plan.problems.empty()) << plan.problems.front().reason << '\n' << out.str();
        ASSERT_EQ(plan.rowLayouts.size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(plan.rowLayouts[i].layout, Layout::Plain);
            EXPECT_EQ(plan.rowLayouts[i].system, BuiltInSystems().WithId(named[i][1]));
            EXPECT_EQ(plan.rowLayouts[i].media, MediaTypeNamed(named[i][2]));
        }
        const Plan one = ReadPlan(out.str(), format);
        EXPECT_EQ(one.RowCount(), 1U);
        EXPECT_EQ(ProblemLines(one).size(), 2U);
        EXPECT_TRUE(one.rowLayouts.empty());
    }
    // Another layout than the rows before it is refused either way.
    const Plan mixed = ReadPlan("ROM Name,Closest Match,New Name,Score,Layout,System,Media\n"
                                "a.sms,a.png,a.png,2,plain,mastersystem,screenshot\n"
                                "b.md,b.png,b.png,2,es-de,megadrive,screenshot\n",
                                RowFormat::Csv, PlanLayouts::PerRow);
    EXPECT_EQ(ProblemLines(mixed), (std::vector<std::size_t>{3}));
}

TEST(ReadPlanTest, RefusesRowsOfAnUnknownOrAnotherLayout) {
    const std::string header = "ROM Name,Closest Match,New Name,Target,Score,Layout,System,Media\n";
    const Plan plan = ReadPlan(header + "a.sms,a.png,a.png,,2,ES-DE,Master System,screenshot\n" // 2
                                        "b.sms,b.png,b.png,,2,,,\n" // says nothing: kept
                                        "c.sms,c.png,c.png,,2,retroarch2,mastersystem,screenshot\n"
                                        "d.sms,d.png,d.png,,2,es-de,atari9000,screenshot\n"
                                        "e.sms,e.png,e.png,,2,es-de,mastersystem,snapshots\n"
                                        "f.sms,f.png,f.png,,2,es-de,megadrive,screenshot\n" // 7
                                        "g.sms,g.png,g.png,,2,es-de,sms,screenshot\n",
                               RowFormat::Csv);
    EXPECT_EQ(RowsOf(plan), (std::vector<Names>{{2, "a.sms", "a.png", "a.png"},
                                                {3, "b.sms", "b.png", "b.png"},
                                                {8, "g.sms", "g.png", "g.png"}}));
    ASSERT_EQ(ProblemLines(plan), (std::vector<std::size_t>{4, 5, 6, 7}));
    EXPECT_NE(plan.problems[0].reason.find("the layout 'retroarch2'"), std::string::npos);
    EXPECT_NE(plan.problems[1].reason.find("the system 'atari9000'"), std::string::npos);
    EXPECT_NE(plan.problems[2].reason.find("the media type 'snapshots'"), std::string::npos);
    EXPECT_NE(plan.problems[3].reason.find("a plan is laid out one way"), std::string::npos)
        << plan.problems[3].reason;
    ASSERT_TRUE(plan.layout.has_value());
    EXPECT_EQ(plan.layout->layout, Layout::EsDe);
}

} // namespace
} // namespace tallowick
