// SPDX-License-Identifier: MIT
#include "formats/row_writer.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tallowick {
namespace {

// A row with two candidates and one without a match but with a candidate, in every format; TSV
// and CSV give every row the fields of the candidates asked for, empty where there are fewer.
TEST(WriteRowsTest, CandidatesFollowTheirRowInEveryFormat) {
    const std::vector<ResultRow> rows = {
        {"Game (USA).zip",
         "Game (Europe).png",
         "Game (USA).png",
         1.75F,
         {{"Game (Europe).png", 1.75F}, {"Game, The\t2.png", 1.25F}}},
        {"Other.zip", "", "", 0.0F, {{"Otter.png", 1.2F}}},
    };
    struct Case {
        RowFormat format;
        std::string expected;
    };
    const Case cases[] = {
        {RowFormat::Tsv, "Game (USA).zip\tGame (Europe).png\tGame (USA).png\t1.75\t"
                         "Game (Europe).png\t1.75\tGame, The\\t2.png\t1.25\t\t\n"
                         "Other.zip\t\t\t\tOtter.png\t1.2\t\t\t\t\n"},
        {RowFormat::Csv, "ROM Name,Closest Match,New Name,Score,Candidate 1,Score 1,Candidate 2,"
                         "Score 2,Candidate 3,Score 3\r\n"
                         "Game (USA).zip,Game (Europe).png,Game (USA).png,1.75,Game (Europe).png,"
                         "1.75,\"Game, The\t2.png\",1.25,,\r\n"
                         "Other.zip,,,,Otter.png,1.2,,,,\r\n"},
        {RowFormat::Json,
         "[\n"
         "  {\"romName\": \"Game (USA).zip\", \"closestMatch\": \"Game (Europe).png\", "
         "\"newName\": \"Game (USA).png\", \"score\": 1.75, \"candidates\": [{\"name\": "
         "\"Game (Europe).png\", \"score\": 1.75}, {\"name\": \"Game, The\\u00092.png\", "
         "\"score\": 1.25}]},\n"
         "  {\"romName\": \"Other.zip\", \"closestMatch\": \"\", \"newName\": \"\", \"score\": "
         "null, \"candidates\": [{\"name\": \"Otter.png\", \"score\": 1.2}]}\n"
         "]\n"},
        {RowFormat::Table, "ROM Name        Closest Match      New Name        Score\n"
                           "Game (USA).zip  Game (Europe).png  Game (USA).png  1.75\n"
                           "    1. Game (Europe).png  1.75\n"
                           "    2. Game, The\\t2.png  1.25\n"
                           "Other.zip\n"
                           "    1. Otter.png  1.2\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        WriteRows(out, rows, c.format, {.candidates = 3});
        EXPECT_EQ(out.str(), c.expected);
    }
}

// How each row matched, after the score, only when asked for; before the candidates.
TEST(WriteRowsTest, MatchFieldFollowsTheScoreInEveryFormat) {
    std::vector<ResultRow> rows = {
        MakeResultRow("Q&A (USA).zip", "Q_A (USA).png", 2.0F),
        MakeResultRow("Game (USA).zip", "Game (Europe).png", 1.75F),
        MakeResultRow("Other.zip", "", 0.0F),
    };
    rows[0].matchedBy = MatchKind::Exact;
    rows[1].matchedBy = MatchKind::Title;
    rows[1].candidates = {{"Game (Europe).png", 1.75F}};
    struct Case {
        RowFormat format;
        std::string expected;
    };
    const Case cases[] = {
        {RowFormat::Tsv, "Q&A (USA).zip\tQ_A (USA).png\tQ&A (USA).png\t2\texact\t\t\n"
                         "Game (USA).zip\tGame (Europe).png\tGame (USA).png\t1.75\ttitle\t"
                         "Game (Europe).png\t1.75\n"
                         "Other.zip\t\t\t\t\t\t\n"},
        {RowFormat::Csv, "ROM Name,Closest Match,New Name,Score,Match,Candidate 1,Score 1\r\n"
                         "Q&A (USA).zip,Q_A (USA).png,Q&A (USA).png,2,exact,,\r\n"
                         "Game (USA).zip,Game (Europe).png,Game (USA).png,1.75,title,"
                         "Game (Europe).png,1.75\r\n"
                         "Other.zip,,,,,,\r\n"},
        {RowFormat::Json,
         "[\n"
         "  {\"romName\": \"Q&A (USA).zip\", \"closestMatch\": \"Q_A (USA).png\", "
         "\"newName\": \"Q&A (USA).png\", \"score\": 2, \"match\": \"exact\", "
         "\"candidates\": []},\n"
         "  {\"romName\": \"Game (USA).zip\", \"closestMatch\": \"Game (Europe).png\", "
         "\"newName\": \"Game (USA).png\", \"score\": 1.75, \"match\": \"title\", "
         "\"candidates\": [{\"name\": \"Game (Europe).png\", \"score\": 1.75}]},\n"
         "  {\"romName\": \"Other.zip\", \"closestMatch\": \"\", \"newName\": \"\", "
         "\"score\": null, \"match\": null, \"candidates\": []}\n"
         "]\n"},
        {RowFormat::Table, "ROM Name        Closest Match      New Name        Score  Match\n"
                           "Q&A (USA).zip   Q_A (USA).png      Q&A (USA).png   2      exact\n"
                           "Game (USA).zip  Game (Europe).png  Game (USA).png  1.75   title\n"
                           "    1. Game (Europe).png  1.75\n"
                           "Other.zip\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        WriteRows(out, rows, c.format, {.candidates = 1, .matchField = true});
        EXPECT_EQ(out.str(), c.expected);
    }
}

} // namespace
} // namespace tallowick
