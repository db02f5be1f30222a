// SPDX-License-Identifier: MIT
// The program itself, run as a shell runs it, with its standard output a pipe.
#include "temp_dir.h"

#include <algorithm>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace {

using tallowick::testing_support::TempDir;

struct ProgramRun {
    int status = -1; ///< the wait status
    std::string out;
};

ProgramRun RunProgram(const std::vector<std::string>& arguments) {
    int out[2];
    if (pipe(out) != 0) {
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(TALLOWICK_CLI_PROGRAM));
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        execv(TALLOWICK_CLI_PROGRAM, argv.data());
        _exit(127);
    }
    close(out[1]);
    ProgramRun run;
    char buffer[4096];
    for (ssize_t got = 0; (got = read(out[0], buffer, sizeof buffer)) > 0;) {
        run.out.append(buffer, static_cast<std::size_t>(got));
    }
    close(out[0]);
    if (child < 0 || waitpid(child, &run.status, 0) != child) {
        run.status = -1;
    }
    return run;
}

// The program ends without freeing its lookup: its output, far more than a stream holds at
// once, reaches the pipe whole all the same, and its status is the run's.
TEST(CliProgramTest, EndsWithEveryRowWrittenAndTheRunsStatus) {
    const TempDir dir;
    const std::string images = dir.AddFolder("images");
    const std::string roms = dir.AddFolder("roms");
    constexpr int kRows = 3000;
    for (int i = 0; i < kRows; ++i) {
        const std::string title = "Quest " + std::to_string(10000 + i);
        dir.AddFile("images/" + title + " (Europe).png");
        dir.AddFile("roms/" + title + " (USA).zip");
    }
    const ProgramRun run = RunProgram({"--format", "tsv", images, roms});
    ASSERT_TRUE(WIFEXITED(run.status));
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), kRows);
    const std::string lastRow = "Quest 12999 (USA).zip\tQuest 12999 (Europe).png\t";
    EXPECT_NE(run.out.find(lastRow, run.out.size() - 100), std::string::npos)
        << run.out.substr(run.out.size() - std::min<std::size_t>(run.out.size(), 200));

    const ProgramRun missing = RunProgram({images, dir / "no such folder"});
    ASSERT_TRUE(WIFEXITED(missing.status));
    EXPECT_EQ(WEXITSTATUS(missing.status), 2);
    EXPECT_EQ(missing.out, "");
}

} // namespace
