// SPDX-License-Identifier: MIT
#include "picture_samples.h"
#include "pictures/picture_decode.h"
#include "pictures/png_encode.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <gif_lib.h>
#include <libdeflate.h>
#include <memory>
#include <string>
#include <turbojpeg.h>
#include <vector>
#include <webp/encode.h>

#include <gtest/gtest.h>

namespace tallowick {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing_support::GradientPicture;
using testing_support::Jpeg;
using testing_support::LargestDifference;
using testing_support::NoisePicture;

// ---- Samples made with the libraries themselves ----

Bytes LosslessWebP(const Picture& picture) {
    std::uint8_t* out = nullptr;
    const auto stride = static_cast<int>(picture.RowBytes());
    const auto width = static_cast<int>(picture.width);
    const auto height = static_cast<int>(picture.height);
    const std::size_t size =
        picture.channels == 4
            ? WebPEncodeLosslessRGBA(picture.pixels.data(), width, height, stride, &out)
            : WebPEncodeLosslessRGB(picture.pixels.data(), width, height, stride, &out);
    Bytes bytes(out, out + size);
    WebPFree(out);
    return bytes;
}

/// A GIF whose screen is `width` × `height` and whose first frame covers the part at `left`,
/// `top` of the size given, pixel (x, y) of the frame in colour GifIndex(x, y); then a second
/// frame, which must not show.
struct GifSample {
    const char* name;
    int width, height;
    int left, top, frameWidth, frameHeight;
    bool interlaced;
    int transparent; ///< the first frame's transparent index, or -1
};

constexpr GifColorType kGifColours[8] = {{0, 0, 0},       {255, 0, 0},  {0, 255, 0},    {0, 0, 255},
                                         {255, 255, 255}, {9, 99, 199}, {200, 100, 50}, {1, 2, 3}};

int GifIndex(int x, int y) {
    return (x * 3 + y * 5) % 8;
}

int WriteGifBytes(GifFileType* gif, const GifByteType* data, int count) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + count);
    return count;
}

/// The rows of a frame in the order GIF stores them.
std::vector<int> GifRows(int height, bool interlaced) {
    std::vector<int> rows;
    const int passes[4][2] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
    for (const auto& [first, step] : passes) {
        for (int y = interlaced ? first : 0; y < height; y += interlaced ? step : 1) {
            rows.push_back(y);
        }
        if (!interlaced) {
            break;
        }
    }
    return rows;
}

Bytes Gif(const GifSample& sample) {
    Bytes bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, WriteGifBytes, &error);
    EGifSetGifVersion(gif, true);
    ColorMapObject* colours = GifMakeMapObject(8, kGifColours);
    EXPECT_EQ(EGifPutScreenDesc(gif, sample.width, sample.height, 8, 0, colours), GIF_OK);
    GifFreeMapObject(colours);
    for (int frame = 0; frame < 2; ++frame) {
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 10,
                                     frame == 0 ? sample.transparent : NO_TRANSPARENT_COLOR};
        GifByteType extension[4];
        const std::size_t length = EGifGCBToExtension(&control, extension);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension);
        EXPECT_EQ(EGifPutImageDesc(gif, sample.left, sample.top, sample.frameWidth,
                                   sample.frameHeight, sample.interlaced, nullptr),
                  GIF_OK);
        std::vector<GifPixelType> line(static_cast<std::size_t>(sample.frameWidth));
        for (const int y : GifRows(sample.frameHeight, sample.interlaced)) {
            for (int x = 0; x < sample.frameWidth; ++x) {
                line[static_cast<std::size_t>(x)] =
                    static_cast<GifPixelType>(frame == 0 ? GifIndex(x, y) : 7 - GifIndex(x, y));
            }
            EXPECT_EQ(EGifPutLine(gif, line.data(), sample.frameWidth), GIF_OK);
        }
    }
    EGifCloseFile(gif, &error);
    return bytes;
}

/// What the first frame of `sample` looks like on its screen: transparent where it does not
/// cover it and where its transparent colour is, with alpha only then.
Picture ExpectedGif(const GifSample& sample) {
    const bool covers = sample.left == 0 && sample.top == 0 && sample.frameWidth == sample.width &&
                        sample.frameHeight == sample.height;
    const std::uint8_t channels = covers && sample.transparent < 0 ? 3 : 4;
    Picture picture{static_cast<std::uint32_t>(sample.width),
                    static_cast<std::uint32_t>(sample.height),
                    channels,
                    {}};
    for (int y = 0; y < sample.height; ++y) {
        for (int x = 0; x < sample.width; ++x) {
            const int fx = x - sample.left;
            const int fy = y - sample.top;
            const bool inFrame =
                fx >= 0 && fy >= 0 && fx < sample.frameWidth && fy < sample.frameHeight;
            const int index = inFrame ? GifIndex(fx, fy) : -1;
            const bool shows = inFrame && index != sample.transparent;
            const GifColorType colour = shows ? kGifColours[index] : GifColorType{0, 0, 0};
            picture.pixels.insert(picture.pixels.end(), {colour.Red, colour.Green, colour.Blue});
            if (channels == 4) {
                picture.pixels.push_back(shows ? 255 : 0);
            }
        }
    }
    return picture;
}

// ---- Samples written byte by byte ----

void Le16(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8U));
}

void Le32(Bytes& out, std::uint32_t value) {
    Le16(out, value & 0xFFFFU);
    Le16(out, value >> 16U);
}

/// A BMP with a 40-byte header; `pixels` are the stored rows, padding included.
Bytes Bmp(std::int32_t width, std::int32_t height, std::uint16_t bits, const Bytes& palette,
          const Bytes& pixels) {
    Bytes bmp = {'B', 'M'};
    const auto dataAt = static_cast<std::uint32_t>(14 + 40 + palette.size());
    Le32(bmp, dataAt + static_cast<std::uint32_t>(pixels.size()));
    Le32(bmp, 0);
    Le32(bmp, dataAt);
    Le32(bmp, 40);
    Le32(bmp, static_cast<std::uint32_t>(width));
    Le32(bmp, static_cast<std::uint32_t>(height));
    Le16(bmp, 1);
    Le16(bmp, bits);
    Le32(bmp, 0); // no compression
    Le32(bmp, static_cast<std::uint32_t>(pixels.size()));
    Le32(bmp, 2835);
    Le32(bmp, 2835);
    Le32(bmp, static_cast<std::uint32_t>(palette.size() / 4));
    Le32(bmp, 0);
    bmp.insert(bmp.end(), palette.begin(), palette.end());
    bmp.insert(bmp.end(), pixels.begin(), pixels.end());
    return bmp;
}

/// A TGA of `type` with `pixels` as stored.
Bytes Tga(std::uint8_t type, std::uint16_t width, std::uint16_t height, std::uint8_t depth,
          std::uint8_t descriptor, const Bytes& pixels) {
    Bytes tga = {3, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Le16(tga, width);
    Le16(tga, height);
    tga.push_back(depth);
    tga.push_back(descriptor);
    tga.insert(tga.end(), {'i', 'd', '!'}); // the image ID the first byte announces
    tga.insert(tga.end(), pixels.begin(), pixels.end());
    return tga;
}

Picture Rgb(std::uint32_t width, std::uint32_t height, std::uint8_t channels, Bytes pixels) {
    return {width, height, channels, std::move(pixels)};
}

// ---- Decoding ----

struct ExactCase {
    const char* name;
    Bytes file;
    Picture expected;
};

std::vector<ExactCase> LosslessCases() {
    std::vector<ExactCase> cases;
    for (const unsigned channelCount : {1U, 2U, 3U, 4U}) {
        const auto channels = static_cast<std::uint8_t>(channelCount);
        const Picture picture = NoisePicture(13, 7, channels, channels);
        cases.push_back({"PNG of our own", EncodePng(picture), picture});
    }
    for (const unsigned channelCount : {3U, 4U}) {
        const auto channels = static_cast<std::uint8_t>(channelCount);
        const Picture picture = GradientPicture(17, 9, channels);
        cases.push_back({"lossless WebP", LosslessWebP(picture), picture});
    }
    const GifSample gifs[] = {
        {"GIF covering its screen", 9, 6, 0, 0, 9, 6, false, -1},
        {"GIF with a transparent colour", 9, 6, 0, 0, 9, 6, false, 2},
        {"interlaced GIF", 5, 19, 0, 0, 5, 19, true, -1},
        {"GIF whose frame covers a part of its screen", 10, 8, 3, 2, 5, 4, false, -1},
        {"GIF whose frame reaches beyond its screen", 6, 5, 2, 1, 6, 6, false, -1},
    };
    for (const GifSample& gif : gifs) {
        cases.push_back({gif.name, Gif(gif), ExpectedGif(gif)});
    }
    // Bottom-up rows of 3 pixels, padded to 12 bytes, stored blue first.
    cases.push_back(
        {"24-bit BMP", Bmp(3, 2, 24, {}, {1,  2,  3,  4,  5,  6,  7,  8,  9,  0, 0, 0,
                                          10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0}),
         Rgb(3, 2, 3, {12, 11, 10, 15, 14, 13, 18, 17, 16, 3, 2, 1, 6, 5, 4, 9, 8, 7})});
    const Bytes palette = {10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 0};
    cases.push_back(
        {"8-bit BMP, top down", Bmp(3, -2, 8, palette, {0, 1, 2, 0, 2, 1, 0, 0}),
         Rgb(3, 2, 3, {30, 20, 10, 60, 50, 40, 90, 80, 70, 90, 80, 70, 60, 50, 40, 30, 20, 10})});
    cases.push_back({"4-bit BMP", Bmp(3, 1, 4, palette, {0x21, 0x00, 0, 0}),
                     Rgb(3, 1, 3, {90, 80, 70, 60, 50, 40, 30, 20, 10})});
    cases.push_back({"1-bit BMP", Bmp(10, 1, 1, palette, {0b10110000, 0b01000000, 0, 0}),
                     Rgb(10, 1, 3, {60, 50, 40, 30, 20, 10, 60, 50, 40, 60, 50, 40, 30, 20, 10,
                                    30, 20, 10, 30, 20, 10, 30, 20, 10, 30, 20, 10, 60, 50, 40})});
    cases.push_back({"32-bit BMP with alpha", Bmp(2, 1, 32, {}, {1, 2, 3, 128, 4, 5, 6, 0}),
                     Rgb(2, 1, 4, {3, 2, 1, 128, 6, 5, 4, 0})});
    cases.push_back({"32-bit BMP whose fourth byte is unused",
                     Bmp(2, 1, 32, {}, {1, 2, 3, 0, 4, 5, 6, 0}),
                     Rgb(2, 1, 3, {3, 2, 1, 6, 5, 4})});
    cases.push_back({"16-bit BMP of 5 bits a channel", Bmp(2, 1, 16, {}, {0x1F, 0x7C, 0x00, 0x00}),
                     Rgb(2, 1, 3, {255, 0, 255, 0, 0, 0})});
    // TGA: bottom up unless the descriptor's bit 5 says otherwise; 8 attribute bits for alpha.
    cases.push_back({"TGA, bottom up", Tga(2, 2, 2, 24, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
                     Rgb(2, 2, 3, {9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4})});
    cases.push_back({"TGA with alpha, top down", Tga(2, 2, 1, 32, 0x28, {1, 2, 3, 4, 5, 6, 7, 8}),
                     Rgb(2, 1, 4, {3, 2, 1, 4, 7, 6, 5, 8})});
    cases.push_back({"TGA, right to left", Tga(2, 2, 1, 24, 0x30, {1, 2, 3, 4, 5, 6}),
                     Rgb(2, 1, 3, {6, 5, 4, 3, 2, 1})});
    // Run-length packets: 3 of one pixel, crossing from the first row to the second, then 1 raw.
    cases.push_back({"run-length TGA", Tga(10, 2, 2, 24, 0x20, {0x82, 1, 2, 3, 0x00, 4, 5, 6}),
                     Rgb(2, 2, 3, {3, 2, 1, 3, 2, 1, 3, 2, 1, 6, 5, 4})});
    cases.push_back({"grey TGA, run-length", Tga(11, 3, 1, 8, 0x20, {0x01, 7, 8, 0x80, 9}),
                     Rgb(3, 1, 1, {7, 8, 9})});
    return cases;
}

TEST(PictureDecodeTest, LosslessFormatsGiveTheirExactPixels) {
    for (const ExactCase& c : LosslessCases()) {
        SCOPED_TRACE(c.name);
        const DecodedPicture decoded = DecodePicture(c.file);
        ASSERT_TRUE(decoded.picture.has_value()) << decoded.error;
        EXPECT_EQ(decoded.error, "");
        EXPECT_EQ(decoded.picture->width, c.expected.width);
        EXPECT_EQ(decoded.picture->height, c.expected.height);
        EXPECT_EQ(int{decoded.picture->channels}, int{c.expected.channels});
        EXPECT_EQ(decoded.picture->pixels, c.expected.pixels);
    }
}

TEST(PictureDecodeTest, JpegGivesPixelsCloseToThoseEncoded) {
    for (const unsigned channelCount : {1U, 3U}) {
        const auto channels = static_cast<std::uint8_t>(channelCount);
        SCOPED_TRACE(int{channels});
        const Picture picture = GradientPicture(48, 32, channels);
        const DecodedPicture decoded = DecodePicture(Jpeg(picture));
        ASSERT_TRUE(decoded.picture.has_value()) << decoded.error;
        EXPECT_EQ(decoded.picture->width, 48U);
        EXPECT_EQ(decoded.picture->height, 32U);
        EXPECT_EQ(int{decoded.picture->channels}, int{channels});
        ASSERT_EQ(decoded.picture->pixels.size(), picture.pixels.size());
        EXPECT_LE(LargestDifference(decoded.picture->pixels, picture.pixels), 20);
    }
}

// ---- Refusals ----

/// The bytes with the 16-bit big-endian `value` written at `at`.
Bytes WithBigEndian16(Bytes bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value >> 8U);
    bytes[at + 1] = static_cast<std::uint8_t>(value);
    return bytes;
}

/// A PNG of one pixel whose header claims `side` × `side`, its checksum made right.
Bytes PngClaiming(std::uint32_t side) {
    Bytes png = EncodePng(GradientPicture(1, 1, 3));
    for (const std::size_t at : {16U, 20U}) {
        for (unsigned i = 0; i < 4; ++i) {
            png[at + i] = static_cast<std::uint8_t>(side >> (24U - 8U * i));
        }
    }
    const std::uint32_t crc = libdeflate_crc32(0, png.data() + 12, 17);
    for (unsigned i = 0; i < 4; ++i) {
        png[29 + i] = static_cast<std::uint8_t>(crc >> (24U - 8U * i));
    }
    return png;
}

/// A baseline JPEG whose frame header claims `side` × `side`.
Bytes JpegClaiming(std::uint16_t side) {
    const Bytes jpeg = Jpeg(GradientPicture(8, 8, 3));
    const Bytes frameMarker = {0xFF, 0xC0};
    const auto frame =
        std::search(jpeg.begin(), jpeg.end(), frameMarker.begin(), frameMarker.end());
    EXPECT_NE(frame, jpeg.end());
    const auto at = static_cast<std::size_t>(frame - jpeg.begin());
    return WithBigEndian16(WithBigEndian16(jpeg, at + 5, side), at + 7, side);
}

/// A lossless WebP whose header claims the largest sides it can, 16384 × 16384.
Bytes WebPClaimingTheMost() {
    Bytes webp = LosslessWebP(GradientPicture(4, 4, 3));
    EXPECT_EQ(std::string(webp.begin() + 12, webp.begin() + 16), "VP8L");
    // After the signature byte, 14 bits of width - 1 and 14 of height - 1.
    webp[21] = 0xFF;
    webp[22] = 0xFF;
    webp[23] = 0xFF;
    webp[24] |= 0x0F;
    return webp;
}

/// A GIF of a small screen whose first frame claims the largest sides a GIF can hold.
Bytes GifFrameClaimingTheMost() {
    Bytes gif = Gif({"", 4, 4, 0, 0, 2, 2, false, -1});
    // The first image descriptor follows the header, the colour table of 8 and the graphic
    // control extension, which ends with a zero byte.
    const Bytes descriptorStart = {0x00, 0x2C};
    const auto descriptor = std::search(gif.begin() + 13 + 24, gif.end(), descriptorStart.begin(),
                                        descriptorStart.end());
    EXPECT_NE(descriptor, gif.end());
    const auto sidesAt = static_cast<std::size_t>(descriptor - gif.begin()) + 6;
    std::fill_n(gif.begin() + static_cast<std::ptrdiff_t>(sidesAt), 4, 0xFF);
    return gif;
}

TEST(PictureDecodeTest, HeadersClaimingHugeSidesAreRefusedBeforeAnyPixel) {
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"PNG", PngClaiming(100000)},
        {"JPEG", JpegClaiming(60000)},
        {"WebP", WebPClaimingTheMost()},
        {"GIF", Gif({"", 65535, 65535, 0, 0, 2, 2, false, -1})},
        {"GIF frame", GifFrameClaimingTheMost()},
        {"BMP", Bmp(100000, 100000, 24, {}, {1, 2, 3, 0})},
        {"BMP, top down", Bmp(100000, -100000, 24, {}, {1, 2, 3, 0})},
        {"TGA", Tga(2, 65535, 65535, 24, 0, {1, 2, 3})},
        // Beyond what the library takes as a header at all (2³² pixels).
        {"WebP canvas", testing_support::WebPCanvasClaiming(100000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedPicture decoded = DecodePicture(c.file);
        EXPECT_FALSE(decoded.picture.has_value());
        EXPECT_TRUE(decoded.error.starts_with("cannot be read as a picture: too large: "))
            << decoded.error;
    }
}

TEST(PictureDecodeTest, TheLimitsAskedAreTheOnesKept) {
    const Bytes png = EncodePng(GradientPicture(20, 10, 4));
    const DecodedPicture fewPixels = DecodePicture(png, {.maxPixels = 199, .maxBytes = 1000});
    EXPECT_EQ(fewPixels.error, "cannot be read as a picture: too large: 20 × 10 pixels");
    // 200 pixels of 4 bytes: as many pixels as allowed, but one byte more than allowed.
    const DecodedPicture fewBytes = DecodePicture(png, {.maxPixels = 200, .maxBytes = 799});
    EXPECT_FALSE(fewBytes.picture.has_value());
    EXPECT_TRUE(DecodePicture(png, {.maxPixels = 200, .maxBytes = 800}).picture.has_value());
}

TEST(PictureDecodeTest, CutShortDamagedOrUnknownBytesAreRefused) {
    std::vector<std::pair<std::string, Bytes>> cases = {
        {"empty", {}},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'p', 'i', 'c', 't',
                       'u', 'r', 'e', 's', '!', '!', '!', '!', '!', '!'}},
        {"a PNG signature alone", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}},
        {"BM alone", Bytes{'B', 'M'}},
        {"BMP of no pixels", Bmp(0, 3, 24, {}, {})},
        {"BMP of run-length compression",
         [] {
             Bytes bmp = Bmp(2, 2, 8, {1, 2, 3, 0}, {0, 0, 0, 0, 0, 0, 0, 0});
             bmp[30] = 1;
             return bmp;
         }()},
    };
    // Every sample cut to its first third: a GIF holds its first frame in its first half.
    std::vector<ExactCase> samples = LosslessCases();
    samples.push_back({"JPEG", Jpeg(GradientPicture(64, 64, 3)), {}});
    for (const ExactCase& sample : samples) {
        cases.emplace_back(
            std::string(sample.name) + ", cut to a third",
            Bytes(sample.file.begin(),
                  sample.file.begin() + static_cast<std::ptrdiff_t>(sample.file.size() / 3)));
    }
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const DecodedPicture decoded = DecodePicture(bytes);
        EXPECT_FALSE(decoded.picture.has_value());
        EXPECT_TRUE(decoded.error.starts_with("cannot be read as a picture: ")) << decoded.error;
        EXPECT_GT(decoded.error.size(), std::string("cannot be read as a picture: ").size());
    }
}

// ---- CMYK ----

/// The Adobe marker's colour transform set to 0: the inks are stored as CMYK, not YCCK.
Bytes WithoutColourTransform(Bytes jpeg) {
    const std::string_view adobe = "Adobe";
    const auto marker = std::search(jpeg.begin(), jpeg.end(), adobe.begin(), adobe.end());
    EXPECT_NE(marker, jpeg.end());
    jpeg[static_cast<std::size_t>(marker - jpeg.begin()) + 11] = 0;
    return jpeg;
}

TEST(PictureDecodeTest, CmykJpegsBecomeRgbTheirInksInvertedAsAdobeWritesThem) {
    const Picture picture = GradientPicture(48, 32, 3);
    const struct {
        const char* name;
        Bytes file;
        bool coloursKnown; // the transform changed, the colours are no longer the picture's
    } cases[] = {
        {"YCCK", testing_support::AdobeCmykJpeg(picture), true},
        {"YCCK, progressive", testing_support::AdobeCmykJpeg(picture, true), true},
        {"CMYK", WithoutColourTransform(testing_support::AdobeCmykJpeg(picture)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedPicture decoded = DecodePicture(c.file);
        ASSERT_TRUE(decoded.picture.has_value()) << decoded.error;
        EXPECT_EQ(decoded.picture->width, 48U);
        EXPECT_EQ(decoded.picture->height, 32U);
        ASSERT_EQ(int{decoded.picture->channels}, 3);
        if (c.coloursKnown) {
            EXPECT_LE(LargestDifference(decoded.picture->pixels, picture.pixels), 24);
        }
    }
}

// ---- Headers ----

TEST(PictureDecodeTest, ReadingTheHeaderRefusesWhatDecodingRefuses) {
    std::vector<std::pair<std::string, Bytes>> cases = {
        {"text", Bytes{'n', 'o', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e',
                       ' ', 'a', 't', ' ', 'a', 'l', 'l', '!', '!', '!'}},
        {"PNG bomb", PngClaiming(100000)},
        {"JPEG bomb", JpegClaiming(60000)},
        {"WebP canvas", testing_support::WebPCanvasClaiming(100000)},
        {"PNG of 3000 text chunks",
         testing_support::PngWithChunks(EncodePng(GradientPicture(2, 2, 3)),
                                        testing_support::TextChunks(3000))},
    };
    std::vector<ExactCase> samples = LosslessCases();
    samples.push_back({"JPEG", Jpeg(GradientPicture(64, 64, 3)), {}});
    samples.push_back(
        {"CMYK JPEG", testing_support::AdobeCmykJpeg(GradientPicture(64, 64, 3)), {}});
    for (const ExactCase& sample : samples) {
        for (const std::size_t eighths : {3U, 7U}) {
            cases.emplace_back(
                std::string(sample.name) + ", cut to " + std::to_string(eighths) + "/8",
                Bytes(sample.file.begin(),
                      sample.file.begin() +
                          static_cast<std::ptrdiff_t>(sample.file.size() * eighths / 8)));
        }
    }
    // A GIF cut after its first frame still decodes: then both say so.
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const DecodedPicture header = ReadPictureHeader(bytes);
        EXPECT_FALSE(header.picture.has_value());
        EXPECT_EQ(header.error, DecodePicture(bytes).error);
    }
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_FALSE(ReadPictureHeader(cases[i].second).error.empty()) << cases[i].first;
    }
    for (const ExactCase& sample : samples) {
        SCOPED_TRACE(sample.name);
        const DecodedPicture header = ReadPictureHeader(sample.file);
        const DecodedPicture decoded = DecodePicture(sample.file);
        ASSERT_TRUE(header.error.empty()) << header.error;
        ASSERT_TRUE(decoded.picture.has_value()) << decoded.error;
        EXPECT_FALSE(header.picture.has_value());
        EXPECT_EQ(header.header.width, decoded.picture->width);
        EXPECT_EQ(header.header.height, decoded.picture->height);
        EXPECT_GE(header.header.channels, decoded.picture->channels);
    }
}

TEST(PictureDecodeTest, TooManyChunksAreNamedAsTheReason) {
    const Bytes png = testing_support::PngWithChunks(EncodePng(GradientPicture(2, 2, 3)),
                                                     testing_support::TextChunks(3000));
    const DecodedPicture decoded = DecodePicture(png);
    EXPECT_FALSE(decoded.picture.has_value());
    EXPECT_EQ(decoded.error, "cannot be read as a picture: PNG: reached chunk/cache limits");
    // A few are what pictures hold.
    EXPECT_TRUE(DecodePicture(testing_support::PngWithChunks(EncodePng(GradientPicture(2, 2, 3)),
                                                             testing_support::TextChunks(20)))
                    .picture.has_value());
}

/// A progressive JPEG of the picture, 4:4:4.
Bytes ProgressiveJpeg(const Picture& picture) {
    const std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitCompress(), tjDestroy);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    EXPECT_EQ(tjCompress2(handle.get(), picture.pixels.data(), static_cast<int>(picture.width), 0,
                          static_cast<int>(picture.height), TJPF_RGB, &out, &size, TJSAMP_444, 90,
                          TJFLAG_PROGRESSIVE),
              0);
    Bytes bytes(out, out + size);
    tjFree(out);
    return bytes;
}

TEST(PictureDecodeTest, HeadersTellWhatTheDecoderHoldsBesidesThePicture) {
    const Picture picture = GradientPicture(64, 48, 3);
    constexpr std::uint64_t kPixels = 64 * 48;
    const struct {
        const char* name;
        Bytes file;
        std::uint64_t decoderBytes;
    } cases[] = {
        {"baseline JPEG", Jpeg(picture), 0},
        // Every coefficient of the three components, 2 bytes each.
        {"progressive JPEG", ProgressiveJpeg(picture), kPixels * 3 * 2},
        // The inks before they are made RGB.
        {"CMYK JPEG", testing_support::AdobeCmykJpeg(picture), kPixels * 4},
        {"PNG", EncodePng(picture), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedPicture header = ReadPictureHeader(c.file);
        ASSERT_TRUE(header.error.empty()) << header.error;
        EXPECT_EQ(header.header.decoderBytes, c.decoderBytes);
        EXPECT_EQ(header.header.PixelBytes(), kPixels * 3);
        // The first bytes tell as much.
        const auto peeked =
            PeekPictureHeader(std::span(c.file).first(std::min<std::size_t>(c.file.size(), 400)));
        ASSERT_TRUE(peeked.has_value());
        EXPECT_GE(peeked->decoderBytes, c.decoderBytes);
        EXPECT_EQ(peeked->width, 64U);
    }
}

} // namespace
} // namespace tallowick
