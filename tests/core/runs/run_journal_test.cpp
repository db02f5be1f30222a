// SPDX-License-Identifier: MIT
// The run journal on its own, without a copy: the lines it writes, byte for byte, read back as
// they were written, journals of earlier versions still read, and the marks an undo and a prune
// leave.
#include "folder_contents.h"
#include "runs/run_journal.h"
#include "temp_dir.h"

#include <algorithm>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

namespace tallowick {
namespace {

using testing_support::ReadFile;

// Names a journal must give back byte for byte: plain, quoted, with control characters, and
// with bytes that are no UTF-8 (a lone Latin-1 byte, a surrogate, an overlong slash).
const std::vector<std::string> kOddNames = {
    "Game (USA).png",       "say \"h\xc3\xa9\" \\ \x01\t\n.png",
    "caf\xe9 %1.png",       "\xed\xa0\x80 half.png",
    "over\xc0\xaflong.png", "",
};

// Each test gets a fresh temporary root holding an empty dest folder; journals go in state/runs
// below it.
class RunJournalTest : public testing::Test {
protected:
    void SetUp() override { m_root.AddFolder("dest"); }

    std::string RunsFolder() const { return m_root / "state/runs"; }

    // Gives nullptr after reporting a failure when RunJournal::Start returns an error string, so
    // each test checks the pointer first. The version set here is what the tests expect to read
    // back.
    std::unique_ptr<RunJournal> Start(std::vector<std::string> romFolders = {"roms"}) {
        RunHeader header;
        header.version = "9.8.7";
        header.destFolder = m_root / "dest";
        header.sourceFolder = m_root.Path();
        header.romFolders = std::move(romFolders);
        auto started = RunJournal::Start(RunsFolder(), header);
        if (auto* error = std::get_if<std::string>(&started)) {
            ADD_FAILURE() << *error;
            return nullptr;
        }
        return std::get<std::unique_ptr<RunJournal>>(std::move(started));
    }

    // Fixed identities and times let the expected bytes be spelled out. Only an OldFile record
    // gets an old identity and kept paths, and in the expected text only that record writes old_
    // and kept_ fields.
    static CopyRecord Record(const std::string& target, TargetReplaced replaced) {
        CopyRecord record;
        record.target = target;
        record.source = "src/" + target;
        record.copy = {12, 345};
        record.size = 6789;
        record.modified = {1'700'000'000, 123'456'789};
        record.replaced = replaced;
        if (replaced == TargetReplaced::OldFile) {
            record.old = {12, 999};
            record.keptAt = "/trash/files/" + target;
            record.keptInfo = "/trash/info/" + target + ".trashinfo";
        }
        return record;
    }

    testing_support::TempDir m_root;
};

TEST_F(RunJournalTest, WritesTheHeaderAndRecordsInTheirFixedFormat) {
    const auto journal = Start({"roms", "caf\xe9", "tab\there"});
    ASSERT_TRUE(journal);
    ASSERT_EQ(journal->Write(
                  RunJournal::Lines(std::vector{Record("a \"b\".png", TargetReplaced::Nothing),
                                                Record("caf\xe9.png", TargetReplaced::OldFile),
                                                Record("x.png", TargetReplaced::EarlierCopy)})),
              0);

    // The fields that change from run to run (the dest's identity, id, time) are taken from the
    // journal itself.
    const RunHeader& header = journal->Header();
    const std::string expectedHeader =
        "{\"dest\":\"" + header.destFolder +
        "\",\"dest_device\":" + std::to_string(header.dest.device) +
        ",\"dest_inode\":" + std::to_string(header.dest.inode) +
        ",\"roms\":[\"roms\",{\"hex\":\"636166e9\"},\"tab\\u0009here\"],\"run\":\"" + header.id +
        "\",\"source\":\"" + header.sourceFolder + "\",\"time\":" + std::to_string(header.time) +
        ",\"version\":\"9.8.7\"}\n";
    // In the second record the source, kept_at and kept_info all hold the non-UTF-8 byte, so each
    // of them is written in hex too.
    EXPECT_EQ(
        ReadFile(journal->Path()),
        expectedHeader +
            "{\"copy\":\"a \\\"b\\\".png\",\"source\":\"src/a \\\"b\\\".png\",\"device\":12,"
            "\"inode\":345,\"size\":6789,\"mtime\":[1700000000,123456789],\"replaced\":"
            "\"nothing\"}\n"
            "{\"copy\":{\"hex\":\"636166e92e706e67\"},\"source\":{\"hex\":"
            "\"7372632f636166e92e706e67\"},\"device\":12,\"inode\":345,\"size\":6789,"
            "\"mtime\":[1700000000,123456789],\"replaced\":\"old file\",\"old_device\":12,"
            "\"old_inode\":999,\"kept_at\":{\"hex\":\"2f74726173682f66696c65732f636166e92e706e67\"}"
            ","
            "\"kept_info\":{\"hex\":"
            "\"2f74726173682f696e666f2f636166e92e706e672e7472617368696e666f\"}}\n"
            "{\"copy\":\"x.png\",\"source\":\"src/x.png\",\"device\":12,\"inode\":345,"
            "\"size\":6789,\"mtime\":[1700000000,123456789],\"replaced\":\"earlier copy\"}\n");
}

// Every odd name must come back byte for byte, as a rom folder and, when not empty, as a copy's
// target, source and kept paths.
TEST_F(RunJournalTest, ReadsBackEveryNameByteForByte) {
    std::vector<std::string> roms = kOddNames;
    const auto journal = Start(roms);
    ASSERT_TRUE(journal);
    std::vector<CopyRecord> records;
    for (const std::string& name : kOddNames) {
        if (!name.empty()) { // no copy has an empty name; a folder may
            records.push_back(Record(name, TargetReplaced::OldFile));
        }
    }
    ASSERT_EQ(journal->Write(RunJournal::Lines(records)), 0);

    const auto run = ReadRunJournal(journal->Path());

    ASSERT_TRUE(run);
    EXPECT_EQ(run->header.id, journal->Header().id);
    EXPECT_EQ(run->header.time, journal->Header().time);
    EXPECT_EQ(run->header.version, "9.8.7");
    EXPECT_EQ(run->header.destFolder, m_root / "dest");
    EXPECT_EQ(run->header.dest, journal->Header().dest);
    EXPECT_EQ(run->header.romFolders, roms);
    ASSERT_EQ(run->copies.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const CopyRecord& read = run->copies[i];
        EXPECT_EQ(read.target, records[i].target) << i;
        EXPECT_EQ(read.source, records[i].source) << i;
        EXPECT_EQ(read.keptAt, records[i].keptAt) << i;
        EXPECT_EQ(read.keptInfo, records[i].keptInfo) << i;
        EXPECT_EQ(read.copy, records[i].copy);
        EXPECT_EQ(read.old, records[i].old);
        EXPECT_EQ(read.size, records[i].size);
        EXPECT_EQ(read.modified.tv_sec, records[i].modified.tv_sec);
        EXPECT_EQ(read.modified.tv_nsec, records[i].modified.tv_nsec);
        EXPECT_EQ(read.replaced, TargetReplaced::OldFile);
    }
    // A journal just written has no undone mark and no pruned mark.
    EXPECT_FALSE(run->undone);
    EXPECT_FALSE(run->pruned);
}

// As earlier versions wrote it: the header through a JSON library, with \t for a tab.
TEST_F(RunJournalTest, ReadsAJournalOfAnEarlierVersionAndLeavesOutALineCutShort) {
    // The header writes the tab in dest as \t, and the last line has no line feed.
    const std::string path = m_root.AddFile(
        "old.jsonl",
        "{\"dest\":\"/d\\test\",\"dest_device\":1,\"dest_inode\":2,\"roms\":[{\"hex\":\"ff\"}],"
        "\"run\":\"20240101-000000-000001\",\"source\":\"/s\",\"time\":1704067200,"
        "\"version\":\"0.0.9\"}\n"
        "{\"copy\":\"g.png\",\"source\":\"/s/a.png\",\"device\":1,\"inode\":3,\"size\":4,"
        "\"mtime\":[5,6],\"replaced\":\"nothing\"}\n"
        // Whole but for its line feed: the run was killed before it was on disk.
        "{\"copy\":\"h.png\",\"source\":\"/s/b.png\",\"device\":1,\"inode\":7,\"size\":4,"
        "\"mtime\":[5,6],\"replaced\":\"nothing\"}");

    const auto run = ReadRunJournal(path);

    ASSERT_TRUE(run);
    // The JSON escape \t reads back as a real tab, so the C++ literal "/d\test" holds one too.
    EXPECT_EQ(run->header.destFolder, "/d\test");
    EXPECT_EQ(run->header.romFolders, std::vector<std::string>{"\xff"});
    EXPECT_EQ(run->header.id, "20240101-000000-000001");
    // The line without a line feed is left out and not reported, so only g.png is a copy.
    ASSERT_EQ(run->copies.size(), 1U);
    EXPECT_EQ(run->copies[0].target, "g.png");
    EXPECT_EQ(run->copies[0].copy, (FileIdentity{1, 3}));
}

// A missing file, an empty one, a header cut off inside its object, and a first line that is not
// JSON all give no journal.
TEST_F(RunJournalTest, WithoutAHeaderThereIsNoJournal) {
    EXPECT_FALSE(ReadRunJournal(m_root / "missing.jsonl"));
    EXPECT_FALSE(ReadRunJournal(m_root.AddFile("empty.jsonl")));
    EXPECT_FALSE(ReadRunJournal(m_root.AddFile("cut.jsonl", "{\"dest\":\"/d\"")));
    EXPECT_FALSE(ReadRunJournal(m_root.AddFile("junk.jsonl", "not json\n")));
}

// The mark is only appended: the earlier bytes stay as they were, the copies still read, and
// marking a missing file returns nonzero.
TEST_F(RunJournalTest, MarkUndoneAppendsAMarkThatReadsBack) {
    const auto journal = Start();
    ASSERT_TRUE(journal);
    ASSERT_EQ(journal->Write(RunJournal::Lines(std::vector{Record("a.png", {})})), 0);
    const std::string before = ReadFile(journal->Path());

    ASSERT_EQ(MarkUndone(journal->Path()), 0);

    const std::string after = ReadFile(journal->Path());
    ASSERT_EQ(after.substr(0, before.size()), before);
    const std::string mark = after.substr(before.size());
    EXPECT_TRUE(mark.starts_with("{\"undone\":") && mark.ends_with("}\n")) << mark;
    const auto run = ReadRunJournal(journal->Path());
    ASSERT_TRUE(run);
    EXPECT_TRUE(run->undone);
    EXPECT_EQ(run->copies.size(), 1U);
    EXPECT_NE(MarkUndone(m_root / "missing.jsonl"), 0);
}

// Four journals come back in the order they were started. Pruning with 2 leaves the newest two
// byte for byte and cuts each older one to its header and one pruned mark.
TEST_F(RunJournalTest, PruningKeepsTheHeadersOfAllButTheLastRunsAndMarksThemOnce) {
    std::vector<std::string> paths;
    for (int i = 0; i < 4; ++i) {
        const auto journal = Start();
        ASSERT_TRUE(journal);
        ASSERT_EQ(journal->Write(RunJournal::Lines(std::vector{Record("a.png", {})})), 0);
        paths.push_back(journal->Path());
    }
    EXPECT_EQ(RunJournalPaths(RunsFolder()), paths); // oldest first
    const std::string kept = ReadFile(paths[3]);

    PruneRunJournals(RunsFolder(), 2);
    const std::string pruned = ReadFile(paths[0]);
    PruneRunJournals(RunsFolder(), 2);

    EXPECT_EQ(ReadFile(paths[0]), pruned); // a second prune changes nothing
    // The header is everything up to and including the first line feed.
    const std::string header = pruned.substr(0, pruned.find('\n') + 1);
    EXPECT_TRUE(pruned.substr(header.size()).starts_with("{\"pruned\":")) << pruned;
    // Two line feeds, one for the header and one for the single mark, so the second prune added
    // nothing.
    EXPECT_EQ(std::count(pruned.begin(), pruned.end(), '\n'), 2);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const auto run = ReadRunJournal(paths[i]);
        ASSERT_TRUE(run);
        EXPECT_EQ(run->pruned, i < 2) << i;
        EXPECT_EQ(run->copies.size(), i < 2 ? 0U : 1U) << i;
    }
    EXPECT_EQ(ReadFile(paths[3]), kept);
    // Pruning deletes no journal file; all four are still there.
    EXPECT_EQ(testing_support::NamesIn(RunsFolder()).size(), 4U);
}

} // namespace
} // namespace tallowick
