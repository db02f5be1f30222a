// SPDX-License-Identifier: MIT
#include "copy/file_copy.h"
#include "copy_folders.h"
#include "folder_contents.h"
#include "temp_dir.h"

#include <fcntl.h>
#include <filesystem>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tallowick {
namespace {

using testing_support::NamesIn;
using testing_support::ReadFile;
using testing_support::TempDir;

namespace fs = std::filesystem;

// Uses lstat, so a symbolic link is described itself and not the file it leads to; the check at
// 276 relies on this. A failed call is only an EXPECT, so the test goes on with an all-zero
// struct.
struct stat StatOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info;
}

// Fills `size` bytes with a pattern that is not plain text. Because 131 is odd, i*131 alone
// repeats every 256 bytes; the i/977 term moves the pattern by one every 977 bytes, so it does not
// repeat on a 256-byte period. For example, i=1 gives 131, i=2 gives 262&255=6, and i=977 gives
// (127987+1)&255=244.
std::string BinaryContent(std::size_t size) {
    std::string content(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        content[i] = static_cast<char>((i * 131U + i / 977U) & 0xFFU);
    }
    return content;
}

using FileCopyTest = testing_support::CopyFolders;

// One case of the parameterised test. `label` names the instance and is what PrintTo prints.
struct ContentCase {
    const char* label;
    std::string sourceName;
    std::string newName;
    std::string content;
};

// gtest calls this to print the parameter, so a failure shows only the label and not a
// 5,000,123-byte content string.
void PrintTo(const ContentCase& c, std::ostream* out) {
    *out << c.label;
}

class CopiedContentTest : public FileCopyTest, public testing::WithParamInterface<ContentCase> {};

// The target exists beforehand with longer content, so any old tail left past the new end shows up
// as a content mismatch. The source gets mode 0640 and a modification time with nanoseconds. The
// test checks that both reach the copy, that no extra name is left in the destination, and that
// the source is unchanged.
TEST_P(CopiedContentTest, TargetGetsContentModeAndTime) {
    const ContentCase& c = GetParam();
    AddSource(c.sourceName, c.content);
    ASSERT_EQ(chmod(Source(c.sourceName).c_str(), 0640), 0);
    // utimensat takes access time first and modification time second. Only the second is checked,
    // down to the nanosecond.
    const struct timespec times[2] = {{1'000'000'000, 0}, {1'234'567'890, 123'456'789}};
    ASSERT_EQ(utimensat(AT_FDCWD, Source(c.sourceName).c_str(), times, 0), 0);
    AddTarget(c.newName, "old content that is longer than some of the new ones");

    const CopyOutcome outcome = CopyFileInto(Source(c.sourceName), Dest(), c.newName);

    ASSERT_EQ(outcome.status, CopyStatus::Copied) << outcome.reason;
    EXPECT_EQ(ReadFile(Target(c.newName)), c.content);
    const struct stat info = StatOf(Target(c.newName));
    EXPECT_EQ(info.st_mode & 07777, 0640U);
    EXPECT_EQ(info.st_mtim.tv_sec, 1'234'567'890);
    EXPECT_EQ(info.st_mtim.tv_nsec, 123'456'789);
    EXPECT_EQ(NamesIn(Dest()), std::vector<std::string>{c.newName}) << "a temporary file is left";
    EXPECT_EQ(ReadFile(Source(c.sourceName)), c.content);
}

// The name generator uses each label as the test name, so labels must stay valid gtest
// identifiers. The SeveralMiB size is odd, so it is a multiple of no power-of-two buffer size and
// the last read is always partial.
INSTANTIATE_TEST_SUITE_P(
    Contents, CopiedContentTest,
    testing::Values(ContentCase{"Empty", "a.png", "b.png", ""},
                    ContentCase{"Small", "shot.png", "Game (USA).png", "new"},
                    ContentCase{"SeveralMiB", "big.bin", "big copy.bin", BinaryContent(5'000'123)},
                    ContentCase{"NotUtf8Name", "\xff\xfe.png", "\xc3\x28 (J).png", "bytes"}),
    [](const auto& param) { return std::string(param.param.label); });

// A source that already has its new name where it would be copied (into its own folder, by
// another path to it, or as a hard link) is in place: nothing is written and nothing failed.
TEST_F(FileCopyTest, CopyOntoItselfIsAlreadyInPlaceAndSourceStaysIntact) {
    // The hard link (88) makes dest/hard link.png the same file as the source. The symbolic link
    // (89) gives a second path to the source folder. Each case reaches the source by a different
    // route, and every one must report AlreadyInPlace with an empty reason.
    const std::string content = BinaryContent(70'000);
    AddSource("game.png", content);
    ASSERT_EQ(link(Source("game.png").c_str(), Target("hard link.png").c_str()), 0);
    m_root.AddLink("src link", m_root / "src");

    struct Case {
        std::string destFolder;
        std::string newName;
    };
    for (const Case& c : {Case{m_root / "src", "game.png"}, Case{m_root / "src/", "game.png"},
                          Case{m_root / "src link", "game.png"}, Case{Dest(), "hard link.png"}}) {
        SCOPED_TRACE(c.destFolder + " + " + c.newName);
        const CopyOutcome outcome = CopyFileInto(Source("game.png"), c.destFolder, c.newName);
        EXPECT_EQ(outcome.status, CopyStatus::AlreadyInPlace);
        EXPECT_EQ(outcome.reason, "");
        EXPECT_EQ(ReadFile(Source("game.png")), content);
    }
    // Neither folder gains a name, so no temporary file was made for any of the four cases.
    EXPECT_EQ(NamesIn(m_root / "src"), std::vector<std::string>{"game.png"});
    EXPECT_EQ(NamesIn(Dest()), std::vector<std::string>{"hard link.png"});
}

// A target that holds the copy's bytes already (a run made again over its own copies) is left as
// it is, even where it is one of the files to rename; one that holds anything else is replaced
// or refused as before. Written content (a picture converted) is held to the same rule.
TEST_F(FileCopyTest, TargetHoldingTheCopyAlreadyIsLeftInPlace) {
    // "other bytes" keeps the size and changes only the last byte, so a size check alone would not
    // find it. "fewer bytes" keeps the same bytes shifted by one. For a file that is also an
    // input, equal bytes are left, but different bytes are refused (Failed) rather than replaced.
    // With keepExisting, the skip wins even when the bytes are equal.
    const std::string content = BinaryContent(200'000);
    struct Case {
        const char* label;
        std::string held;
        bool input;
        bool keepExisting;
        CopyStatus status;
    };
    const std::vector<Case> cases = {
        {"the same bytes", content, false, false, CopyStatus::AlreadyInPlace},
        {"the same bytes, a file to rename", content, true, false, CopyStatus::AlreadyInPlace},
        {"the same bytes, existing files kept", content, false, true, CopyStatus::SkippedExisting},
        {"other bytes", content.substr(0, 199'999) + 'x', false, false, CopyStatus::Copied},
        {"fewer bytes", content.substr(1), false, false, CopyStatus::Copied},
        {"other bytes, a file to rename", "other", true, false, CopyStatus::Failed},
    };
    AddSource("shot.png", content);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(content.data());
    // Runs every case twice: through Copy, and through PrepareWritten with the same bytes. This
    // holds written content to the same comparison.
    for (const bool written : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.label) + (written ? ", written" : ", copied"));
            AddTarget("game.png", c.held);
            const std::vector<std::string> inputs = {Target("game.png")};
            CopyOptions options{.keepExisting = c.keepExisting};
            // A target listed in sourceFiles counts as a file the run renames. An empty span means
            // none.
            options.sourceFiles = c.input ? std::span(inputs) : std::span<const std::string>();
            FileCopier copier(m_root / "src", Dest(), options);
            CopyOutcome outcome = CopyOutcome::Failed("not copied");
            if (written) {
                CopyStep<PreparedCopy> prepared =
                    copier.PrepareWritten("game.png", {.content = {bytes, content.size()},
                                                       .madeFrom = StatOf(Source("shot.png")),
                                                       .leftWhenHeld = true});
                // A PreparedCopy alternative means preparation went on toward writing. It is
                // recorded as Copied, but nothing is committed, so for written cases the target
                // still holds `held` (154).
                outcome = std::holds_alternative<CopyOutcome>(prepared)
                              ? std::get<CopyOutcome>(prepared)
                              : CopyOutcome::Copied(true);
            } else {
                outcome = copier.Copy("shot.png", "game.png");
            }
            EXPECT_EQ(outcome.status, c.status) << outcome.reason;
            if (c.status == CopyStatus::Copied && !written) {
                EXPECT_TRUE(outcome.replacedExisting);
                EXPECT_EQ(ReadFile(Target("game.png")), content);
            } else {
                EXPECT_EQ(ReadFile(Target("game.png")), c.held);
            }
            // Removes the target so the next case starts from its own AddTarget content.
            fs::remove(Target("game.png"));
        }
    }
}

TEST_F(FileCopyTest, NewNameThatIsNoPlainFileNameWritesNothing) {
    AddSource("shot.png", "content");
    m_root.AddFolder("dest/a");
    // The last name is built with an explicit length of 3 so the embedded NUL is kept; the
    // C-string constructor would stop at it. "../x" and "/x" would reach outside the destination,
    // which 172 checks.
    const std::string names[] = {"../x", "a/b", "", ".", "..", "/x", "x/", std::string("x\0y", 3)};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const CopyOutcome outcome = CopyFileInto(Source("shot.png"), Dest(), name);
        EXPECT_EQ(outcome.status, CopyStatus::Failed);
        EXPECT_NE(outcome.reason.find("new name cannot be used"), std::string::npos)
            << outcome.reason;
    }
    EXPECT_EQ(NamesIn(m_root.Path()), (std::vector<std::string>{"dest", "src"}));
    EXPECT_EQ(NamesIn(Dest()), std::vector<std::string>{"a"});
    EXPECT_TRUE(NamesIn(m_root / "dest/a").empty());
}

TEST_F(FileCopyTest, FailuresGiveTheSystemsReasonAndKeepTheTarget) {
    AddSource("shot.png", "new");
    m_root.AddFile("plain file", "not a folder");
    m_root.AddFolder("dest/folder.png");
    m_root.AddFile("dest/folder.png/inside", "kept");
    AddTarget("old.png", "old");

    struct Case {
        const char* label;
        std::string source;
        std::string destFolder;
        std::string newName;
        const char* reasonPart;
    };
    const Case cases[] = {
        {"missing source", Source("gone.png"), Dest(), "old.png", "No such file or directory"},
        {"source is a folder", m_root / "src", Dest(), "old.png", "Is a directory"},
        {"missing destination", Source("shot.png"), m_root / "no such folder", "old.png",
         "No such file or directory"},
        {"destination under a file", Source("shot.png"), m_root / "plain file/dest", "old.png",
         "Not a directory"},
        {"destination is a file", Source("shot.png"), m_root / "plain file", "old.png",
         "Not a directory"},
        {"target is a folder", Source("shot.png"), Dest(), "folder.png", "Is a directory"},
        // Regular, and nothing at its start can be read: the read fails, not the write.
        {"source that cannot be read", "/proc/self/mem", Dest(), "old.png",
         "cannot read the source file"},
    };
    // Every case must fail with the system's message text inside the reason. None of them may
    // disturb old.png, the folder target's contents, or the plain file (211–214).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const CopyOutcome outcome = CopyFileInto(c.source, c.destFolder, c.newName);
        EXPECT_EQ(outcome.status, CopyStatus::Failed);
        EXPECT_NE(outcome.reason.find(c.reasonPart), std::string::npos) << outcome.reason;
    }
    EXPECT_EQ(ReadFile(Target("old.png")), "old");
    EXPECT_EQ(ReadFile(m_root / "dest/folder.png/inside"), "kept");
    EXPECT_EQ(NamesIn(Dest()), (std::vector<std::string>{"folder.png", "old.png"}));
    EXPECT_EQ(ReadFile(m_root / "plain file"), "not a folder");
}

// Sets the immutable flag on a file and clears it again, so that the folder can be removed
// whatever the test did.
class ImmutableFlag {
public:
    // Opened read-only, which is enough for the flag ioctls. m_fd is -1 if open fails, and then
    // m_set stays false.
    explicit ImmutableFlag(const std::string& path) : m_fd(open(path.c_str(), O_RDONLY)) {
        m_set = m_fd >= 0 && ChangeFlag(true);
    }
    // Clears the flag only if this object set it, so a flag that could not be set is not touched.
    // The descriptor is closed last because ChangeFlag needs it.
    ~ImmutableFlag() {
        if (m_set) {
            ChangeFlag(false);
        }
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    ImmutableFlag(const ImmutableFlag&) = delete;
    ImmutableFlag& operator=(const ImmutableFlag&) = delete;
    bool IsSet() const { return m_set; }

private:
    // Reads the current flags and changes only the immutable bit, so other attribute bits are
    // written back unchanged. It returns false if either ioctl fails.
    bool ChangeFlag(bool on) const {
        int flags = 0;
        if (ioctl(m_fd, FS_IOC_GETFLAGS, &flags) != 0) {
            return false;
        }
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        return ioctl(m_fd, FS_IOC_SETFLAGS, &flags) == 0;
    }

    int m_fd;
    bool m_set = false;
};

// The rename over the target is the last step; when it fails, the copy made so far must go.
TEST_F(FileCopyTest, TargetThatCannotBeReplacedKeepsOldContentAndNoTemporaryFile) {
    // An immutable target makes the final rename fail with EPERM. The test checks that the old
    // content stays and that the partly made copy is removed, leaving old.png as the only name.
    AddSource("shot.png", "new");
    AddTarget("old.png", "old");
    const ImmutableFlag immutable(Target("old.png"));
    if (!immutable.IsSet()) {
        GTEST_SKIP() << "cannot make a file immutable here (needs CAP_LINUX_IMMUTABLE and a file "
                        "system with the flag), and nothing else stops root from replacing it";
    }

    const CopyOutcome outcome = CopyFileInto(Source("shot.png"), Dest(), "old.png");

    EXPECT_EQ(outcome.status, CopyStatus::Failed);
    EXPECT_NE(outcome.reason.find("Operation not permitted"), std::string::npos) << outcome.reason;
    EXPECT_EQ(ReadFile(Target("old.png")), "old");
    EXPECT_EQ(NamesIn(Dest()), std::vector<std::string>{"old.png"});
}

// The target name is a symbolic link to a file outside the destination. After the copy, lstat must
// see a regular file with the new content, and the outside file must be unchanged.
TEST_F(FileCopyTest, SymbolicLinkTargetIsReplacedNotWrittenThrough) {
    AddSource("shot.png", "new");
    m_root.AddFile("outside.png", "outside");
    m_root.AddLink("dest/link.png", m_root / "outside.png");

    const CopyOutcome outcome = CopyFileInto(Source("shot.png"), Dest(), "link.png");

    ASSERT_EQ(outcome.status, CopyStatus::Copied) << outcome.reason;
    EXPECT_TRUE(S_ISREG(StatOf(Target("link.png")).st_mode));
    EXPECT_EQ(ReadFile(Target("link.png")), "new");
    EXPECT_EQ(ReadFile(m_root / "outside.png"), "outside");
}

// A dangling link counts as an existing target, so existence is judged on the name itself and not
// on what it leads to. Only the name that is absent gets written.
TEST_F(FileCopyTest, KeepExistingLeavesTargetsThatExist) {
    AddSource("shot.png", "new");
    AddTarget("old.png", "old");
    m_root.AddLink("dest/dangling.png", m_root / "nowhere");
    const CopyOptions keep{.keepExisting = true};

    EXPECT_EQ(CopyFileInto(Source("shot.png"), Dest(), "old.png", keep).status,
              CopyStatus::SkippedExisting);
    EXPECT_EQ(CopyFileInto(Source("shot.png"), Dest(), "dangling.png", keep).status,
              CopyStatus::SkippedExisting);
    EXPECT_EQ(CopyFileInto(Source("shot.png"), Dest(), "fresh.png", keep).status,
              CopyStatus::Copied);

    EXPECT_EQ(ReadFile(Target("old.png")), "old");
    EXPECT_TRUE(fs::is_symlink(Target("dangling.png")));
    EXPECT_EQ(ReadFile(Target("fresh.png")), "new");
}

// A dry run reports Copied both for a replace and for a new name, yet writes nothing. Failures it
// can find without writing, such as a missing source or an unusable name, are still reported.
TEST_F(FileCopyTest, DryRunChecksButWritesNothing) {
    AddSource("shot.png", "new");
    AddTarget("old.png", "old");
    const CopyOptions dry{.dryRun = true};

    EXPECT_EQ(CopyFileInto(Source("shot.png"), Dest(), "old.png", dry).status, CopyStatus::Copied);
    EXPECT_EQ(CopyFileInto(Source("shot.png"), Dest(), "new.png", dry).status, CopyStatus::Copied);
    EXPECT_EQ(CopyFileInto(Source("gone.png"), Dest(), "new.png", dry).status, CopyStatus::Failed);
    EXPECT_EQ(CopyFileInto(Source("shot.png"), Dest(), "..", dry).status, CopyStatus::Failed);

    EXPECT_EQ(ReadFile(Target("old.png")), "old");
    EXPECT_EQ(NamesIn(Dest()), std::vector<std::string>{"old.png"});
}

// A plain blocking open of a FIFO for reading waits for a writer. If the copier did that before
// checking the file type, this test would hang instead of failing.
TEST_F(FileCopyTest, NamedPipeSourceIsRefusedWithoutWaiting) {
    ASSERT_EQ(mkfifo(Source("pipe.png").c_str(), 0600), 0);

    const CopyOutcome outcome = CopyFileInto(Source("pipe.png"), Dest(), "pipe.png");

    EXPECT_EQ(outcome.status, CopyStatus::Failed);
    EXPECT_NE(outcome.reason.find("not a regular file"), std::string::npos) << outcome.reason;
    EXPECT_TRUE(NamesIn(Dest()).empty());
}

// Returns nullopt for a folder that can take copies, and otherwise the system's message. A path
// below a plain file gives "Not a directory", the same as the file itself.
TEST(DestinationFolderErrorTest, TellsWhyAFolderCannotTakeCopies) {
    const TempDir root;
    root.AddFile("file", "x");
    EXPECT_EQ(DestinationFolderError(root.Path()), std::nullopt);
    EXPECT_EQ(DestinationFolderError(root / "missing"), "No such file or directory");
    EXPECT_EQ(DestinationFolderError(root / "file"), "Not a directory");
    EXPECT_EQ(DestinationFolderError(root / "file/below"), "Not a directory");
    // Only checks that an empty path yields some reason; its text is not relied on.
    EXPECT_TRUE(DestinationFolderError(""));
}

} // namespace
} // namespace tallowick
