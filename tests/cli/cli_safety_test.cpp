// SPDX-License-Identifier: MIT
// tallowick-cli with input meant to hurt: copies into the folders it reads, names full of
// terminal escape sequences, signals in the middle of a copy, folders it cannot read whole, a
// destination that takes no file, an error deep inside.
#include "child_process.h"
#include "cli/cli_app.h"
#include "cli_run.h"
#include "copy/copy_test_hooks.h"
#include "folder_contents.h"
#include "temp_dir.h"
#include "tmpfs.h"

#include <climits>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tallowick::cli {
namespace {

using testing_support::EntriesIn;
using testing_support::NamesIn;
using testing_support::ReadFile;
using testing_support::TempDir;

namespace fs = std::filesystem;

std::size_t LinesHolding(const std::string& text, std::string_view part) {
    std::istringstream lines(text);
    std::size_t count = 0;
    for (std::string line; std::getline(lines, line);) {
        count += line.find(part) != std::string::npos ? 1 : 0;
    }
    return count;
}

class CliSafetyTest : public testing::Test {
protected:
    CliSafetyTest() : m_shots(m_dir.AddFolder("shots")), m_roms(m_dir.AddFolder("roms")) {}
    void TearDown() override { detail::TestHooks() = {}; }

    TempDir m_dir;
    std::string m_shots;
    std::string m_roms;
};

// Each case was a lost or replaced input file: a near-twin of the exact match (the ROM's base
// name is trimmed before the match), a link among the sources, a ROM replaced by a source with
// its extension.
TEST_F(CliSafetyTest, CopyIntoTheSourceOrRomFolderLeavesEveryInputAsItWas) {
    m_dir.AddFile("shots/Game (USA).png", "A\n");
    m_dir.AddFile("shots/Game (USA) .png", "B\n");
    m_dir.AddFile("shots/Zelda (USA).png", "Z\n");
    m_dir.AddLink("shots/Link (USA).png", "Zelda (USA).png");
    m_dir.AddFile("shots/Space Game (Europe).bin", "S\n");
    m_dir.AddFile("roms/Game (USA) .zip", "rom");
    m_dir.AddFile("roms/Link (USA).zip", "rom");
    m_dir.AddFile("roms/Space Game (USA).bin", "the ROM");
    for (const std::string& dest : {m_shots, m_roms}) {
        for (const char* brackets : {"", "--ignore-brackets"}) {
            SCOPED_TRACE(dest + ' ' + brackets);
            const auto shotsBefore = EntriesIn(m_shots);
            const auto romsBefore = EntriesIn(m_roms);
            std::vector<std::string> arguments = {m_shots, m_roms, "--copy", dest};
            if (*brackets != '\0') {
                arguments.emplace_back(brackets);
            }

            const CliRun run = RunWith(arguments);

            EXPECT_EQ(run.status, kExitFailure) << run.err;
            EXPECT_NE(run.err.find("; it is only read"), std::string::npos) << run.err;
            auto shotsAfter = EntriesIn(m_shots);
            auto romsAfter = EntriesIn(m_roms);
            // New names that are no input are copied, as before.
            for (auto* after : {&shotsAfter, &romsAfter}) {
                std::erase_if(*after, [&](const auto& entry) {
                    const auto& before = after == &shotsAfter ? shotsBefore : romsBefore;
                    const bool added = !before.contains(entry.first);
                    if (added) {
                        fs::remove(fs::path(dest) / entry.first);
                    }
                    return added;
                });
            }
            EXPECT_EQ(shotsAfter, shotsBefore);
            EXPECT_EQ(romsAfter, romsBefore);
        }
    }
    EXPECT_EQ(ReadFile(m_shots + "/Game (USA) .png"), "B\n");
    EXPECT_TRUE(fs::is_symlink(m_shots + "/Link (USA).png"));
    EXPECT_EQ(ReadFile(m_roms + "/Space Game (USA).bin"), "the ROM");
}

// What the program wrote, less the colours it tints the table's matches with: the only escape
// sequences it may send, and never from a name.
std::string WithoutOwnTints(std::string text) {
    for (const std::string_view tint : {"\x1B[31m", "\x1B[32m", "\x1B[33m", "\x1B[0m"}) {
        for (std::size_t at; (at = text.find(tint)) != std::string::npos;) {
            text.erase(at, tint.size());
        }
    }
    return text;
}

TEST_F(CliSafetyTest, NoEscapeByteReachesTheTerminalInAnyMode) {
    const std::string evil = "e\x1B[2J\x1B]0;T\x07\xC2\x9B";
    m_dir.AddFile("shots/" + evil + ".png", "shot");
    m_dir.AddFile("shots/" + evil + " 2.png", "shot");
    m_dir.AddFile("roms/" + evil + ".zip");
    m_dir.AddFile("roms/" + evil + ".7z"); // the same new name: a warning
    m_dir.AddFile("roms/" + evil + " 2.zip");
    const std::string dest = m_dir.AddFolder("dest");
    m_dir.AddFolder("dest/" + evil + " 2.png"); // a target that is a folder: a failure
    const Terminals terminals{.out = true, .err = true};
    const std::vector<std::vector<std::string>> modes = {
        {m_shots, m_roms},
        {m_shots, m_roms, "--format", "tsv"},
        {m_shots, m_roms, "--format", "csv"},
        {m_shots, m_roms, "--format", "json"},
        {m_shots, m_roms, "--copy", dest, "--dry-run"},
        {m_shots, m_roms, "--copy", dest},
        {m_shots, m_roms, "--copy", m_dir / evil},
        {m_dir / evil, m_roms},
        {m_shots, m_roms, "--" + evil},
    };
    for (const auto& arguments : modes) {
        SCOPED_TRACE(arguments.back());
        const CliRun run = RunWith(arguments, terminals);
        EXPECT_EQ(WithoutOwnTints(run.out + run.err).find('\x1B'), std::string::npos)
            << run.out << run.err;
        EXPECT_EQ((run.out + run.err).find("\xC2\x9B"), std::string::npos);
        const bool shown = (run.out + run.err).find("e\\x1B[2J") != std::string::npos ||
                           (run.out + run.err).find("e\\u001b[2J") != std::string::npos;
        EXPECT_TRUE(shown) << run.out << run.err;
    }
    // Written to a file, the data formats keep every byte.
    EXPECT_NE(RunWith({m_shots, m_roms, "--format", "tsv"}).out.find(evil), std::string::npos);
}

struct StopSignalCase {
    int signal;
    int status;
};

class StopSignalTest : public CliSafetyTest, public testing::WithParamInterface<StopSignalCase> {
protected:
    void SetUp() override {
        for (const char* name : {"Alpha", "Bravo", "Charlie"}) {
            m_dir.AddFile("shots/" + std::string(name) + ".png", std::string(100'000, *name));
            m_dir.AddFile("roms/" + std::string(name) + " (USA).zip");
        }
        m_dest = m_dir.AddFolder("dest");
    }
    std::string m_dest;
};

std::atomic<int> g_signal = 0;
std::atomic<int> g_signalsToSend = 0;

// A signal in the middle of the first copy stops the copy after that file: it is whole, and
// the exit status names the signal.
TEST_P(StopSignalTest, StopsAfterTheFileInHand) {
    g_signal = GetParam().signal;
    g_signalsToSend = 1;
    detail::TestHooks().afterStretch = [](int) {
        for (; g_signalsToSend > 0; --g_signalsToSend) {
            raise(g_signal);
        }
    };

    const CliRun run = RunWith({m_shots, m_roms, "--copy", m_dest});

    EXPECT_EQ(run.status, GetParam().status);
    EXPECT_NE(run.err.find("interrupted after 1 of 3 ROM files"), std::string::npos) << run.err;
    EXPECT_EQ(NamesIn(m_dest), std::vector<std::string>{"Alpha (USA).png"});
    EXPECT_EQ(ReadFile(m_dest + "/Alpha (USA).png"), std::string(100'000, 'A'));
}

std::atomic<int> g_stretchesBeforeSignal = 0;

// Stopped or not, a copy that got a signal says so: whoever sent it learns that it arrived.
TEST_P(StopSignalTest, SignalDuringTheLastFileStillGivesItsStatus) {
    g_signal = GetParam().signal;
    g_stretchesBeforeSignal = 2;
    detail::TestHooks().afterStretch = [](int) {
        if (g_stretchesBeforeSignal-- == 0) {
            raise(g_signal);
        }
    };

    const CliRun run = RunWith({m_shots, m_roms, "--copy", m_dest});

    EXPECT_EQ(run.status, GetParam().status);
    EXPECT_NE(run.err.find("interrupted after 3 of 3 ROM files"), std::string::npos) << run.err;
    EXPECT_EQ(NamesIn(m_dest).size(), 3U);
}

// A second signal gives up the file in hand at once, and what it wrote goes with it. What was
// given up did not fail: it is counted apart, and no failure is reported for it.
TEST_P(StopSignalTest, SecondSignalAbandonsTheFileInHand) {
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "hidden name" : "unnamed file");
        detail::TestHooks().namedTemporaryFiles = named;
        g_signal = GetParam().signal;
        g_signalsToSend = 2;
        detail::TestHooks().afterStretch = [](int) {
            for (; g_signalsToSend > 0; --g_signalsToSend) {
                raise(g_signal);
            }
        };

        const CliRun run = RunWith({m_shots, m_roms, "--copy", m_dest});

        EXPECT_EQ(run.status, GetParam().status);
        EXPECT_EQ(run.err.find("cannot copy"), std::string::npos) << run.err;
        EXPECT_NE(run.out.find("failed:                     0\n"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("not done:                   1\n"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("not tried:                  2\n"), std::string::npos) << run.out;
        EXPECT_TRUE(NamesIn(m_dest).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalTest,
                         testing::Values(StopSignalCase{SIGINT, 130}, StopSignalCase{SIGTERM, 143},
                                         StopSignalCase{SIGHUP, 129}, StopSignalCase{SIGQUIT, 131}),
                         [](const auto& param) { return std::to_string(param.param.signal); });

TEST_F(CliSafetyTest, FullDestinationStopsTheCopyWithOneMessage) {
    const testing_support::Tmpfs disk(m_dir / "dest", "64k");
    if (!disk.IsMounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root and mount rights)";
    }
    for (int i = 0; i < 20; ++i) {
        m_dir.AddFile("shots/Game " + std::to_string(i) + ".png", std::string(20'000, 'x'));
        m_dir.AddFile("roms/Game " + std::to_string(i) + ".zip");
    }

    const CliRun run = RunWith({m_shots, m_roms, "--copy", m_dir / "dest"});

    EXPECT_EQ(run.status, kExitFailure);
    EXPECT_LE(LinesHolding(run.err, "No space left on device"), 2U) << run.err;
    EXPECT_EQ(LinesHolding(run.err, "stopped: the destination folder"), 1U) << run.err;
    EXPECT_NE(run.out.find("not tried:"), std::string::npos) << run.out;
}

// A folder whose name is blanks only is that folder, not its parent.
TEST_F(CliSafetyTest, FolderNamedWithBlanksIsReadAsItself) {
    m_dir.AddFile("shots/Parent.png");
    m_dir.AddFolder("shots/ ");
    m_dir.AddFile("shots/ /Game.png");
    m_dir.AddFile("roms/Game (USA).zip");

    const CliRun run = RunWith({m_shots + "/ ", m_roms, "--format", "tsv"});

    EXPECT_EQ(run.status, kExitSuccess) << run.err;
    EXPECT_EQ(run.out, "Game (USA).zip\tGame.png\tGame (USA).png\t1.4\n");
}

// One byte under the system's limit, the folder itself opens, but not with a '/' added, and the
// paths of its files are longer than the limit: both are reached through the folder.
TEST_F(CliSafetyTest, SourceFolderOneByteUnderThePathLimitIsListedAndCopied) {
    std::string folder = m_dir.Path();
    while (folder.size() < PATH_MAX - 1) {
        folder += '/' + std::string(std::min<std::size_t>(200, PATH_MAX - 2 - folder.size()), 's');
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    }
    const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folderFd, 0);
    const int file = openat(folderFd, "Game.png", O_CREAT | O_WRONLY, 0644);
    ASSERT_EQ(write(file, "shot", 4), 4);
    close(file);
    m_dir.AddFile("roms/Game (USA).zip");
    const std::string dest = m_dir.AddFolder("dest");

    const CliRun run = RunWith({folder, m_roms, "--copy", dest});

    unlinkat(folderFd, "Game.png", 0); // too long a path for the temporary folder's clean-up
    close(folderFd);
    EXPECT_EQ(run.status, kExitSuccess) << run.err;
    EXPECT_EQ(ReadFile(dest + "/Game (USA).png"), "shot");
}

// Names that can be read but not looked at (a folder without search permission) are reported,
// and the rows that remain are not passed off as complete. As a user other than root.
TEST_F(CliSafetyTest, FilesThatCannotBeExaminedAreReportedAndFailTheRun) {
    m_dir.AddFile("shots/Game.png");
    m_dir.AddFile("roms/Game (USA).zip");
    ASSERT_EQ(chmod(m_shots.c_str(), 0744), 0);
    ASSERT_EQ(chmod(m_dir.Path().c_str(), 0755), 0);

    const testing_support::ChildRun child =
        testing_support::RunInChild(testing_support::GiveUpRoot, [&] {
            const CliRun run = RunWith({m_shots, m_roms, "--format", "tsv"});
            return std::to_string(run.status) + '\n' + run.out + run.err;
        });

    ASSERT_TRUE(child.prepared) << "cannot give up root in a child process here";
    ASSERT_TRUE(child.finished);
    EXPECT_EQ(child.text, "1\nGame (USA).zip\t\t\t\ntallowick-cli: '" + m_shots +
                              "/Game.png': cannot examine the file: Permission denied\n");
}

// A stream that fails on its first write, and then throws, as a stream told to throw does.
class ThrowingBuffer : public std::streambuf {
protected:
    int_type overflow(int_type) override { return traits_type::eof(); }
};

TEST_F(CliSafetyTest, ErrorDeepInsideEndsAsAMessageAndStatus1) {
    m_dir.AddFile("shots/Game.png");
    m_dir.AddFile("roms/Game (USA).zip");
    ThrowingBuffer buffer;
    std::ostream out(&buffer);
    out.exceptions(std::ios::badbit);
    std::ostringstream err;

    const int status = RunCli(std::vector<std::string>{m_shots, m_roms}, out, err);

    EXPECT_EQ(status, kExitFailure);
    EXPECT_TRUE(err.str().starts_with("tallowick-cli: stopped: ")) << err.str();
}

} // namespace
} // namespace tallowick::cli
