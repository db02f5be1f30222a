// SPDX-License-Identifier: MIT
// The journal's lines read as untrusted input: a line that is no record the run could have
// written is named with its number and why, the records around it still read, and the change
// times written after a copy is named complete its record. A gamelist's lines read back as they
// were written, and those an undo must not use (a path out of the destination, a name too long,
// an element that is not the one named) are named as damaged.
#include "gamelists/gamelist_scan.h"
#include "runs/journal_lines.h"

#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tallowick {
namespace {

const std::string kHeader = "{\"dest\":\"/d\",\"dest_device\":1,\"dest_inode\":2,\"roms\":[],"
                            "\"run\":\"20240101-000000-000001\",\"source\":\"/s\",\"time\":1,"
                            "\"version\":\"1\"}\n";

const std::string kCopyLine = "{\"copy\":\"a.png\",\"source\":\"s\",\"device\":1,\"inode\":3,"
                              "\"size\":4,\"mtime\":[5,6],\"replaced\":\"nothing\"}";

// keptAt and keptInfo are spliced in as raw JSON, so callers pass their own quotes. more lands
// before kept_at, so a case can add a field such as old_size to the old file's record.
std::string KeptLine(const std::string& keptAt, const std::string& keptInfo,
                     const std::string& more = {}) {
    return "{\"copy\":\"a.png\",\"source\":\"s\",\"device\":1,\"inode\":3,\"size\":4,"
           "\"mtime\":[5,6],\"replaced\":\"old file\",\"old_device\":1,\"old_inode\":7" +
           more + ",\"kept_at\":" + keptAt + ",\"kept_info\":" + keptInfo + "}";
}

TEST(JournalLinesTest, EveryLineThatIsNoRecordIsNamedAndTheRecordsAroundItStillRead) {
    struct Case {
        std::string line;
        std::string why;
    };
    // Among the cases: "616" has an odd count of hex digits; "a/./b" names a "." part and is
    // refused like ".."; a 23-digit size overflows; 4.5 is not whole; a nanosecond part of
    // 1000000000 is out of a timespec's range; kept_at must be absolute and end in a file name;
    // old_size without old_mtime is refused; a named line must follow the copy it names.
    const std::vector<Case> cases = {
        {"not json", "not JSON"},
        {"", "not JSON"},
        {"[1,2]", "not a line of a run's journal"},
        {"{\"what\":1}", "not a line of a run's journal"},
        {"{\"copy\":{\"hex\":\"zz\"},\"source\":\"s\",\"device\":1,\"inode\":3,\"size\":4,"
         "\"mtime\":[5,6],\"replaced\":\"nothing\"}",
         "copy is not in hex"},
        {"{\"copy\":{\"hex\":\"616\"},\"source\":\"s\",\"device\":1,\"inode\":3,\"size\":4,"
         "\"mtime\":[5,6],\"replaced\":\"nothing\"}",
         "copy is not in hex"},
        {"{\"copy\":[\"a\"],\"source\":\"s\",\"device\":1,\"inode\":3,\"size\":4,"
         "\"mtime\":[5,6],\"replaced\":\"nothing\"}",
         "copy is not a name"},
        {"{\"copy\":\"a\\u0000b\",\"source\":\"s\",\"device\":1,\"inode\":3,\"size\":4,"
         "\"mtime\":[5,6],\"replaced\":\"nothing\"}",
         "copy holds a NUL byte"},
        {"{\"copy\":\"../x\",\"source\":\"s\",\"device\":1,\"inode\":3,\"size\":4,"
         "\"mtime\":[5,6],\"replaced\":\"nothing\"}",
         "the copy's path leads out of the destination folder"},
        {"{\"copy\":\"/etc/x\",\"source\":\"s\",\"device\":1,\"inode\":3,\"size\":4,"
         "\"mtime\":[5,6],\"replaced\":\"nothing\"}",
         "the copy's path leads out of the destination folder"},
        {"{\"copy\":\"a/./b\",\"source\":\"s\",\"device\":1,\"inode\":3,\"size\":4,"
         "\"mtime\":[5,6],\"replaced\":\"nothing\"}",
         "the copy's path leads out of the destination folder"},
        {"{\"copy\":\"a.png\",\"source\":\"s\",\"device\":\"1\",\"inode\":3,\"size\":4,"
         "\"mtime\":[5,6],\"replaced\":\"nothing\"}",
         "device is not a number of 0 or more"},
        {"{\"copy\":\"a.png\",\"source\":\"s\",\"device\":1,\"inode\":-3,\"size\":4,"
         "\"mtime\":[5,6],\"replaced\":\"nothing\"}",
         "inode is not a number of 0 or more"},
        {"{\"copy\":\"a.png\",\"source\":\"s\",\"device\":1,\"inode\":3,"
         "\"size\":99999999999999999999999,\"mtime\":[5,6],\"replaced\":\"nothing\"}",
         "size is not a number of 0 or more"},
        {"{\"copy\":\"a.png\",\"source\":\"s\",\"device\":1,\"inode\":3,\"size\":4.5,"
         "\"mtime\":[5,6],\"replaced\":\"nothing\"}",
         "size is not a number of 0 or more"},
        {"{\"copy\":\"a.png\",\"source\":\"s\",\"device\":1,\"inode\":3,\"size\":4,"
         "\"mtime\":[5,1000000000],\"replaced\":\"nothing\"}",
         "mtime is not a time"},
        {"{\"copy\":\"a.png\",\"source\":\"s\",\"device\":1,\"inode\":3,\"size\":4,"
         "\"mtime\":[5],\"replaced\":\"nothing\"}",
         "mtime is not a time"},
        {"{\"copy\":\"a.png\",\"source\":\"s\",\"device\":1,\"inode\":3,\"mtime\":[5,6],"
         "\"replaced\":\"nothing\"}",
         "no size"},
        {"{\"copy\":\"a.png\",\"source\":\"s\",\"device\":1,\"inode\":3,\"size\":4,"
         "\"mtime\":[5,6],\"replaced\":\"gone\"}",
         "replaced is none of \"nothing\", \"old file\" and \"earlier copy\""},
        {KeptLine("\"trash/files/a.png\"", "\"\""), "kept_at is not the path of a file"},
        {KeptLine("\"/trash/files/..\"", "\"\""), "kept_at is not the path of a file"},
        {KeptLine("\"/trash/files/\"", "\"\""), "kept_at is not the path of a file"},
        {KeptLine("\"/trash/files/a.png\"", "\"info/a.png.trashinfo\""),
         "kept_info is not the path of a file"},
        {KeptLine("\"/trash/files/a.png\"", "\"\"", ",\"old_size\":4"), "no old_mtime"},
        {"{\"folder\":\"a/../..\"}", "the folder's path leads out of the destination"},
        {"{\"named\":\"b.png\",\"device\":1,\"inode\":3,\"ctime\":[1,2]}",
         "names no copy recorded before it"},
        {"{\"named\":\"a.png\",\"device\":1,\"inode\":3,\"ctime\":\"now\"}", "ctime is not a time"},
        {"{\"restored\":\"/a.png\",\"device\":1,\"inode\":3,\"ctime\":[1,2]}",
         "the path leads out of the destination folder"},
    };
    const std::string before = kCopyLine + "\n";
    // The good record after the bad line has a subfolder in its target and its source written in
    // hex, so that both read back through the damaged line.
    const std::string after =
        "{\"copy\":\"b/c.png\",\"source\":{\"hex\":\"ff\"},\"device\":1,\"inode\":8,\"size\":4,"
        "\"mtime\":[5,6],\"replaced\":\"nothing\"}\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto run = ParseRunJournal(kHeader + before + c.line + "\n" + after);

        // A damaged line does not make the whole journal fail; only a bad header does.
        ASSERT_TRUE(run);
        ASSERT_EQ(run->damaged.size(), 1U);
        EXPECT_EQ(run->damaged[0].line, 3U);
        EXPECT_EQ(run->damaged[0].why, c.why);
        ASSERT_EQ(run->copies.size(), 2U);
        EXPECT_EQ(run->copies[0].target, "a.png");
        EXPECT_EQ(run->copies[0].line, 2U);
        EXPECT_EQ(run->copies[1].target, "b/c.png");
        // The hex source "ff" reads back as the single byte 0xFF.
        EXPECT_EQ(run->copies[1].source, "\xff");
        EXPECT_EQ(run->copies[1].line, 4U);
    }
}

// Each of these headers must give no run at all, not a run with damaged lines: a relative dest, a
// run id with "..", roms as an object, a time as a string, or a top level that is not an object.
TEST(JournalLinesTest, AHeaderThatLeadsElsewhereIsNoHeader) {
    const std::vector<std::string> headers = {
        "{\"dest\":\"d\",\"dest_device\":1,\"dest_inode\":2,\"roms\":[],\"run\":\"r\","
        "\"source\":\"/s\",\"time\":1}",
        "{\"dest\":\"/d\",\"dest_device\":1,\"dest_inode\":2,\"roms\":[],\"run\":\"../r\","
        "\"source\":\"/s\",\"time\":1}",
        "{\"dest\":\"/d\",\"dest_device\":1,\"dest_inode\":2,\"roms\":[],\"run\":\"..\","
        "\"source\":\"/s\",\"time\":1}",
        "{\"dest\":\"/d\",\"dest_device\":1,\"dest_inode\":2,\"roms\":{},\"run\":\"r\","
        "\"source\":\"/s\",\"time\":1}",
        "{\"dest\":\"/d\",\"dest_device\":1,\"dest_inode\":2,\"roms\":[],\"run\":\"r\","
        "\"source\":\"/s\",\"time\":\"1\"}",
        "[]",
    };
    for (const std::string& header : headers) {
        EXPECT_FALSE(ParseRunJournal(header + "\n")) << header;
    }
    // The header alone, with nothing after it, is a whole journal.
    EXPECT_TRUE(ParseRunJournal(kHeader));
}

// What is written after a copy is named, and after an undo put a file back, reads back with the
// records it completes; a journal without it (of an earlier version, or cut short) reads too.
TEST(JournalLinesTest, ChangeTimesWrittenOnceNamedCompleteTheirRecords) {
    // kept replaced an old file that went to the trash, with the old file's size and modification
    // time recorded.
    CopyRecord kept;
    kept.target = "sys/a.png";
    kept.copy = {1, 3};
    kept.replaced = TargetReplaced::OldFile;
    kept.old = {1, 7};
    kept.oldSize = 12;
    kept.oldModified = timespec{8, 9};
    kept.keptAt = "/trash/files/a.png";
    kept.keptInfo = "/trash/info/a.png.trashinfo";
    // later takes the same target again with copy identity {1, 4} and replaces the earlier copy;
    // unnamed is the same but at b.png, which no named line mentions.
    CopyRecord later = kept;
    later.copy = {1, 4};
    later.replaced = TargetReplaced::EarlierCopy;
    CopyRecord unnamed = later;
    unnamed.target = "b.png";
    const std::vector<CopyRecord> records = {kept, later, unnamed};
    // Named lines are matched to records by target and copy identity, not by order: the first
    // names {1, 4}, which is later, and the second names {1, 3}, which is kept and also carries
    // the old file's change time.
    const std::vector<NamedCopy> named = {{"sys/a.png", {1, 4}, {20, 21}, std::nullopt},
                                          {"sys/a.png", {1, 3}, {10, 11}, timespec{12, 13}}};
    // A restored line names the old file's identity {1, 7}, the file an undo put back.
    const std::vector<NamedCopy> restored = {{"sys/a.png", {1, 7}, {30, 31}, std::nullopt}};

    // Named and restored lines come after the records, since a named line that names no copy
    // before it reads as damaged.
    const auto run = ParseRunJournal(kHeader + JournalRecordLines(records) +
                                     JournalNamedLines(named) + JournalRestoredLines(restored));

    ASSERT_TRUE(run);
    // The message is only streamed when the check fails, so damaged[0] is read only when there is
    // a damaged line.
    EXPECT_TRUE(run->damaged.empty()) << run->damaged[0].why;
    ASSERT_EQ(run->copies.size(), 3U);
    const CopyRecord& first = run->copies[0];
    ASSERT_TRUE(first.changed && first.oldChanged && first.oldSize && first.oldModified);
    // kept takes its change time {10, 11} from the second named line and its old change time {12,
    // 13} from the same line.
    EXPECT_EQ(first.changed->tv_nsec, 11);
    EXPECT_EQ(first.oldChanged->tv_nsec, 13);
    EXPECT_EQ(*first.oldSize, 12U);
    EXPECT_EQ(first.oldModified->tv_nsec, 9);
    ASSERT_TRUE(run->copies[1].changed);
    EXPECT_EQ(run->copies[1].changed->tv_sec, 20);
    // The first named line gave later a change time but no old change time, so oldChanged stays
    // empty.
    EXPECT_FALSE(run->copies[1].oldChanged);
    // b.png was never named, so its record reads without a change time, as a journal cut short
    // before the naming would.
    EXPECT_FALSE(run->copies[2].changed);
    ASSERT_EQ(run->restored.size(), 1U);
    EXPECT_EQ(run->restored[0].copy, (FileIdentity{1, 7}));
    EXPECT_EQ(run->restored[0].changed.tv_sec, 30);
}

// Every kind of gamelist record written by JournalGamelistLines must read back field for field and
// in order; then each damaged line below must be refused and kept out of the records.
TEST(JournalLinesTest, GamelistLinesReadBackAsWrittenAndOnlyThen) {
    // Among the records: a Made record with a blank of "\n", a GameAdded rom with the byte \xE9
    // that is not UTF-8, and the longest edit, where before is kLongestGamelistEntry - 19
    // characters and "<marquee>" (9) plus "</marquee>" (10) bring beforeXml to exactly
    // kLongestGamelistEntry.
    const std::vector<GamelistRecord> records = {
        {.gamelist = "nes/gamelist.xml",
         .batch = 1,
         .kind = GamelistRecord::Kind::Made,
         .rom = {},
         .element = {},
         .value = {},
         .before = std::nullopt,
         .beforeXml = {},
         .blank = "\n"},
        {.gamelist = "nes/gamelist.xml",
         .batch = 1,
         .kind = GamelistRecord::Kind::GameAdded,
         .rom = "Caf\xE9.nes",
         .element = {},
         .value = "Caf\xE9",
         .before = std::nullopt,
         .beforeXml = {},
         .blank = std::nullopt},
        {.gamelist = "nes/gamelist.xml",
         .batch = 1,
         .kind = GamelistRecord::Kind::ElementSet,
         .rom = "A.nes",
         .element = "image",
         .value = "./images/A-image.png",
         .before = "./mine.png",
         .beforeXml = "<image>./mine.png</image>",
         .blank = std::nullopt},
        // The longest an edit writes: every text of it at the bound they share.
        {.gamelist = "nes/gamelist.xml",
         .batch = 2,
         .kind = GamelistRecord::Kind::ElementSet,
         .rom = std::string(NAME_MAX, 'r'),
         .element = "marquee",
         .value = std::string(kLongestGamelistEntry, 'v'),
         .before = std::string(kLongestGamelistEntry - 19, 'b'),
         .beforeXml = "<marquee>" + std::string(kLongestGamelistEntry - 19, 'b') + "</marquee>",
         .blank = std::nullopt},
        {.gamelist = "nes/gamelist.xml",
         .batch = 2,
         .kind = GamelistRecord::Kind::GamePresent,
         .rom = "B.nes",
         .element = {},
         .value = {},
         .before = std::nullopt,
         .beforeXml = {},
         .blank = std::nullopt},
        {.gamelist = "nes/gamelist.xml",
         .batch = 2,
         .kind = GamelistRecord::Kind::ElementPresent,
         .rom = "B.nes",
         .element = "image",
         .value = "./images/B-image.png",
         .before = std::nullopt,
         .beforeXml = {},
         .blank = std::nullopt},
    };
    // A note line for batch 1 of the same gamelist follows the records and must read back as a
    // note, not as a record.
    const auto run = ParseRunJournal(
        kHeader + JournalGamelistLines(records) +
        JournalGamelistNoteLine({GamelistNote::Kind::Named, "nes/gamelist.xml", 1}));
    ASSERT_TRUE(run);
    EXPECT_TRUE(run->damaged.empty()) << run->damaged.front().why;
    ASSERT_EQ(run->gamelistRecords.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const GamelistRecord& read = run->gamelistRecords[i];
        EXPECT_EQ(read.gamelist, records[i].gamelist);
        EXPECT_EQ(read.batch, records[i].batch);
        EXPECT_EQ(read.kind, records[i].kind);
        EXPECT_EQ(read.rom, records[i].rom);
        EXPECT_EQ(read.element, records[i].element);
        EXPECT_EQ(read.value, records[i].value);
        EXPECT_EQ(read.before, records[i].before);
        EXPECT_EQ(read.beforeXml, records[i].beforeXml);
        EXPECT_EQ(read.blank, records[i].blank);
    }
    ASSERT_EQ(run->gamelistNotes.size(), 1U);
    EXPECT_EQ(run->gamelistNotes[0].kind, GamelistNote::Kind::Named);

    // The shared body of an ElementSet line; each case below changes its gamelist or adds before
    // fields.
    const std::string set = "\"batch\":1,\"rom\":\"A.nes\",\"element\":\"image\",\"value\":\"v\"";
    // Each reason is checked only for a fragment it contains. Among the cases: a gamelist that is
    // not gamelist.xml or is not below the destination, batch 0, a blank that is not white space,
    // a rom with a slash, an element name with a space, a value of 70000 characters, and a
    // before_xml that is another element, a longer name starting the same, two elements, or
    // different text.
    const struct {
        std::string line;
        std::string why;
    } damaged[] = {
        {"{\"gamelist\":\"../gamelist.xml\"," + set + "}", "not a gamelist below"},
        {"{\"gamelist\":\"nes/other.xml\"," + set + "}", "not a gamelist below"},
        {"{\"gamelist\":\"nes/gamelist.xml\",\"batch\":0,\"made\":true}", "batch"},
        {"{\"gamelist\":\"nes/gamelist.xml\",\"batch\":1,\"made\":true,\"blank\":\"x\"}", "blank"},
        {"{\"gamelist\":\"nes/gamelist.xml\",\"batch\":1,\"rom\":\"a/b.nes\",\"element\":"
         "\"image\",\"value\":\"v\"}",
         "plain file name"},
        {"{\"gamelist\":\"nes/gamelist.xml\",\"batch\":1,\"rom\":\"A.nes\",\"element\":"
         "\"im age\",\"value\":\"v\"}",
         "name of an element"},
        // What the undo would splice back in, were it taken: one element of that name and value,
        // or the line is not used.
        {"{\"gamelist\":\"nes/gamelist.xml\"," + set +
             ",\"before\":\"b\",\"before_xml\":\"<video>b</video>\"}",
         "not one element of that name"},
        {"{\"gamelist\":\"nes/gamelist.xml\"," + set +
             ",\"before\":\"b\",\"before_xml\":\"<imagefoo>b</imagefoo>\"}",
         "not one element of that name"},
        {"{\"gamelist\":\"nes/gamelist.xml\"," + set +
             ",\"before\":\"x\",\"before_xml\":\"<image>x</image></game><game><path>./Evil.sfc"
             "</path><image>y</image>\"}",
         "not one element of that name"},
        {"{\"gamelist\":\"nes/gamelist.xml\"," + set +
             ",\"before\":\"b\",\"before_xml\":\"<image>c</image>\"}",
         "not one element of that name"},

        {"{\"gamelist\":\"nes/gamelist.xml\",\"batch\":1,\"rom\":\"A.nes\",\"element\":"
         "\"image\",\"value\":\"" +
             std::string(70'000, 'v') + "\"}",
         "longer than"},
        {"{\"gamelist_undone\":\"/etc/gamelist.xml\",\"batch\":1}", "not a gamelist below"},
    };
    // Each line stands alone after the header, so it must be the only damaged line and add no
    // gamelist record.
    for (const auto& [line, why] : damaged) {
        const auto read = ParseRunJournal(kHeader + line + "\n");
        ASSERT_TRUE(read);
        // Only the first 120 characters are shown on failure, since one line holds 70000
        // characters.
        ASSERT_EQ(read->damaged.size(), 1U) << line.substr(0, 120);
        EXPECT_NE(read->damaged[0].why.find(why), std::string::npos) << read->damaged[0].why;
        EXPECT_TRUE(read->gamelistRecords.empty());
    }
}

} // namespace
} // namespace tallowick
