// SPDX-License-Identifier: MIT
// tallowick-cli given files that are not what they claim to be: a plan or a journal that is a
// named pipe nobody writes to, or a link to a device without end. Each is refused or passed
// over at once; every run has a time bound, in a child process, so that one that would wait
// forever fails instead of stalling the tests.
#include "cli_run.h"
#include "folder_contents.h"
#include "temp_dir.h"
#include "time_bound.h"

#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tallowick::cli {
namespace {

using testing_support::ReadFile;
using testing_support::TempDir;

struct InputCase {
    const char* label;
    /// Puts the file that is no file in place, in the test's folder; the journals go to
    /// root/state/tallowick/runs.
    void (*make)(const TempDir& root);
    std::vector<std::string> arguments; ///< relative paths are taken in the test's folder
    const char* standardInput;          ///< the file standard input reads; none when null
    int status;
    const char* says; ///< a part of stdout and stderr, with ROOT for the test's folder
};

void PrintTo(const InputCase& c, std::ostream* out) {
    *out << c.label;
}

std::string Runs(const TempDir& root) {
    return root / "state/tallowick/runs";
}

// A journal of a run that copied nothing worth undoing, older than every real one.
void AddJournal(const TempDir& root, int number) {
    char id[32];
    std::snprintf(id, sizeof id, "20000101-000000-%06d", number);
    root.AddFile(
        "state/tallowick/runs/" + std::string(id) + ".jsonl",
        "{\"dest\":\"/nowhere\",\"dest_device\":1,\"dest_inode\":1,\"roms\":[],\"run\":\"" +
            std::string(id) + "\",\"source\":\"/nowhere\",\"time\":946684800,\"version\":\"0\"}\n");
}

void MakeRunsFolder(const TempDir& root) {
    root.AddFolder("state");
    root.AddFolder("state/tallowick");
    root.AddFolder("state/tallowick/runs");
}

class CliInputsTest : public testing::TestWithParam<InputCase> {
protected:
    void SetUp() override {
        setenv("XDG_STATE_HOME", (m_root / "state").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
        for (const std::string folder : {"shots", "roms", "dest"}) {
            m_root.AddFolder(folder);
        }
        m_root.AddFile("shots/Alpha Quest.png", "shot");
        m_root.AddFile("roms/Alpha Quest (USA).sms", "rom");
        MakeRunsFolder(m_root);
    }

    // Every path in `arguments` that is no option, in the test's folder.
    std::vector<std::string> InRoot(const std::vector<std::string>& arguments) const {
        std::vector<std::string> inRoot;
        for (const std::string& argument : arguments) {
            inRoot.push_back(argument.starts_with('-') ? argument : m_root / argument);
        }
        return inRoot;
    }

    TempDir m_root;
};

TEST_P(CliInputsTest, IsRefusedOrPassedOverAtOnce) {
    const InputCase& c = GetParam();
    c.make(m_root);
    const std::vector<std::string> arguments = InRoot(c.arguments);

    const auto ran = testing_support::WithinSeconds(10, [&] {
        if (c.standardInput != nullptr) {
            const int input = open(c.standardInput, O_RDONLY);
            if (input < 0 || dup2(input, STDIN_FILENO) < 0) {
                return std::string("no standard input");
            }
        }
        const CliRun run = RunWith(arguments);
        return std::to_string(run.status) + '\n' + run.out + run.err;
    });

    ASSERT_TRUE(ran) << "tallowick-cli did not end";
    const std::size_t lineEnd = ran->find('\n');
    const std::string said = ran->substr(lineEnd + 1);
    EXPECT_EQ(std::stoi(ran->substr(0, lineEnd)), c.status) << said;
    std::string says = c.says;
    if (const std::size_t at = says.find("ROOT"); at != std::string::npos) {
        says.replace(at, 4, m_root.Path());
    }
    EXPECT_NE(said.find(says), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(
    NotAFile, CliInputsTest,
    testing::Values(
        InputCase{
            "plan_that_is_a_named_pipe",
            [](const TempDir& root) { ASSERT_EQ(mkfifo((root / "plan.tsv").c_str(), 0644), 0); },
            {"--apply", "plan.tsv", "shots", "--copy", "dest"},
            nullptr,
            kExitUsage,
            "tallowick-cli: 'ROOT/plan.tsv' is not a regular file; a plan that comes through "
            "a pipe is read from standard input, given as -\n"},
        InputCase{"plan_that_is_a_link_to_a_device_without_end",
                  [](const TempDir& root) { root.AddLink("plan.tsv", "/dev/zero"); },
                  {"--apply", "plan.tsv", "shots", "--copy", "dest"},
                  nullptr,
                  kExitUsage,
                  "'ROOT/plan.tsv' is not a regular file"},
        InputCase{"plan_from_standard_input_without_end",
                  [](const TempDir&) {},
                  {"--apply", "-", "shots", "--copy", "dest"},
                  "/dev/zero",
                  kExitUsage,
                  "tallowick-cli: the plan on standard input has a line longer than 16 MiB (line "
                  "1); it cannot be a plan\n"},
        InputCase{"journal_that_is_a_named_pipe_among_the_runs",
                  [](const TempDir& root) {
                      AddJournal(root, 1);
                      ASSERT_EQ(
                          mkfifo((Runs(root) + "/20990101-000000-000001.jsonl").c_str(), 0644), 0);
                  },
                  {"--runs"},
                  nullptr,
                  kExitSuccess,
                  "\n20000101-000000-000001 "},
        InputCase{"journal_that_is_a_link_to_a_device_without_end_among_the_runs",
                  [](const TempDir& root) {
                      AddJournal(root, 1);
                      root.AddLink("state/tallowick/runs/20990101-000000-000001.jsonl",
                                   "/dev/zero");
                  },
                  {"--runs"},
                  nullptr,
                  kExitSuccess,
                  "\n20000101-000000-000001 "},
        InputCase{"journal_that_is_a_named_pipe_as_the_last_run",
                  [](const TempDir& root) {
                      ASSERT_EQ(
                          mkfifo((Runs(root) + "/20990101-000000-000001.jsonl").c_str(), 0644), 0);
                  },
                  {"--undo"},
                  nullptr,
                  kExitFailure,
                  "no copy run to undo in ROOT/state/tallowick/runs\n"},
        // The oldest of more journals than are kept: a copy that prunes it never opens it.
        InputCase{"journal_that_is_a_named_pipe_as_the_oldest_to_prune",
                  [](const TempDir& root) {
                      ASSERT_EQ(
                          mkfifo((Runs(root) + "/19990101-000000-000001.jsonl").c_str(), 0644), 0);
                      for (int journal = 1; journal <= 50; ++journal) {
                          AddJournal(root, journal);
                      }
                  },
                  {"-q", "shots", "roms", "--copy", "dest"},
                  nullptr,
                  kExitSuccess,
                  ""}),
    [](const auto& param) { return std::string(param.param.label); });

// A journal larger than any run writes is not read into memory: --runs says so, as of a journal
// it cannot read, and lists the other runs.
TEST_F(CliInputsTest, JournalTooLargeIsNamedAndTheOtherRunsListed) {
    AddJournal(m_root, 1);
    const std::string large = m_root.AddFile("state/tallowick/runs/20990101-000000-000001.jsonl");
    ASSERT_EQ(truncate(large.c_str(), (off_t{256} << 20) + 1), 0);

    const CliRun runs = RunWith({"--runs"});

    EXPECT_EQ(runs.status, kExitFailure);
    EXPECT_NE(runs.err.find("cannot read the journal " + large +
                            ": it is larger than 256 MiB (257 MiB); it cannot be a journal"),
              std::string::npos)
        << runs.err;
    EXPECT_NE(runs.out.find("20000101-000000-000001"), std::string::npos) << runs.out;
}

} // namespace
} // namespace tallowick::cli
