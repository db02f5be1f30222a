// SPDX-License-Identifier: MIT
// Copies laid out for a front end: into folders below the destination, made where missing and
// taken away by the undo; pictures converted to PNG with their pixels kept; a gamelist pointed
// at the copies and given back by the undo; and a converting run killed at any moment leaving
// whole files only.
#include "../pictures/picture_samples.h"
#include "child_process.h"
#include "copy/copy_run.h"
#include "copy/copy_test_hooks.h"
#include "copy_folders.h"
#include "folder_contents.h"
#include "pictures/picture_decode.h"
#include "pictures/png_encode.h"
#include "runs/run_journal.h"
#include "runs/undo_run.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tallowick {
namespace {

using testing_support::GradientPicture;
using testing_support::NamesIn;
using testing_support::ReadFile;

// Converts byte for byte between std::string and byte vectors, so pictures can be held with
// AddSource and ReadFile.
std::string AsText(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

std::vector<std::uint8_t> AsBytes(const std::string& text) {
    return {text.begin(), text.end()};
}

/// Every entry below `folder` by its path from it: a file's content, "folder" for a folder.
std::map<std::string, std::string> TreeOf(const std::string& folder) {
    // Keys are paths relative to `folder` in a sorted map, so two snapshots compare equal exactly
    // when they have the same names, kinds and contents. This is how the undo tests check that a
    // destination is "as it was".
    std::map<std::string, std::string> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string path = std::filesystem::relative(entry.path(), folder).string();
        tree[path] = entry.is_directory() ? "folder" : ReadFile(entry.path().string());
    }
    return tree;
}

/// A 24-bit BMP of the picture (3 channels), bottom-up as BMPs are.
std::string Bmp(const Picture& picture) {
    // BMP rows are padded to a multiple of 4 bytes. For width 65, 195 bytes of pixels become
    // (195+3)/4*4 = 196.
    const std::uint32_t rowBytes = (picture.width * 3 + 3) / 4 * 4;
    std::string bytes = "BM";
    const auto le = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            bytes += static_cast<char>((value >> (8 * i)) & 0xFFU);
        }
    };
    // The 54 is the 14-byte file header plus the 40-byte info header. This first field is the
    // whole file size, and the third is the offset where pixels begin.
    le(54 + rowBytes * picture.height, 4);
    le(0, 4);
    le(54, 4);
    le(40, 4);
    le(picture.width, 4);
    // A positive height marks the rows as stored bottom-up, which the loop at 581 follows.
    le(picture.height, 4);
    le(1, 2);
    le(24, 2);
    // Six zero fields: no compression, and default or unset values for the rest of the info
    // header.
    for (int i = 0; i < 6; ++i) {
        le(0, 4);
    }
    // Counts down with `y-- > 0` so the unsigned index stops after row 0. A height of 0 writes no
    // rows.
    for (std::uint32_t y = picture.height; y-- > 0;) {
        for (std::uint32_t x = 0; x < picture.width; ++x) {
            const std::size_t at = (std::size_t{y} * picture.width + x) * 3;
            // BMP stores each pixel as blue, green, red, so the RGB channels are written in
            // reverse.
            bytes += static_cast<char>(picture.pixels[at + 2]);
            bytes += static_cast<char>(picture.pixels[at + 1]);
            bytes += static_cast<char>(picture.pixels[at]);
        }
        bytes.append(rowBytes - picture.width * 3, '\0');
    }
    return bytes;
}

// On a decode failure, records it as a non-fatal failure and returns an empty Picture. The
// caller's pixel comparison then fails instead of crashing.
Picture Decoded(const std::string& bytes) {
    DecodedPicture decoded = DecodePicture(AsBytes(bytes));
    EXPECT_TRUE(decoded.picture) << decoded.error;
    return decoded.picture ? std::move(*decoded.picture) : Picture{};
}

// Checks for the standard 8-byte PNG file signature.
bool IsPng(const std::string& bytes) {
    return bytes.starts_with("\x89PNG\r\n\x1a\n");
}

class LaidOutCopyTest : public testing_support::CopyFolders {
protected:
    // Points the state and data folders under the test root, so journals, LastRunWithCopies and
    // the undo work on this test's runs only.
    void SetUp() override {
        CopyFolders::SetUp();
        setenv("XDG_STATE_HOME", (m_root / "state").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
    }

    // Wraps RunCopy with the test's source and destination folders and no ROM folders. An optional
    // gamelist becomes a list of zero or one request.
    CopyRunResult Run(const std::vector<CopyRow>& rows, CopyOptions options = {},
                      std::optional<GamelistRequest> gamelist = std::nullopt) const {
        return RunCopy({.rows = rows,
                        .sourceFolder = m_root / "src",
                        .destFolder = Dest(),
                        .romFolders = {},
                        .options = options,
                        .gamelists = gamelist ? std::vector<GamelistRequest>{std::move(*gamelist)}
                                              : std::vector<GamelistRequest>{}});
    }

    // Undoes the newest run that has copies. If there is none, this records a failure and returns
    // an empty report.
    static UndoReport UndoLast() {
        const auto last = LastRunWithCopies(RunsFolder());
        EXPECT_TRUE(last);
        return last ? UndoRun(last->path) : UndoReport{};
    }
};

// dest/sys exists beforehand, so the journal lists only the three folders the run made, in the
// order made. The undo removes three copies, restores C.png's old content (1), and removes those
// folders. dest/sys and kept.txt stay, so the tree equals the snapshot.
TEST_F(LaidOutCopyTest, CopiesIntoFoldersMadeBelowTheDestinationAndTheUndoTakesThemAway) {
    AddSource("a.png", "new a");
    AddSource("b.png", "new b");
    AddSource("c.png", "new c");
    m_root.AddFolder("dest/sys");
    AddTarget("sys/kept.txt", "not the run's");
    AddTarget("C.png", "old c");
    const auto before = TreeOf(Dest());

    const CopyRunResult run = Run({{"a.png", "A.png", "sys/snap"},
                                   {"b.png", "B.png", "sys/title/small"},
                                   {"c.png", "C.png"}});

    ASSERT_TRUE(run.journal);
    EXPECT_EQ(run.summary.copied, 3U);
    EXPECT_EQ(ReadFile(Target("sys/snap/A.png")), "new a");
    EXPECT_EQ(ReadFile(Target("sys/title/small/B.png")), "new b");
    EXPECT_EQ(ReadFile(Target("C.png")), "new c");
    const auto journal = ReadRunJournal(run.journal->Path());
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->madeFolders,
              (std::vector<std::string>{"sys/snap", "sys/title", "sys/title/small"}));
    EXPECT_EQ(journal->copies.at(0).target, "sys/snap/A.png");

    const UndoReport undo = UndoLast();
    EXPECT_TRUE(undo.Complete()) << (undo.leftAsIs.empty() ? "" : undo.leftAsIs.front());
    EXPECT_EQ(undo.removed, 3U);
    EXPECT_EQ(undo.restored, 1U);
    EXPECT_EQ(TreeOf(Dest()), before);
}

// A collection's rows come from several art folders, copied in one run with one journal.
TEST_F(LaidOutCopyTest, RowsWithSourceFoldersOfTheirOwnAreCopiedFromThere) {
    // The row fields, as used here and at 787, are: source name, new name, folder, convert flag,
    // skip reason, source folder. The first row has no source folder and reads from src. The
    // others read the same name from "other art", and the journal records the full source path.
    AddSource("same.png", "from src");
    m_root.AddFolder("other art");
    m_root.AddFile("other art/same.png", "from other art");
    const std::string otherArt = m_root / "other art";

    const CopyRunResult run = Run({{"same.png", "A.png", "snap"},
                                   {"same.png", "B.png", "title", false, {}, otherArt},
                                   {"same.png", "C.png", "snap", false, {}, otherArt}});

    EXPECT_EQ(run.summary.copied, 3U);
    EXPECT_EQ(ReadFile(Target("snap/A.png")), "from src");
    EXPECT_EQ(ReadFile(Target("title/B.png")), "from other art");
    EXPECT_EQ(ReadFile(Target("snap/C.png")), "from other art");
    const auto journal = ReadRunJournal(run.journal->Path());
    ASSERT_TRUE(journal);
    ASSERT_EQ(journal->copies.size(), 3U);
    EXPECT_EQ(journal->copies[2].source, otherArt + "/same.png");
}

// A file added after the run keeps sys/snap non-empty. The undo removes its copy but leaves both
// folders it made.
TEST_F(LaidOutCopyTest, UndoKeepsAFolderItMadeThatNowHoldsSomeoneElsesFile) {
    AddSource("a.png", "new a");
    Run({{"a.png", "A.png", "sys/snap"}});
    AddTarget("sys/snap/theirs.png", "theirs");

    UndoLast();

    EXPECT_EQ(TreeOf(Dest()),
              (std::map<std::string, std::string>{
                  {"sys", "folder"}, {"sys/snap", "folder"}, {"sys/snap/theirs.png", "theirs"}}));
}

TEST_F(LaidOutCopyTest, DryRunIntoFoldersNotThereYetMakesNothing) {
    AddSource("a.png", "new a");

    // The missing folder sys/snap is counted as a copy without error, but is not made.
    const CopyRunResult run = Run({{"a.png", "A.png", "sys/snap"}}, {.dryRun = true});

    EXPECT_EQ(run.summary.copied, 1U);
    EXPECT_TRUE(run.summary.failures.empty());
    EXPECT_TRUE(TreeOf(Dest()).empty());
}

// A file or a link where a folder is to be made fails the rows for that folder, and nothing is
// written through the link; the other rows are copied.
TEST_F(LaidOutCopyTest, WhatStandsInTheWayOfAFolderFailsItsRowsOnly) {
    AddSource("a.png", "new a");
    AddSource("b.png", "new b");
    AddSource("c.png", "new c");
    AddTarget("file", "a file");
    m_root.AddFolder("elsewhere");
    m_root.AddLink("dest/link", m_root / "elsewhere");

    // "file" is a regular file and "link" is a link to a folder, so folders cannot be made below
    // either. Failures are indexed in row order, which the loop at 718 relies on. The link's
    // target staying empty (725) shows nothing was made through it.
    const CopyRunResult run =
        Run({{"a.png", "A.png", "file/snap"}, {"b.png", "B.png", "link/snap"}, {"c.png", "C.png"}});

    ASSERT_EQ(run.summary.failures.size(), 2U);
    // The cause named, not "Not a directory" or "Too many levels of symbolic links".
    for (const auto& [failure, folder] : {std::pair{0, "file/snap"}, std::pair{1, "link/snap"}}) {
        EXPECT_EQ(run.summary.failures[failure].reason,
                  "cannot make the folder " + std::string(folder) +
                      " in the destination folder: a part of its path is a file or a symbolic "
                      "link, and links are not followed there");
    }
    EXPECT_EQ(run.summary.copied, 1U);
    EXPECT_TRUE(std::filesystem::is_empty(m_root / "elsewhere"));
    EXPECT_EQ(ReadFile(Target("C.png")), "new c");
}

// The JPEG is compared after decoding on both sides, so the check is that conversion keeps the
// decoder's pixels, not the original gradient. The PNG row has convert false and must be copied
// byte for byte (747). It is not counted in `converted`.
TEST_F(LaidOutCopyTest, ConvertedCopiesAreThePngOfTheSourcesPixels) {
    const Picture picture = GradientPicture(40, 30, 3);
    AddSource("shot.jpg", AsText(testing_support::Jpeg(picture)));
    AddSource("shot.bmp", Bmp(picture));
    AddSource("shot.png", AsText(EncodePng(GradientPicture(40, 30, 4))));

    const CopyRunResult run = Run({{"shot.jpg", "From JPEG.png", "snap", true},
                                   {"shot.bmp", "From BMP.png", "snap", true},
                                   {"shot.png", "As is.png", "snap", false}});

    EXPECT_EQ(run.summary.copied, 3U);
    EXPECT_EQ(run.summary.converted, 2U);
    for (const auto& [source, copy] :
         {std::pair{"shot.jpg", "From JPEG.png"}, std::pair{"shot.bmp", "From BMP.png"}}) {
        const std::string written = ReadFile(Target(std::string("snap/") + copy));
        ASSERT_TRUE(IsPng(written)) << copy;
        EXPECT_EQ(Decoded(written).pixels, Decoded(ReadFile(Source(source))).pixels) << copy;
    }
    EXPECT_EQ(ReadFile(Target("snap/As is.png")), ReadFile(Source("shot.png")));
}

TEST_F(LaidOutCopyTest, ConvertedPicturesWiderThanAskedAreScaledDown) {
    AddSource("wide.bmp", Bmp(GradientPicture(64, 16, 3)));
    AddSource("narrow.bmp", Bmp(GradientPicture(20, 10, 3)));

    // An empty folder puts the copies directly in the destination. With a limit of 32, the 64×16
    // picture keeps its proportions: 16 × 32 / 64 = 8 rows. The 20-wide one is already narrower
    // and keeps its width.
    Run({{"wide.bmp", "wide.png", "", true}, {"narrow.bmp", "narrow.png", "", true}},
        {.maxPictureWidth = 32});

    const Picture wide = Decoded(ReadFile(Target("wide.png")));
    EXPECT_EQ(wide.width, 32U);
    EXPECT_EQ(wide.height, 8U);
    EXPECT_EQ(Decoded(ReadFile(Target("narrow.png"))).width, 20U);
}

TEST_F(LaidOutCopyTest, SourceThatIsNoPictureFailsItsRowAndTheOthersGoOn) {
    AddSource("not.jpg", "no picture at all");
    AddSource("good.bmp", Bmp(GradientPicture(4, 4, 3)));

    const CopyRunResult run =
        Run({{"not.jpg", "not.png", "", true}, {"good.bmp", "good.png", "", true}});

    ASSERT_EQ(run.summary.failures.size(), 1U);
    EXPECT_TRUE(run.summary.failures[0].reason.starts_with("cannot be read as a picture"))
        << run.summary.failures[0].reason;
    // Only good.png exists, so a row that fails to decode leaves no partial or temporary file.
    EXPECT_EQ(NamesIn(Dest()), std::vector<std::string>{"good.png"});
}

TEST_F(LaidOutCopyTest, RowsSkippedByTheLayoutAreCountedWithTheirReason) {
    AddSource("clip.mp4", "video");
    std::vector<std::string> reasons;
    CopyControl control;
    control.onProgress = [&](const RowCopyReport& report) {
        if (report.status == CopyStatus::SkippedByLayout) {
            reasons.emplace_back(report.reason);
        }
    };

    // Calls CopyRows directly to get progress reports. The fifth row field is a layout skip
    // reason: that row is counted in skippedByLayout, its reason is passed to onProgress
    // unchanged, and nothing is written.
    const CopySummary summary =
        CopyRows(std::vector<CopyRow>{{"clip.mp4", "clip.mp4", "", false, "no videos here"}},
                 m_root / "src", Dest(), {}, control);

    EXPECT_EQ(summary.skippedByLayout, 1U);
    EXPECT_EQ(reasons, std::vector<std::string>{"no videos here"});
    EXPECT_TRUE(TreeOf(Dest()).empty());
}

// Holds a comment, an attribute, a rating and an unknown element. The gamelist test checks that
// each of these survives the edit.
constexpr std::string_view kOldGamelist = R"(<?xml version="1.0"?>
<gameList>
	<!-- kept by hand -->
	<game id="7">
		<path>./Alex Kidd.sms</path>
		<name>Alex Kidd</name>
		<rating>0.8</rating>
		<custom-element>mine</custom-element>
	</game>
</gameList>
)";

GamelistRequest Gamelist(const std::vector<std::string_view>& romNames) {
    return {.folder = "mastersystem", .media = MediaType::Screenshot, .romNames = romNames};
}

// Sonic.sms has no entry in the old gamelist, so an entry with its path is added. Alex Kidd's
// entry gains an image and keeps everything else. Image paths are relative to the gamelist's
// folder. The undo must give back both the old gamelist and a destination without the images
// folder.
TEST_F(LaidOutCopyTest, GamelistPointsAtTheCopiesKeepsWhatItHeldAndComesBackOnUndo) {
    AddSource("alex.png", "alex");
    AddSource("sonic.png", "sonic");
    m_root.AddFolder("dest/mastersystem");
    AddTarget("mastersystem/gamelist.xml", std::string(kOldGamelist));
    const auto before = TreeOf(Dest());
    const std::vector<std::string_view> romNames = {"Alex Kidd.sms", "Sonic.sms"};

    const CopyRunResult run = Run({{"alex.png", "Alex Kidd-image.png", "mastersystem/images"},
                                   {"sonic.png", "Sonic-image.png", "mastersystem/images"}},
                                  {}, Gamelist(romNames));

    ASSERT_EQ(run.gamelists.size(), 1U);
    EXPECT_TRUE(run.gamelists[0].written) << run.gamelists[0].problem;
    EXPECT_TRUE(run.gamelists[0].replaced);
    const std::string gamelist = ReadFile(Target("mastersystem/gamelist.xml"));
    for (const std::string_view kept :
         {"<!-- kept by hand -->", "<rating>0.8</rating>", "<custom-element>mine</custom-element>",
          "id=\"7\"", "<image>./images/Alex Kidd-image.png</image>", "<path>./Sonic.sms</path>",
          "<image>./images/Sonic-image.png</image>"}) {
        EXPECT_NE(gamelist.find(kept), std::string::npos) << kept << " in\n" << gamelist;
    }
    EXPECT_TRUE(std::filesystem::exists(Target("mastersystem/images/Sonic-image.png")));

    const UndoReport undo = UndoLast();
    EXPECT_TRUE(undo.Complete()) << (undo.leftAsIs.empty() ? "" : undo.leftAsIs.front());
    EXPECT_EQ(TreeOf(Dest()), before);
}

// The file is not well-formed XML, so the gamelist is reported as not written, with a problem, and
// is left byte for byte. The copy itself still lands.
TEST_F(LaidOutCopyTest, BrokenGamelistIsLeftAsItWasAndTheCopiesStillLand) {
    AddSource("alex.png", "alex");
    m_root.AddFolder("dest/mastersystem");
    AddTarget("mastersystem/gamelist.xml", "<gameList><game>");
    const std::vector<std::string_view> romNames = {"Alex Kidd.sms"};

    const CopyRunResult run =
        Run({{"alex.png", "Alex Kidd-image.png", "mastersystem/images"}}, {}, Gamelist(romNames));

    ASSERT_EQ(run.gamelists.size(), 1U);
    EXPECT_FALSE(run.gamelists[0].written);
    EXPECT_FALSE(run.gamelists[0].problem.empty());
    EXPECT_EQ(ReadFile(Target("mastersystem/gamelist.xml")), "<gameList><game>");
    EXPECT_EQ(ReadFile(Target("mastersystem/images/Alex Kidd-image.png")), "alex");
}

// Killed after any number of its steps, a converting run leaves no hidden file and no part of a
// file: every target is its old content or a whole PNG; the undo then gives the destination
// back as it was.
class KilledConvertingRunTest : public LaidOutCopyTest, public testing::WithParamInterface<int> {};

// Global, so the captureless step hook can count down without capturing test state.
int g_stepsLeft = 0;

// There are 24 pictures of widths 64 to 87. Even rows go to sys/snap and odd rows to sys/title,
// which the run must make. Indices divisible by 3 get an "old" file in sys/snap. For odd ones
// among them (3, 9, 15, 21), that old file is not this run's target and must survive untouched.
TEST_P(KilledConvertingRunTest, LeavesWholeFilesOnlyAndTheUndoRestoresTheDestination) {
    constexpr int kPictures = 24;
    m_root.AddFolder("dest/sys");
    m_root.AddFolder("dest/sys/snap");
    std::vector<std::string> sources;
    std::vector<std::string> targets;
    for (int i = 0; i < kPictures; ++i) {
        const std::string name = "shot" + std::to_string(i);
        sources.push_back(name + ".bmp");
        targets.push_back(name + ".png");
        AddSource(sources.back(), Bmp(GradientPicture(64 + i, 48, 3)));
        if (i % 3 == 0) {
            AddTarget("sys/snap/" + targets.back(), "old " + name);
        }
    }
    std::vector<CopyRow> rows;
    for (int i = 0; i < kPictures; ++i) {
        rows.push_back({sources[i], targets[i], i % 2 == 0 ? "sys/snap" : "sys/title", true});
    }
    const auto before = TreeOf(Dest());

    const auto status = testing_support::RunWithErrorsPiped([&] {
        g_stepsLeft = GetParam();
        // SIGKILL cannot be caught, so no cleanup in the run gets to execute after the chosen
        // step.
        detail::TestHooks().onStep = [](std::string_view, std::string_view, int) {
            if (--g_stepsLeft == 0) {
                raise(SIGKILL);
            }
        };
        Run(rows);
    });
    ASSERT_TRUE(status.has_value());
    // The step count was reached, so the kill happened mid-run rather than after a finished run.
    ASSERT_TRUE(testing_support::KilledBySigkill(status)) << "the run ended before its kill";

    // Files whose names begin with a dot are treated as temporary files. Any other file must be
    // either untouched old content or a PNG that decodes whole.
    for (const auto& [path, content] : TreeOf(Dest())) {
        EXPECT_FALSE(std::filesystem::path(path).filename().string().starts_with("."))
            << "hidden file left: " << path;
        if (content != "folder" && !content.starts_with("old ")) {
            EXPECT_TRUE(IsPng(content) && DecodePicture(AsBytes(content)).picture) << path;
        }
    }
    // A kill before the journal recorded any copy leaves nothing to undo. The tree must then
    // already equal the snapshot.
    if (LastRunWithCopies(RunsFolder())) {
        UndoLast();
    }
    EXPECT_EQ(TreeOf(Dest()), before);
}

// Kills after 1, 7, 30, 45 and 55 steps. Each must be fewer than the run's total steps, or the
// check at 894 fails.
INSTANTIATE_TEST_SUITE_P(AfterSteps, KilledConvertingRunTest, testing::Values(1, 7, 30, 45, 55));

} // namespace
} // namespace tallowick
