// SPDX-License-Identifier: MIT
// Runs into one destination at the same time, each tallowick-cli in a process of its own: they
// take turns, the one that waits says so, and no file is lost whatever the order they run in.
#include "cli/cli_app.h"
#include "cli_run.h"
#include "folder_contents.h"
#include "temp_dir.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <iomanip>
#include <iostream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace tallowick::cli {
namespace {

using testing_support::EntriesIn;
using testing_support::NamesIn;
using testing_support::TempDir;

// A tallowick-cli run in a child process, its standard output and error read through pipes.
class ChildRun {
public:
    explicit ChildRun(const std::vector<std::string>& arguments) {
        int out[2];
        int err[2];
        if (pipe(out) != 0 || pipe(err) != 0) {
            return;
        }
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            dup2(err[1], STDERR_FILENO);
            // Nothing of the test's own, such as a lock it holds on the destination.
            close_range(3, ~0U, 0);
            const int status = RunCli(arguments, std::cout, std::cerr);
            std::cout.flush();
            std::cerr.flush();
            _exit(status);
        }
        close(out[1]);
        close(err[1]);
        m_out = out[0];
        m_err = err[0];
    }
    ~ChildRun() { Finish(); }
    ChildRun(const ChildRun&) = delete;
    ChildRun& operator=(const ChildRun&) = delete;

    /// Reads what the child writes until its standard error holds `text` or `timeout` passes;
    /// true when it does.
    bool ErrorsSay(std::string_view text, std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (m_run.err.find(text) == std::string::npos && (m_out >= 0 || m_err >= 0)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) {
                break;
            }
        }
        return m_run.err.find(text) != std::string::npos;
    }

    /// Waits for the child to end; gives its exit status and all it wrote.
    const CliRun& Finish() {
        while ((m_out >= 0 || m_err >= 0) && ReadSome(-1)) {
        }
        if (m_pid > 0) {
            int status = 0;
            waitpid(m_pid, &status, 0);
            m_run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            m_pid = -1;
        }
        return m_run;
    }

private:
    // Reads what is there from either pipe, waiting up to `timeout` ms; false on a timeout.
    bool ReadSome(int timeout) {
        std::array<pollfd, 2> fds = {pollfd{m_out, POLLIN, 0}, pollfd{m_err, POLLIN, 0}};
        if (poll(fds.data(), fds.size(), timeout) <= 0) {
            return false;
        }
        const std::array<int*, 2> pipes = {&m_out, &m_err};
        const std::array<std::string*, 2> texts = {&m_run.out, &m_run.err};
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (*pipes[i] < 0 || fds[i].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t got = read(*pipes[i], buffer, sizeof buffer);
            if (got > 0) {
                texts[i]->append(buffer, static_cast<std::size_t>(got));
            } else {
                close(*pipes[i]);
                *pipes[i] = -1;
            }
        }
        return true;
    }

    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    CliRun m_run;
};

// ROMs "Game N", screenshots of them in two source folders, and a destination that holds art
// for each game already.
class ConcurrentRunsTest : public testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_STATE_HOME", (m_root / "state").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
        for (const std::string folder : {"shots", "shots2", "roms", "media"}) {
            m_root.AddFolder(folder);
        }
    }

    void AddGames(int count) const {
        for (int i = 0; i < count; ++i) {
            const std::string game = "Game " + std::to_string(1000 + i);
            m_root.AddFile("shots/" + game + ".png", "shot of " + game);
            m_root.AddFile("shots2/" + game + ".png", "second shot of " + game);
            m_root.AddFile("roms/" + game + ".zip");
            m_root.AddFile("media/" + game + ".png", "hand-picked " + game);
        }
    }

    std::vector<std::string> CopyFrom(const std::string& shots) const {
        return {m_root / shots, m_root / "roms", "--copy", m_root / "media"};
    }
    std::string Waiting() const {
        return "tallowick-cli: waiting for another run into '" + (m_root / "media") +
               "' to finish...\n";
    }
    // Whether what a run wrote on stderr is at most that it waited for the other.
    bool SaysAtMostThatItWaited(const CliRun& run) const {
        return run.err.empty() || run.err == Waiting();
    }
    void ExpectTrashEmpty() const {
        EXPECT_TRUE(NamesIn(m_root / "data/Trash/files").empty());
        EXPECT_TRUE(NamesIn(m_root / "data/Trash/info").empty());
    }

    static std::string UndoLine(const std::string& id, int copies) {
        return "Undid the copy run " + id + ": removed " + std::to_string(copies) +
               " copies, put back " + std::to_string(copies) + " replaced files.\n";
    }
    static std::string SummaryLine(std::string_view label, int count) {
        std::ostringstream line;
        line << std::left << std::setw(21) << label << std::right << std::setw(8) << count << '\n';
        return line.str();
    }
    static std::string RunIdIn(const std::string& out) {
        const std::string note = "To undo this run: tallowick-cli --undo ";
        const std::size_t at = out.find(note);
        return at == std::string::npos
                   ? std::string()
                   : out.substr(at + note.size(), out.find('\n', at) - at - note.size());
    }

    TempDir m_root;
};

// How many rounds the tests below take: a few seconds' worth, as each run syncs its journal and
// its copies; TALLOWICK_CONCURRENT_ROUNDS asks for more (100 take about half a minute each).
int Rounds() {
    const char* rounds = std::getenv("TALLOWICK_CONCURRENT_ROUNDS");
    return rounds != nullptr ? std::atoi(rounds) : 20;
}

TEST_F(ConcurrentRunsTest, TwoUndosAtOnceLoseNoReplacedFileAndOneSaysItWasUndoneAlready) {
    constexpr int kGames = 30;
    AddGames(kGames);
    const auto before = EntriesIn(m_root / "media");
    for (int round = 0; round < Rounds() && !HasFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const CliRun copy = RunWith(CopyFrom("shots"));
        ASSERT_EQ(copy.status, 0) << copy.err;
        const std::string id = RunIdIn(copy.out);

        ChildRun first({"--undo"});
        ChildRun second({"--undo"});
        const CliRun one = first.Finish();
        const CliRun other = second.Finish();

        EXPECT_EQ(EntriesIn(m_root / "media"), before);
        ExpectTrashEmpty();
        EXPECT_EQ(one.status, 0) << one.err;
        EXPECT_EQ(other.status, 0) << other.err;
        EXPECT_TRUE(SaysAtMostThatItWaited(one)) << one.err;
        EXPECT_TRUE(SaysAtMostThatItWaited(other)) << other.err;
        const std::string undone = UndoLine(id, kGames);
        const std::string already =
            "Nothing to undo: the copy run " + id + " was undone already.\n";
        EXPECT_TRUE((one.out == undone && other.out == already) ||
                    (one.out == already && other.out == undone))
            << one.out << other.out;
    }
}

TEST_F(ConcurrentRunsTest, TwoCopiesIntoOneDestinationAtOnceTakeTurnsAndBothUndo) {
    constexpr int kGames = 10;
    AddGames(kGames);
    const auto before = EntriesIn(m_root / "media");
    for (int round = 0; round < Rounds() && !HasFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ChildRun first(CopyFrom("shots"));
        ChildRun second(CopyFrom("shots2"));
        const CliRun one = first.Finish();
        const CliRun other = second.Finish();

        for (const CliRun* run : {&one, &other}) {
            EXPECT_EQ(run->status, 0) << run->err;
            EXPECT_TRUE(SaysAtMostThatItWaited(*run)) << run->err;
            EXPECT_NE(run->out.find(SummaryLine("copied:", kGames) +
                                    SummaryLine("replaced (existing):", kGames)),
                      std::string::npos)
                << run->out;
        }
        // The later run replaced the earlier one's copies: its undo puts them back, and the
        // earlier one's undo puts back what was there before both.
        std::string earlier = RunIdIn(one.out);
        std::string later = RunIdIn(other.out);
        if (later < earlier) {
            std::swap(earlier, later);
        }
        const CliRun undoLater = RunWith({"--undo", later});
        EXPECT_EQ(undoLater.out, UndoLine(later, kGames)) << undoLater.err;
        const CliRun undoEarlier = RunWith({"--undo", earlier});
        EXPECT_EQ(undoEarlier.out, UndoLine(earlier, kGames)) << undoEarlier.err;
        EXPECT_EQ(EntriesIn(m_root / "media"), before);
        ExpectTrashEmpty();
    }
}

// The destination is held by another program for a while: a copy, then its undo, wait for it,
// say so once, and then do their work.
TEST_F(ConcurrentRunsTest, ARunIntoADestinationInUseWaitsSayingSoOnce) {
    AddGames(3);
    for (const bool undo : {false, true}) {
        SCOPED_TRACE(undo ? "undo" : "copy");
        const auto held = EntriesIn(m_root / "media");
        const int dest = open((m_root / "media").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_EQ(flock(dest, LOCK_EX), 0);

        ChildRun run(undo ? std::vector<std::string>{"--undo"} : CopyFrom("shots"));
        const bool said = run.ErrorsSay(Waiting(), std::chrono::seconds(10));
        const auto whileHeld = EntriesIn(m_root / "media");
        close(dest);
        const CliRun& done = run.Finish();

        EXPECT_TRUE(said) << done.err;
        EXPECT_EQ(whileHeld, held);
        EXPECT_EQ(done.status, 0) << done.err;
        EXPECT_EQ(done.err, Waiting());
        EXPECT_NE(EntriesIn(m_root / "media"), held);
    }
}

} // namespace
} // namespace tallowick::cli
