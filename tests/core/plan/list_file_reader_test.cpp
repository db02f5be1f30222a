// SPDX-License-Identifier: MIT
#include "formats/row_writer.h"
#include "plan/list_file_reader.h"

#include <sstream>

#include <gtest/gtest.h>

namespace tallowick {
namespace {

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
        const ListFile list = ReadListFile(text, DetectRowFormat(text));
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
    // A listing by title has how each row matched after the score: not a decision either; nor
    // are the target and the layout of a listing laid out for a front end.
    const std::vector<std::string> targets = {"Sega - Master System - Mark III/Named_Snaps/A.png",
                                              ""};
    const LayoutExtras laidOut{targets, "retroarch", "mastersystem", "screenshot"};
    for (const bool byTitle : {false, true})
        for (const LayoutExtras* layout : {static_cast<const LayoutExtras*>(nullptr), &laidOut})
            for (const RowFormat format : {RowFormat::Tsv, RowFormat::Csv, RowFormat::Json}) {
                SCOPED_TRACE(static_cast<int>(format) + (byTitle ? 10 : 0) + (layout ? 100 : 0));
                std::ostringstream out;
                WriteRows(out, rows, format,
                          {.candidates = 9, .matchField = byTitle, .layout = layout});
                const ListFile list = ReadListFile(out.str(), DetectRowFormat(out.str()));
                ASSERT_EQ(list.rows.size(), 2U);
                EXPECT_TRUE(list.problems.empty());
                EXPECT_EQ(list.rows[0].row.candidates, rows[0].candidates);
                EXPECT_EQ(list.rows[0].row.score, 2.0F);
                EXPECT_EQ(list.rows[0].decided, DecidedByHand::Nothing);
                EXPECT_EQ(list.rows[1].decided, DecidedByHand::Nothing);
                EXPECT_EQ(list.rows[1].row.candidates, rows[1].candidates);
            }
}

// A collection's listing gives each row back its own system and media type, in every format.
TEST(ReadListFileTest, ReadsEachRowsSystemAndMediaType) {
    std::vector<ResultRow> rows = {{"A.sms", "A.png", "A.png", 2.0F}, {"B.md", "", "", 0.0F}};
    rows[0].system = "mastersystem";
    rows[0].media = "screenshot";
    rows[1].system = "megadrive";
    rows[1].media = "boxfront";
    const std::vector<std::string> targets = {"mastersystem/screenshot/A.png", ""};
    const LayoutExtras laidOut{targets, "plain", {}, {}};
    for (const RowFormat format : {RowFormat::Tsv, RowFormat::Csv, RowFormat::Json}) {
        SCOPED_TRACE(static_cast<int>(format));
        std::ostringstream out;
        WriteRows(out, rows, format, {.candidates = 1, .layout = &laidOut});
        const ListFile list = ReadListFile(out.str(), format);
        ASSERT_EQ(list.rows.size(), 2U) << out.str();
        EXPECT_TRUE(list.problems.empty());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(list.rows[i].row.system, rows[i].system);
            EXPECT_EQ(list.rows[i].row.media, rows[i].media);
            EXPECT_EQ(list.rows[i].row.newName, rows[i].newName);
        }
    }
}

// What cannot be read refuses its row, with its line; the other rows are read.
TEST(ReadListFileTest, RefusesRowsItCannotRead) {
    struct Case {
        const char* label;
        std::string text;
        RowFormat format;
        std::size_t line; ///< of the row refused
    };
    const std::vector<Case> cases = {
        {"TSV: a score that is no number", "A.zip\tA.png\tA.png\thigh\nB.zip\tB.png\tB.png\t2\n",
         RowFormat::Tsv, 1},
        {"TSV: an unknown decision", "A.zip\tA.png\tA.png\t2\tmaybe\nB.zip\tB.png\tB.png\t2\n",
         RowFormat::Tsv, 1},
        {"TSV: a name out of the folder", "A.zip\t../A.png\tA.png\t2\nB.zip\tB.png\tB.png\t2\n",
         RowFormat::Tsv, 1},
        {"CSV: an unknown decision",
         "ROM Name,Closest Match,New Name,Score,Decided by hand\r\nA.zip,A.png,A.png,2,"
         "maybe\r\nB.zip,B.png,B.png,2,\r\n",
         RowFormat::Csv, 2},
        {"JSON: an unknown decision",
         "[\n{\"romName\": \"A.zip\", \"closestMatch\": \"A.png\", \"newName\": \"A.png\", "
         "\"decidedByHand\": \"maybe\"},\n{\"romName\": \"B.zip\", \"closestMatch\": \"B.png\", "
         "\"newName\": \"B.png\"}\n]\n",
         RowFormat::Json, 2},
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

// A list that cannot be read to its end shows no row, as its rows may be a part of it only.
TEST(ReadListFileTest, ListCutShortByAQuoteLeftOpenShowsNoRow) {
    const ListFile list = ReadListFile("ROM Name,Closest Match,New Name,Score\r\n"
                                       "A.zip,A.png,A.png,2\r\n"
                                       "\"B.zip,B.png,B.png,2\r\n"
                                       "C.zip,C.png,C.png,2\r\n",
                                       RowFormat::Csv);

    EXPECT_TRUE(list.rows.empty());
    ASSERT_EQ(list.problems.size(), 1U);
    EXPECT_EQ(list.problems[0].line, 3U);
}

} // namespace
} // namespace tallowick
