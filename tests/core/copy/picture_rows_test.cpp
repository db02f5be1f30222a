// SPDX-License-Identifier: MIT
// The pictures a copy for a front end reads before it is made: those it converts and those it
// copies as they are, which must decode as their names say. A dry run says of each what the
// real run does; every hostile picture fails its own row only.
#include "../pictures/picture_samples.h"
#include "copy/copy_run.h"
#include "copy_folders.h"
#include "folder_contents.h"
#include "layouts/laid_out_rows.h"
#include "layouts/systems.h"
#include "pictures/picture_decode.h"
#include "pictures/png_encode.h"

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tallowick {
namespace {

using testing_support::GradientPicture;
using testing_support::ReadFile;

std::string AsText(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

std::vector<std::uint8_t> AsBytes(const std::string& text) {
    return {text.begin(), text.end()};
}

/// What a run said of each row by its source: "copied", or the reason it failed; and how many
/// copies it converted.
struct RowWords {
    std::map<std::string, std::string> words;
    std::size_t converted = 0;
};

class PictureRowsTest : public testing_support::CopyFolders {
protected:
    void SetUp() override {
        CopyFolders::SetUp();
        setenv("XDG_STATE_HOME", (m_root / "state").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
    }

    /// Runs the sources laid out for Batocera as screenshots, each named after itself.
    RowWords Run(const std::vector<std::string>& sources, bool dryRun) const {
        std::vector<CopyRow> rows;
        for (const std::string& source : sources) {
            rows.push_back({source, source});
        }
        const LaidOutRows laidOut({.layout = Layout::Batocera,
                                   .system = BuiltInSystems().WithId("mastersystem"),
                                   .media = MediaType::Screenshot,
                                   .maxWidth = 0},
                                  rows);
        RowWords said;
        CopyControl control;
        control.onProgress = [&](const RowCopyReport& report) {
            said.words[std::string(rows[report.row].source)] =
                report.status == CopyStatus::Failed ? std::string(report.reason) : "copied";
        };
        const CopyRunResult run =
            RunCopy({.rows = std::vector<CopyRow>(laidOut.Rows().begin(), laidOut.Rows().end()),
                     .sourceFolder = m_root / "src",
                     .destFolder = Dest(),
                     .romFolders = {},
                     .options = {.dryRun = dryRun},
                     .gamelists = {}},
                    control);
        said.converted = run.summary.converted;
        return said;
    }
};

TEST_F(PictureRowsTest, DryRunSaysWhatTheRunDoesAndKeptPicturesMustDecodeAsTheirNamesSay) {
    const std::vector<std::uint8_t> png = EncodePng(GradientPicture(8, 6, 3));
    const std::vector<std::uint8_t> jpeg = testing_support::Jpeg(GradientPicture(64, 64, 3));
    const std::vector<std::uint8_t> cmyk = testing_support::AdobeCmykJpeg(GradientPicture(8, 6, 3));
    const struct {
        const char* name;
        std::vector<std::uint8_t> content;
        std::string expected; ///< "copied", "converted", or the reason it fails
    } cases[] = {
        {"good.png", png, "copied"},
        {"good.jpg", jpeg, "copied"},
        {"text.png", AsBytes("a text file, named as a picture\n"),
         "cannot be read as a picture: not a JPEG, PNG, WebP, GIF, BMP or TGA file"},
        {"bomb.png", testing_support::PngClaiming(png, 100000),
         "cannot be read as a picture: too large: 100000 × 100000 pixels"},
        // A front end that reads PNG gets one: converted.
        {"cmyk-jpeg.png", cmyk, "copied"},
        {"png-named.jpg", png,
         "cannot be copied as it is: it holds a PNG picture, not the JPEG its name says"},
        {"cut-short.jpg",
         std::vector<std::uint8_t>(jpeg.begin(),
                                   jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() * 7 / 8)),
         "cannot be read as a picture: JPEG: the file is cut short (it has no end-of-image "
         "marker)"},
        {"cut-short.png", std::vector<std::uint8_t>(png.begin(), png.end() - 12),
         "cannot be read as a picture: PNG: the file is cut short (it has no end chunk)"},
        {"canvas.webp", testing_support::WebPCanvasClaiming(100000),
         "cannot be read as a picture: too large: 100000 × 100000 pixels"},
        {"chunks.png", testing_support::PngWithChunks(png, testing_support::TextChunks(3000)),
         "cannot be read as a picture: PNG: reached chunk/cache limits"},
    };
    std::vector<std::string> sources;
    for (const auto& c : cases) {
        AddSource(c.name, AsText(c.content));
        sources.emplace_back(c.name);
    }

    const RowWords dryRun = Run(sources, true);
    const RowWords run = Run(sources, false);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run.words.at(c.name), c.expected);
        EXPECT_EQ(dryRun.words.at(c.name), c.expected);
    }
    EXPECT_EQ(run.converted, 1U);
    EXPECT_EQ(dryRun.converted, 1U);
    const std::string folder = "mastersystem/images/";
    EXPECT_EQ(ReadFile(Target(folder + "good-image.png")), AsText(png));
    EXPECT_EQ(ReadFile(Target(folder + "good-image.jpg")), AsText(jpeg));
    const std::string converted = ReadFile(Target(folder + "cmyk-jpeg-image.png"));
    const DecodedPicture decoded = DecodePicture(AsBytes(converted));
    ASSERT_TRUE(decoded.picture.has_value()) << decoded.error;
    EXPECT_TRUE(converted.starts_with("\x89PNG"));
    EXPECT_EQ(int{decoded.picture->channels}, 3);
}

} // namespace
} // namespace tallowick
