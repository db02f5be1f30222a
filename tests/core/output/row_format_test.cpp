// SPDX-License-Identifier: MIT
#include "output/row_format.h"
#include "temp_dir.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tallowick {
namespace {

// Uses WriteRows' default options, so the expected text can be compared byte for byte without a
// header width or tint.
std::string Written(const std::vector<ResultRow>& rows, RowFormat format) {
    std::ostringstream out;
    WriteRows(out, rows, format);
    return out.str();
}

// The names must match exactly and in lower case: no trimming and no case folding. Empty or
// unknown names give nullopt.
TEST(ParseRowFormatTest, KnowsTheFourNames) {
    EXPECT_EQ(ParseRowFormat("table"), RowFormat::Table);
    EXPECT_EQ(ParseRowFormat("tsv"), RowFormat::Tsv);
    EXPECT_EQ(ParseRowFormat("csv"), RowFormat::Csv);
    EXPECT_EQ(ParseRowFormat("json"), RowFormat::Json);
    for (const char* unknown : {"", "TSV", "tsv ", "xml"}) {
        EXPECT_EQ(ParseRowFormat(unknown), std::nullopt) << unknown;
    }
}

TEST(WriteRowsTest, TsvIsOneLinePerRowByteForByte) {
    // The aggregate order is romName, closestMatch, newName, score, as the JSON field names below
    // show.
    const std::vector<ResultRow> rows = {
        {"Game (USA).zip", "Game.png", "Game (USA).png", 1.625F},
        {"\xFF\xFE.zip", "\xFF\xFE.png", "\xFF\xFE.png", 2.0F},
        {"tab\there.zip", "", "", 0.0F},
        {"back\\slash\n.zip", "back\\slash\r.png", "back\\slash\n.png", 1.5F},
    };
    // TSV has no header line. The score is written in its shortest form (1.625, 2), and a score of
    // 0 leaves the field empty. Tab, LF, CR and backslash become backslash escapes; other bytes,
    // even ones that are not valid UTF-8, pass through untouched.
    EXPECT_EQ(Written(rows, RowFormat::Tsv), "Game (USA).zip\tGame.png\tGame (USA).png\t1.625\n"
                                             "\xFF\xFE.zip\t\xFF\xFE.png\t\xFF\xFE.png\t2\n"
                                             "tab\\there.zip\t\t\t\n"
                                             "back\\\\slash\\n.zip\tback\\\\slash\\r.png\t"
                                             "back\\\\slash\\n.png\t1.5\n");
    EXPECT_EQ(Written({}, RowFormat::Tsv), "");
}

TEST(WriteRowsTest, CsvFollowsRfc4180) {
    const std::vector<ResultRow> rows = {
        {"plain.zip", "plain.png", "plain.png", 2.0F},
        {"Game, The (USA).zip", "Game, The.png", "Game, The (USA).png", 1.5F},
        {"say \"hi\".zip", "", "", 0.0F},
        {"line\nbreak.zip", "cr\rname.png", "line\nbreak.png", 1.25F},
        {"tab\t and \xFF.zip", " lead.png", "tab\t and \xFF.png", 1.5F},
    };
    // A header line is always written, and every line ends in CRLF. A field is quoted only when it
    // holds a comma, a quote, CR or LF, and quotes inside are doubled. Tab, a leading space and
    // non-UTF-8 bytes stay unquoted. A score of 0 gives an empty field.
    EXPECT_EQ(Written(rows, RowFormat::Csv),
              "ROM Name,Closest Match,New Name,Score\r\n"
              "plain.zip,plain.png,plain.png,2\r\n"
              "\"Game, The (USA).zip\",\"Game, The.png\",\"Game, The (USA).png\",1.5\r\n"
              "\"say \"\"hi\"\".zip\",,,\r\n"
              "\"line\nbreak.zip\",\"cr\rname.png\",\"line\nbreak.png\",1.25\r\n"
              "tab\t and \xFF.zip, lead.png,tab\t and \xFF.png,1.5\r\n");
    EXPECT_EQ(Written({}, RowFormat::Csv), "ROM Name,Closest Match,New Name,Score\r\n");
}

TEST(WriteRowsTest, JsonIsAnArrayOfObjects) {
    const std::vector<ResultRow> rows = {
        {"Game (USA).zip", "Game.png", "Game (USA).png", 1.625F},
        {"Other.zip", "", "", 0.0F},
    };
    // Each object sits on its own line with a two-space indent, and every object but the last is
    // followed by a comma. A score of 0 is written as null.
    EXPECT_EQ(Written(rows, RowFormat::Json),
              "[\n"
              "  {\"romName\": \"Game (USA).zip\", \"closestMatch\": \"Game.png\", "
              "\"newName\": \"Game (USA).png\", \"score\": 1.625},\n"
              "  {\"romName\": \"Other.zip\", \"closestMatch\": \"\", \"newName\": \"\", "
              "\"score\": null}\n"
              "]\n");
    // With no rows the array closes on the same line.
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
    // The file is written in binary mode, so the reader sees exactly the writer's bytes.
    std::ofstream(input, std::ios::binary) << Written(rows, RowFormat::Json);
    const std::string command =
        "python3 -c 'import json, sys; "
        "print(json.dumps(json.load(open(sys.argv[1], encoding=\"utf-8\")), sort_keys=True))' '" +
        input + "' > '" + output + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    // A failed read counts as a skip only if python3 cannot run even an empty program. Otherwise
    // the failure is laid to the JSON that was written.
    if (status != 0 && std::system("python3 -c pass 2>/dev/null") != 0) {
        GTEST_SKIP() << "python3 is not available to read the JSON back";
    }
    ASSERT_EQ(status, 0) << "python3 could not read the output as JSON";
    std::ifstream reread(output, std::ios::binary);
    // Reads the whole reprinted file into one string.
    const std::string text{std::istreambuf_iterator<char>(reread), {}};
    EXPECT_EQ(text,
              "[{\"closestMatch\": \"\\ufffd\\ufffd.png\", \"newName\": \"\\ufffd\\ufffd.png\", "
              "\"romName\": \"\\ufffd\\ufffd.zip\", \"score\": 2}, "
              "{\"closestMatch\": \"ctl.png\", \"newName\": \"ctl\\u0001\\t\\\"\\\\.png\", "
              "\"romName\": \"ctl\\u0001\\t\\\"\\\\.zip\", \"score\": 1.7142857}, "
              "{\"closestMatch\": \"\", \"newName\": \"\", \"romName\": \"caf\\u00e9.zip\", "
              "\"score\": null}]\n");
}

// A row with two candidates and one without a match but with a candidate, in every format; TSV
// and CSV give every row the fields of the candidates asked for, empty where there are fewer.
TEST(WriteRowsTest, CandidatesFollowTheirRowInEveryFormat) {
    // The fifth member is the candidate list of name and score pairs. The second row has no match
    // but has one candidate.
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
    // MakeResultRow fills in the new name from the ROM's base name and the match's extension, and
    // leaves it empty when there is no match.
    std::vector<ResultRow> rows = {
        MakeResultRow("Q&A (USA).zip", "Q_A (USA).png", 2.0F),
        MakeResultRow("Game (USA).zip", "Game (Europe).png", 1.75F),
        MakeResultRow("Other.zip", "", 0.0F),
    };
    // The third row keeps its default match kind, which is written as an empty field in TSV and
    // CSV and as null in JSON.
    rows[0].matchedBy = MatchKind::Exact;
    rows[1].matchedBy = MatchKind::Title;
    rows[1].candidates = {{"Game (Europe).png", 1.75F}};
    struct Case {
        RowFormat format;
        std::string expected;
    };
    // With one candidate asked for, every row carries one empty or filled pair after the Match
    // field. In JSON, "candidates" is present even when empty.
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

TEST(WriteRowsTest, TableShowsControlBytesAsEscapes) {
    // The escape byte and the tab are shown as \x1B and \t. Columns with no values take the width
    // of their headers.
    const std::vector<ResultRow> rows{{"\x1B[2Jx\t.zip", "", "", 0}};
    EXPECT_EQ(Written(rows, RowFormat::Table), "ROM Name        Closest Match  New Name  Score\n"
                                               "\\x1B[2Jx\\t.zip\n");
}

TEST(WriteRowsTest, TableAlignsColumnsByCharacters) {
    // Column width is counted in characters of the shown text: "É" counts as one, and an escaped
    // tab as its two characters. "Alpha (USA).zip" sets the ROM column to 15 columns plus two
    // spaces of gap.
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
    // With no rows, each column is as wide as its header, followed by a two-space gap.
    EXPECT_EQ(Written({}, RowFormat::Table), "ROM Name  Closest Match  New Name  Score\n");
}

// At a terminal of 60 columns: the widest names give way first, cut in the middle so that their
// tags stay in sight; each match is tinted as far as it can be trusted, and the escapes take no
// column.
TEST(WriteRowsTest, TableFitsItsWidthAndTintsTheMatches) {
    // The three name columns are cut to 16 characters each. With the gaps and "Score", the line
    // takes 59 of the 60 columns. "Alex Kid… 1).sms" keeps 8 characters in front and 7 at the end.
    const std::vector<ResultRow> rows = {
        {"Alex Kidd in Miracle World (USA, Europe) (Rev 1).sms", "Alex Kidd (Japan).png",
         "Alex Kidd in Miracle World (USA, Europe) (Rev 1).png", 1.3F},
        {"Zillion.sms", "Zillion.png", "Zillion.png", 2.0F},
    };
    std::ostringstream out;
    // A score of 1.3 gives Doubtful and 2.0 gives Strong. Only the closest-match field is wrapped
    // in an ANSI colour sequence, and the padding after the reset keeps the columns aligned.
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
