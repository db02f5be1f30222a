// SPDX-License-Identifier: MIT
// tallowick-cli --apply: a listing written in each format, edited as a user would, then copied
// exactly as edited; rows that lead out of their folders or name no source file are refused by
// line, and nothing is written outside the destination.
#include "cli/cli_app.h"
#include "cli_run.h"
#include "folder_contents.h"
#include "temp_dir.h"

#include <fcntl.h>
#include <fstream>
#include <map>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tallowick::cli {
namespace {

using testing_support::EntriesIn;
using testing_support::NamesIn;
using testing_support::ReadFile;
using testing_support::TempDir;

void Replace(std::string& text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

std::size_t LineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

struct FormatCase {
    const char* format;
    // Appends one row to the plan, in the format's own syntax; gives the row's line number.
    std::size_t (*append)(std::string& plan, const std::string& rom, const std::string& match,
                          const std::string& newName);
    bool byteExact;         ///< names that are not UTF-8 come back as they were
    const char* fieldStart; ///< what stands before and after a middle field of a row
    const char* fieldEnd;
};

void PrintTo(const FormatCase& c, std::ostream* out) {
    *out << c.format;
}

const FormatCase kFormats[] = {
    {"tsv",
     [](std::string& plan, const std::string& rom, const std::string& match,
        const std::string& newName) {
         plan += rom + '\t' + match + '\t' + newName + "\t1.5\n";
         return LineCount(plan);
     },
     true, "\t", "\t"},
    {"csv",
     [](std::string& plan, const std::string& rom, const std::string& match,
        const std::string& newName) {
         plan += rom + ',' + match + ',' + newName + ",1.5\r\n";
         return LineCount(plan);
     },
     true, ",", ","},
    {"json",
     [](std::string& plan, const std::string& rom, const std::string& match,
        const std::string& newName) {
         const std::size_t end = plan.rfind(']');
         const std::string object = ",\n  {\"romName\": \"" + rom + "\", \"closestMatch\": \"" +
                                    match + "\", \"newName\": \"" + newName + "\"}\n";
         plan.replace(plan.rfind('}', end) + 1, end - plan.rfind('}', end) - 1, object);
         return LineCount(plan.substr(0, plan.rfind('{'))) + 1;
     },
     false, "\"", "\""},
};

class CliApplyTest : public testing::TestWithParam<FormatCase> {
protected:
    void SetUp() override {
        m_root.AddFolder("shots");
        m_root.AddFolder("roms");
        m_root.AddFolder("dest");
        m_root.AddFile("outside.png", "outside");
        for (const std::string& name :
             {std::string("Alpha Run"), std::string("Bravo Quest"), std::string("Charlie Fields"),
              std::string("Delta Drift"), std::string("Tab\tName \xff")}) {
            m_root.AddFile("shots/" + name + ".png", "image of " + name);
            m_root.AddFile("roms/" + name + " (USA).zip");
        }
    }

    TempDir m_root;
};

TEST_P(CliApplyTest, CopiesThePlanAsEditedAndRefusesWhatLeadsOut) {
    const FormatCase& c = GetParam();
    const CliRun listed = RunWith({"--format", c.format, m_root / "shots", m_root / "roms"});
    ASSERT_EQ(listed.status, kExitSuccess) << listed.err;
    std::string plan = listed.out;

    // The user's edits: a row removed, a New Name changed, a Closest Match changed to another
    // file of the source folder, and three rows that must be refused.
    const std::size_t alpha = plan.find("Alpha Run (USA).zip");
    plan.erase(plan.rfind('\n', alpha) + 1, plan.find('\n', alpha) - plan.rfind('\n', alpha));
    Replace(plan, "Bravo Quest (USA).png", "Bravo renamed.png");
    Replace(plan, std::string(c.fieldStart) + "Charlie Fields.png" + c.fieldEnd,
            std::string(c.fieldStart) + "Delta Drift.png" + c.fieldEnd);
    const std::size_t outsideLine = c.append(plan, "Out.zip", "../outside.png", "Out.png");
    const std::size_t missingLine = c.append(plan, "Gone.zip", "Gone.png", "Gone.png");
    const std::size_t escapedLine = c.append(plan, "Esc.zip", "Delta Drift.png", "../escaped.png");
    const std::string planPath = m_root / (std::string("plan.") + c.format);
    std::ofstream(planPath, std::ios::binary) << plan;
    const auto rootBefore = EntriesIn(m_root.Path());

    const CliRun applied =
        RunWith({"--apply", planPath, m_root / "shots", "--copy", m_root / "dest"});

    EXPECT_EQ(applied.status, kExitFailure) << "refused rows fail the run";
    std::map<std::string, std::string> expected = {
        {"Bravo renamed.png", "image of Bravo Quest"},
        {"Charlie Fields (USA).png", "image of Delta Drift"},
        {"Delta Drift (USA).png", "image of Delta Drift"},
    };
    if (c.byteExact) {
        expected["Tab\tName \xff (USA).png"] = "image of Tab\tName \xff";
    }
    EXPECT_EQ(EntriesIn(m_root / "dest"), expected);
    EXPECT_EQ(EntriesIn(m_root.Path()), rootBefore) << "nothing written beside the destination";
    for (const std::size_t line : {outsideLine, missingLine, escapedLine}) {
        EXPECT_NE(applied.err.find(planPath + ':' + std::to_string(line) + ": refused: "),
                  std::string::npos)
            << "line " << line << " in\n"
            << applied.err;
    }
    EXPECT_NE(applied.out.find("refused (plan):"), std::string::npos) << applied.out;
}

INSTANTIATE_TEST_SUITE_P(Formats, CliApplyTest, testing::ValuesIn(kFormats),
                         [](const auto& param) { return std::string(param.param.format); });

TEST(CliApplyOptionsTest, DryRunChecksEveryRowAndWritesNothing) {
    const TempDir root;
    root.AddFolder("shots");
    root.AddFolder("dest");
    root.AddFile("shots/a.png", "a");
    root.AddFile("plan.tsv", "A.zip\ta.png\tA.png\nB.zip\tb.png\tB.png\n");

    const CliRun run = RunWith(
        {"--apply", root / "plan.tsv", root / "shots", "--copy", root / "dest", "--dry-run"});

    EXPECT_EQ(run.status, kExitFailure);
    EXPECT_NE(run.err.find("plan.tsv:2: would refuse: the closest match 'b.png' is no file"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.out.find("would copy:                 1"), std::string::npos) << run.out;
    EXPECT_TRUE(NamesIn(root / "dest").empty());
}

// A source with the ROM's own extension gets the ROM's own name. Copied into the ROM folder, the
// row must not replace the ROM: without the ROM folder, any existing file of a ROM's name is
// refused; with it, the ROM files are known and other files of those names are replaced.
TEST(CliApplyRomFilesTest, NoRomFileIsReplacedWithOrWithoutTheRomFolder) {
    struct Case {
        const char* label;
        bool romFolderGiven;
        bool intoRomFolder;
        const char* refusal; ///< nullptr when the target is replaced
    };
    const Case cases[] = {
        {"into the ROM folder", false, true, "has the name of one of the ROM files"},
        {"into the ROM folder, which is given", true, true, "is one of the ROM files"},
        {"elsewhere, onto a file of a ROM's name", false, false,
         "has the name of one of the ROM files"},
        {"elsewhere, the ROM folder given", true, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TempDir root;
        root.AddFolder("shots");
        root.AddFolder("roms");
        root.AddFolder("dest");
        root.AddFile("shots/Space Game (Europe).bin", "a screenshot");
        root.AddFile("roms/Space Game (USA).bin", "the ROM");
        root.AddFile("dest/Space Game (USA).bin", "a file of the ROM's name");
        const CliRun listed = RunWith({"--format", "tsv", root / "shots", root / "roms"});
        ASSERT_EQ(listed.status, kExitSuccess) << listed.err;
        std::ofstream(root / "plan.tsv", std::ios::binary) << listed.out;
        const std::string dest = c.intoRomFolder ? root / "roms" : root / "dest";
        std::vector<std::string> arguments = {"--apply", root / "plan.tsv", root / "shots",
                                              "--copy", dest};
        if (c.romFolderGiven) {
            arguments.insert(arguments.end(), {"--rom-dir", root / "roms"});
        }

        const CliRun applied = RunWith(arguments);

        EXPECT_EQ(ReadFile(root / "roms/Space Game (USA).bin"), "the ROM");
        if (c.refusal != nullptr) {
            EXPECT_EQ(applied.status, kExitFailure);
            EXPECT_NE(applied.err.find(c.refusal), std::string::npos) << applied.err;
            EXPECT_EQ(ReadFile(root / "dest/Space Game (USA).bin"), "a file of the ROM's name");
        } else {
            EXPECT_EQ(applied.status, kExitSuccess) << applied.err;
            EXPECT_EQ(ReadFile(root / "dest/Space Game (USA).bin"), "a screenshot");
        }
    }
}

// A TSV plan whose first ROM Name begins with '[' is still TSV.
TEST(CliApplyOptionsTest, TsvPlanOfNamesInBracketsIsReadAsTsv) {
    const TempDir root;
    root.AddFolder("shots");
    root.AddFolder("roms");
    root.AddFolder("dest");
    root.AddFile("shots/[BIOS] Atari 7800.png", "bios");
    root.AddFile("roms/[BIOS] Atari 7800 (Europe).a78");
    const CliRun listed = RunWith({"--format", "tsv", root / "shots", root / "roms"});
    ASSERT_EQ(listed.status, kExitSuccess) << listed.err;
    std::ofstream(root / "plan", std::ios::binary) << listed.out;

    const CliRun applied =
        RunWith({"--apply", root / "plan", root / "shots", "--copy", root / "dest"});

    EXPECT_EQ(applied.status, kExitSuccess) << applied.err;
    EXPECT_EQ(ReadFile(root / "dest/[BIOS] Atari 7800 (Europe).png"), "bios");
}

// Standard input for the time of a test: the file `path`.
class StandardInputFrom {
public:
    explicit StandardInputFrom(const std::string& path)
        : m_saved(dup(STDIN_FILENO)), m_file(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        dup2(m_file, STDIN_FILENO);
    }
    ~StandardInputFrom() {
        dup2(m_saved, STDIN_FILENO);
        close(m_saved);
        close(m_file);
    }
    StandardInputFrom(const StandardInputFrom&) = delete;
    StandardInputFrom& operator=(const StandardInputFrom&) = delete;

private:
    int m_saved;
    int m_file;
};

// "-" reads the plan from standard input (a spreadsheet's CSV here, piped in); a folder, an
// empty plan and a missing one are each said, and nothing is copied.
TEST(CliApplyOptionsTest, PlansFromStandardInputAndPlansThatHoldNothing) {
    const TempDir root;
    root.AddFolder("shots");
    root.AddFolder("dest");
    root.AddFolder("a folder");
    root.AddFile("shots/a.png", "a");
    root.AddFile("piped", "\xEF\xBB\xBF\"ROM Name\";\"Closest Match\";\"New Name\"\r\n"
                          "\"A (USA).zip\";\"a.png\";\"\"\r\n");
    root.AddFile("empty.csv", "\xEF\xBB\xBFROM Name,Closest Match,New Name\r\n");
    {
        const StandardInputFrom input(root / "piped");
        const CliRun run = RunWith({"--apply", "-", root / "shots", "--copy", root / "dest"});
        EXPECT_EQ(run.status, kExitSuccess) << run.err;
        EXPECT_EQ(ReadFile(root / "dest/A (USA).png"), "a");
    }
    struct Case {
        std::string plan;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {root / "empty.csv", kExitFailure, "empty.csv: the plan holds no rows"},
        {root / "a folder", kExitUsage, "'" + root / "a folder" + "' is not a regular file"},
        {root / "missing.tsv", kExitUsage, "No such file or directory"},
    };
    for (const Case& c : cases) {
        const CliRun run = RunWith({"--apply", c.plan, root / "shots", "--copy", root / "dest"});
        EXPECT_EQ(run.status, c.status) << c.plan;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    EXPECT_EQ(NamesIn(root / "dest"), (std::vector<std::string>{"A (USA).png"}));
}

// A New Name that does not end as its match is copied as written, and the user is told.
TEST(CliApplyOptionsTest, AnotherExtensionIsCopiedAsWrittenWithAWarning) {
    const TempDir root;
    root.AddFolder("shots");
    root.AddFolder("dest");
    root.AddFile("shots/a.png", "a");
    root.AddFile("plan.tsv", "A.zip\ta.png\tA.jpg\n");

    const CliRun run =
        RunWith({"--apply", root / "plan.tsv", root / "shots", "--copy", root / "dest"});

    EXPECT_EQ(run.status, kExitSuccess) << run.err;
    EXPECT_NE(run.err.find("plan.tsv:1: warning: the new name 'A.jpg' does not end as its "
                           "closest match 'a.png' does; it is copied as written"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(ReadFile(root / "dest/A.jpg"), "a");
}

// A row refused is said once, as refused: not also as copied as written.
TEST(CliApplyOptionsTest, RowsRefusedAreNotWarnedOfAsCopied) {
    const TempDir root;
    root.AddFolder("shots");
    root.AddFolder("dest");
    root.AddFile("shots/a.png", "a");
    root.AddFile("plan.tsv", "A.zip\tmissing.png\tA.jpg\nB.zip\ta.png\t../B.jpg\n");

    const CliRun run =
        RunWith({"--apply", root / "plan.tsv", root / "shots", "--copy", root / "dest"});

    EXPECT_EQ(run.status, kExitFailure);
    EXPECT_NE(run.err.find("plan.tsv:1: refused: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("plan.tsv:2: refused: "), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("warning"), std::string::npos) << run.err;
}

// A plan that cannot be read to its end is refused whole, with the line where it broke: the
// rows before that line may be a part of it only.
TEST(CliApplyOptionsTest, PlanThatCannotBeReadToItsEndCopiesNothing) {
    const TempDir root;
    root.AddFolder("shots");
    root.AddFolder("dest");
    std::string csv = "ROM Name,Closest Match,New Name\n";
    std::string json = "[\n";
    for (const char game : std::string("abcdef")) {
        const std::string name(1, game);
        root.AddFile("shots/" + name + ".png", name);
        csv += (game == 'c' ? "\"" : "") + name + ".zip," + name + ".png," + name + ".png\n";
        json += (game == 'a' ? "" : ",\n") + std::string("{\"romName\": \"") + name + ".zip\"" +
                (game == 'c' ? " " : ", ") + "\"closestMatch\": \"" + name +
                ".png\", \"newName\": \"" + name + ".png\"}";
    }
    root.AddFile("plan.csv", csv);
    root.AddFile("plan.json", json + "\n]\n");
    struct Case {
        const char* plan;
        std::string says;
    };
    const Case cases[] = {
        {"plan.csv", "plan.csv:4: the plan cannot be read to its end: a quote opened in the row on "
                     "this line is never closed, so nothing after it can be read; no row of it is "
                     "copied\n"},
        {"plan.json", "plan.json:4: the plan cannot be read to its end: not valid JSON at column "},
    };
    for (const Case& c : cases) {
        const CliRun run =
            RunWith({"--apply", root / c.plan, root / "shots", "--copy", root / "dest"});

        EXPECT_EQ(run.status, kExitFailure) << c.plan;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_TRUE(NamesIn(root / "dest").empty()) << c.plan;
    }
}

// A name in a refusal is shown as the terminal-safe text, whichever check refused it: a plan
// cannot send the terminal escape sequences.
TEST(CliApplyOptionsTest, RefusalsShowNamesEscaped) {
    const TempDir root;
    root.AddFolder("shots");
    root.AddFolder("dest");
    root.AddFile("shots/a.png", "a");
    root.AddFile("plan.tsv", "A.zip\t../\x1B[2Jout.png\tA.png\n"
                             "B.zip\ta.png\t../\x1B]0;title\x07.png\n"
                             "C.zip\t\x1B[31mred.png\tC.png\n");

    const CliRun run =
        RunWith({"--apply", root / "plan.tsv", root / "shots", "--copy", root / "dest"});

    EXPECT_EQ(run.status, kExitFailure);
    const char* const refusals[] = {
        "plan.tsv:1: refused: the closest match '../\\x1B[2Jout.png' cannot be used",
        "plan.tsv:2: refused: the new name '../\\x1B]0;title\\x07.png' cannot be used",
        "plan.tsv:3: refused: the closest match '\\x1B[31mred.png' is no file of the source "
        "folder",
    };
    for (const char* refusal : refusals) {
        EXPECT_NE(run.err.find(refusal), std::string::npos) << refusal << " in\n" << run.err;
    }
    EXPECT_EQ(run.err.find_first_of("\x1B\x07"), std::string::npos) << run.err;
}

// A name of ten million bytes is shown by its ends, not whole: a message stays a line.
TEST(CliApplyOptionsTest, HugeNamesAreCutInMessages) {
    const TempDir root;
    root.AddFolder("shots");
    root.AddFolder("dest");
    root.AddFile("shots/a.png", "a");
    const std::string huge = "start" + std::string(10'000'000, '\x1b') + "end.png";
    root.AddFile("plan.tsv", "A.zip\t" + huge + "\tA.png\nB.zip\ta.png\t" + huge + "\n");

    const CliRun run =
        RunWith({"--apply", root / "plan.tsv", root / "shots", "--copy", root / "dest"});

    EXPECT_EQ(run.status, kExitFailure);
    EXPECT_LT(run.err.size(), 20'000U);
    EXPECT_NE(run.err.find("plan.tsv:1: refused: the closest match 'start\\x1B"), std::string::npos)
        << run.err.substr(0, 2000);
    EXPECT_NE(run.err.find("\\x1B…[9999500 bytes left out]…\\x1B"), std::string::npos)
        << run.err.substr(0, 2000);
    EXPECT_NE(run.err.find("end.png'"), std::string::npos);
}

} // namespace
} // namespace tallowick::cli
