// SPDX-License-Identifier: MIT
// See jpeg_decode.h. Besides libjpeg-turbo, the markers before the first scan are read here for
// what the library does not tell: whether the picture is progressive, which makes its decoder
// hold every coefficient, and whether an Adobe marker says its CMYK is stored inverted.
#include "pictures/jpeg_decode.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <turbojpeg.h>
#include <vector>

namespace tallowick::detail {

namespace {

/// What the markers of a JPEG before its first scan say that the library does not tell.
struct JpegFrame {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool progressive = false;
    unsigned components = 0; ///< 4 for CMYK and YCCK
    /// The coefficients of every block of every component, which a progressive decoder holds
    /// whole until the last scan.
    std::uint64_t coefficientBytes = 0;
    /// An Adobe marker: its CMYK is stored inverted, as Adobe's programs write it.
    bool adobe = false;
    std::size_t firstScan = 0; ///< where the first scan starts; 0 when the bytes end before
};

std::uint32_t BigEndian16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} << 8U | bytes[at + 1];
}

/// `frame`: the frame header after its length (precision, sides, components).
std::uint64_t CoefficientBytes(std::span<const std::uint8_t> frame, std::uint32_t width,
                               std::uint32_t height) {
    const std::size_t components = frame.size() > 5 ? frame[5] : 0;
    if (frame.size() < 6 + 3 * components) {
        return 0;
    }
    unsigned mostH = 1;
    unsigned mostV = 1;
    for (std::size_t c = 0; c < components; ++c) {
        mostH = std::max(mostH, static_cast<unsigned>(frame[7 + 3 * c] >> 4U));
        mostV = std::max(mostV, static_cast<unsigned>(frame[7 + 3 * c] & 0x0FU));
    }
    // Blocks of 8 × 8 coefficients of 2 bytes each, the component's sides padded to whole MCUs.
    const std::uint64_t mcuColumns = (width + 8 * mostH - 1) / (8 * mostH);
    const std::uint64_t mcuRows = (height + 8 * mostV - 1) / (8 * mostV);
    std::uint64_t bytes = 0;
    for (std::size_t c = 0; c < components; ++c) {
        const unsigned h = std::max(1U, static_cast<unsigned>(frame[7 + 3 * c] >> 4U));
        const unsigned v = std::max(1U, static_cast<unsigned>(frame[7 + 3 * c] & 0x0FU));
        bytes += mcuColumns * h * mcuRows * v * 64 * 2;
    }
    return bytes;
}

/// The frame's sides and kind from the markers before the first scan, or nothing when they are
/// not there (cut short, or no JPEG).
std::optional<JpegFrame> ReadJpegFrame(std::span<const std::uint8_t> bytes) {
    std::optional<JpegFrame> frame;
    bool adobe = false;
    std::size_t firstScan = 0;
    std::size_t at = 2; // after the start of image
    while (at + 4 <= bytes.size()) {
        if (bytes[at] != 0xFF) {
            return std::nullopt;
        }
        const std::uint8_t marker = bytes[at + 1];
        if (marker == 0xFF) { // fill bytes before a marker
            ++at;
            continue;
        }
        if (marker == 0xDA) { // the first scan: every marker that matters came before
            firstScan = at;
            break;
        }
        const std::uint32_t length = BigEndian16(bytes, at + 2);
        const auto segment =
            bytes.subspan(at + 2, std::min<std::size_t>(length, bytes.size() - at - 2));
        const bool isFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (isFrame && segment.size() >= 7 && !frame) {
            frame = JpegFrame{};
            frame->height = BigEndian16(segment, 3);
            frame->width = BigEndian16(segment, 5);
            frame->progressive =
                marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
            frame->components = segment.size() > 7 ? segment[7] : 0;
            frame->coefficientBytes =
                CoefficientBytes(segment.subspan(2), frame->width, frame->height);
        }
        if (marker == 0xEE && StartsWith(segment, "Adobe", 2)) {
            adobe = true;
        }
        at += 2 + length;
    }
    if (frame) {
        frame->adobe = adobe;
        frame->firstScan = firstScan;
    }
    return frame;
}

struct TurboJpegDestroy {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using TurboJpegHandle = std::unique_ptr<void, TurboJpegDestroy>;

/// CMYK as a JPEG holds it made RGB: the ink of each colour and of black taken from white.
void CmykToRgb(std::span<const std::uint8_t> cmyk, bool inverted, std::span<std::uint8_t> rgb) {
    for (std::size_t pixel = 0; pixel < rgb.size() / 3; ++pixel) {
        const std::uint8_t* in = &cmyk[pixel * 4];
        const unsigned black = inverted ? in[3] : 255U - in[3];
        for (unsigned c = 0; c < 3; ++c) {
            const unsigned white = inverted ? in[c] : 255U - in[c];
            rgb[pixel * 3 + c] = static_cast<std::uint8_t>((white * black + 127) / 255);
        }
    }
}

} // namespace

/// Whether the scans end in the end-of-image marker, which no scan holds (a 0xFF in their data
/// is followed by 0 or a restart marker): a file without it is cut short, which the decoder
/// finds only at the end of its pixels.
bool ReachesItsEnd(std::span<const std::uint8_t> bytes, const std::optional<JpegFrame>& frame) {
    if (!frame || frame->firstScan == 0) {
        return true; // the decoder says what is wrong with the markers
    }
    constexpr std::array<std::uint8_t, 2> kEndOfImage = {0xFF, 0xD9};
    const auto scans = bytes.subspan(frame->firstScan);
    return std::search(scans.begin(), scans.end(), kEndOfImage.begin(), kEndOfImage.end()) !=
           scans.end();
}

DecodedPicture DecodeJpeg(std::span<const std::uint8_t> bytes, const PictureLimits& limits,
                          DecodeDepth depth) {
    const std::optional<JpegFrame> frame = ReadJpegFrame(bytes);
    if (depth == DecodeDepth::Sides) {
        if (!frame) {
            return CannotDecode("JPEG: no frame header among the first bytes");
        }
        const std::uint64_t inks =
            frame->components == 4 ? std::uint64_t{frame->width} * frame->height * 4 : 0;
        return HeaderOnly({frame->width, frame->height,
                           static_cast<std::uint8_t>(frame->components == 1 ? 1 : 3),
                           (frame->progressive ? frame->coefficientBytes : 0) + inks});
    }
    if (!ReachesItsEnd(bytes, frame)) {
        return CannotDecode("JPEG: the file is cut short (it has no end-of-image marker)");
    }
    const TurboJpegHandle handle(tjInitDecompress());
    if (!handle) {
        return CannotDecode("the JPEG decoder did not start");
    }
    const auto error = [&handle] {
        return CannotDecode(std::string("JPEG: ") + tjGetErrorStr2(handle.get()));
    };
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colourSpace = 0;
    if (tjDecompressHeader3(handle.get(), bytes.data(), bytes.size(), &width, &height, &subsampling,
                            &colourSpace) != 0) {
        return error();
    }
    const bool grey = colourSpace == TJCS_GRAY;
    const bool cmyk = colourSpace == TJCS_CMYK || colourSpace == TJCS_YCCK;
    const unsigned channels = grey ? 1 : 3;
    if (std::string tooLarge =
            SizeError(static_cast<std::uint64_t>(std::max(width, 0)),
                      static_cast<std::uint64_t>(std::max(height, 0)), channels, limits);
        !tooLarge.empty()) {
        return CannotDecode(tooLarge);
    }
    const std::uint64_t pixels =
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    const PictureHeader header{
        static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
        static_cast<std::uint8_t>(channels),
        (frame && frame->progressive ? frame->coefficientBytes : 0) + (cmyk ? pixels * 4 : 0)};
    if (depth == DecodeDepth::Header) {
        return HeaderOnly(header);
    }
    Picture picture = BlankPicture(header.width, header.height, channels);
    // CMYK is decoded as stored, then made RGB here: the library makes no RGB of it.
    std::vector<std::uint8_t> inks(cmyk ? pixels * 4 : 0);
    // A warning (data cut short, a marker out of place) means part of the picture is made up:
    // refused, as a copy must show what the file holds. The scans of a progressive JPEG are
    // limited, so that one made of countless scans cannot take minutes.
    constexpr int kFlags = TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
    if (tjDecompress2(handle.get(), bytes.data(), bytes.size(),
                      cmyk ? inks.data() : picture.pixels.data(), width, 0, height,
                      cmyk   ? TJPF_CMYK
                      : grey ? TJPF_GRAY
                             : TJPF_RGB,
                      kFlags) != 0) {
        return error();
    }
    if (cmyk) {
        CmykToRgb(inks, frame && frame->adobe, picture.pixels);
    }
    return {std::move(picture), {}, header};
}

} // namespace tallowick::detail
