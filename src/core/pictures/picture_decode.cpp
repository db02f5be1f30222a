// SPDX-License-Identifier: MIT
// DecodePicture: tells the format from the first bytes and hands them to its decoder, the
// distribution's libraries for JPEG (libjpeg-turbo, in jpeg_decode.cpp), PNG (libspng), WebP
// (libwebp) and GIF (giflib), our own for BMP and TGA. Every decoder checks the size the header
// claims before it allocates the pixels, and writes them straight into the picture's buffer.
#include "pictures/picture_decode.h"

#include "pictures/bitmap_decode.h"
#include "pictures/decode_support.h"
#include "pictures/jpeg_decode.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <gif_lib.h>
#include <memory>
#include <spng.h>
#include <string_view>
#include <webp/decode.h>
#include <webp/demux.h>

namespace tallowick {
namespace {

using detail::BlankPicture;
using detail::CannotDecode;
using detail::DecodeDepth;
using detail::HeaderOnly;
using detail::SizeError;
using detail::StartsWith;

enum class PictureFormat { Jpeg, Png, Webp, Gif, Bmp, Tga, Unknown };

PictureFormat FormatOf(std::span<const std::uint8_t> bytes) {
    if (StartsWith(bytes, "\xFF\xD8\xFF")) {
        return PictureFormat::Jpeg;
    }
    if (StartsWith(bytes, "\x89PNG\r\n\x1A\n")) {
        return PictureFormat::Png;
    }
    if (StartsWith(bytes, "RIFF") && StartsWith(bytes, "WEBP", 8)) {
        return PictureFormat::Webp;
    }
    if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a")) {
        return PictureFormat::Gif;
    }
    if (StartsWith(bytes, "BM")) {
        return PictureFormat::Bmp;
    }
    // Last: TGA has no signature, only a header whose fields must all make sense.
    if (detail::LooksLikeTga(bytes)) {
        return PictureFormat::Tga;
    }
    return PictureFormat::Unknown;
}

// ---- PNG ----

struct SpngFree {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using SpngContext = std::unique_ptr<spng_ctx, SpngFree>;

// Room for the largest colour profile and text chunks a picture carries; the rest of a chunk's
// size is only ever pixels, which the picture's limits bound.
constexpr std::size_t kMostPngChunkCache = std::size_t{8} << 20;

DecodedPicture SpngError(int code) {
    return CannotDecode(std::string("PNG: ") + spng_strerror(code));
}

/// Whether the chunks, each by its length, lead to the end chunk within the bytes: one cut short
/// is found before its pixels are decoded.
bool PngReachesItsEnd(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kSignature = 8;
    constexpr std::size_t kChunkFrame = 12; // length, type, checksum
    std::size_t at = kSignature;
    while (at + kChunkFrame <= bytes.size()) {
        const std::uint64_t length = std::uint64_t{bytes[at]} << 24U |
                                     std::uint64_t{bytes[at + 1]} << 16U |
                                     std::uint64_t{bytes[at + 2]} << 8U | bytes[at + 3];
        if (StartsWith(bytes, "IEND", at + 4)) {
            return true;
        }
        at += kChunkFrame + length;
    }
    return false;
}

DecodedPicture DecodePng(std::span<const std::uint8_t> bytes, const PictureLimits& limits,
                         DecodeDepth depth) {
    const SpngContext context(spng_ctx_new(0));
    if (!context) {
        return CannotDecode("the PNG decoder did not start");
    }
    spng_ctx* png = context.get();
    int code = spng_set_png_buffer(png, bytes.data(), bytes.size());
    if (code == 0) {
        code = spng_set_chunk_limits(png, bytes.size(), kMostPngChunkCache);
    }
    spng_ihdr header{};
    if (code == 0) {
        code = spng_get_ihdr(png, &header);
    }
    if (code != 0) {
        return SpngError(code);
    }
    if (depth == DecodeDepth::Sides) {
        // Room for alpha, which a chunk after the header may give.
        return HeaderOnly({header.width, header.height, 4, 0});
    }
    if (!PngReachesItsEnd(bytes)) {
        return CannotDecode("PNG: the file is cut short (it has no end chunk)");
    }
    // Reads every chunk before the pixels: one the decoder refuses (too many, too large) is
    // refused here with its own reason, as the decoder gives nothing after it but "non-recoverable
    // state".
    spng_trns transparency{};
    code = spng_get_trns(png, &transparency);
    if (code != 0 && code != SPNG_ECHUNKAVAIL) {
        return SpngError(code);
    }
    const bool hasTransparency = code == 0;
    const bool grey = header.color_type == SPNG_COLOR_TYPE_GRAYSCALE ||
                      header.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA;
    const bool alpha = hasTransparency || header.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ||
                       header.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    // Grey of 8 bits stays grey, decoded as stored (the library expands grey with alpha only to
    // colour); every other kind is expanded to 8-bit colour, with alpha where the file has any.
    int format = alpha ? SPNG_FMT_RGBA8 : SPNG_FMT_RGB8;
    unsigned channels = alpha ? 4 : 3;
    if (grey && header.bit_depth == 8 && !hasTransparency) {
        format = SPNG_FMT_PNG;
        channels = alpha ? 2 : 1;
    }
    if (std::string tooLarge = SizeError(header.width, header.height, channels, limits);
        !tooLarge.empty()) {
        return CannotDecode(tooLarge);
    }
    const PictureHeader sides{header.width, header.height, static_cast<std::uint8_t>(channels), 0};
    if (depth == DecodeDepth::Header) {
        return HeaderOnly(sides);
    }
    Picture picture = BlankPicture(header.width, header.height, channels);
    std::size_t size = 0;
    code = spng_decoded_image_size(png, format, &size);
    if (code == 0 && size != picture.pixels.size()) {
        return CannotDecode("PNG: the decoder wants a buffer of another size");
    }
    if (code == 0) {
        code = spng_decode_image(png, picture.pixels.data(), size, format, SPNG_DECODE_TRNS);
    }
    if (code != 0) {
        return SpngError(code);
    }
    return {std::move(picture), {}, sides};
}

// ---- WebP ----

struct AnimDecoderDelete {
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

/// The first frame of an animated WebP, as a whole canvas (transparent where it does not
/// cover it): the library composes it.
DecodedPicture FirstWebPFrame(std::span<const std::uint8_t> bytes) {
    WebPAnimDecoderOptions options;
    if (WebPAnimDecoderOptionsInit(&options) == 0) {
        return CannotDecode("the WebP decoder did not start");
    }
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    const WebPData data{bytes.data(), bytes.size()};
    const std::unique_ptr<WebPAnimDecoder, AnimDecoderDelete> decoder(
        WebPAnimDecoderNew(&data, &options));
    WebPAnimInfo info{};
    std::uint8_t* canvas = nullptr;
    int timestamp = 0;
    if (!decoder || WebPAnimDecoderGetInfo(decoder.get(), &info) == 0 ||
        WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp) == 0) {
        return CannotDecode("WebP: the animation is damaged or cut short");
    }
    Picture picture = BlankPicture(info.canvas_width, info.canvas_height, 4);
    std::copy_n(canvas, picture.pixels.size(), picture.pixels.data());
    return {std::move(picture), {}, {}};
}

/// The canvas of an extended WebP (VP8X) as its header states it, whether the library takes it
/// or not: the library refuses a canvas of more than 2³² pixels as damaged.
std::optional<std::pair<std::uint64_t, std::uint64_t>>
ExtendedWebPCanvas(std::span<const std::uint8_t> bytes) {
    if (!StartsWith(bytes, "VP8X", 12) || bytes.size() < 30) {
        return std::nullopt;
    }
    const auto le24 = [&bytes](std::size_t at) {
        return std::uint64_t{bytes[at]} | std::uint64_t{bytes[at + 1]} << 8U |
               std::uint64_t{bytes[at + 2]} << 16U;
    };
    return std::pair{le24(24) + 1, le24(27) + 1};
}

DecodedPicture DecodeWebP(std::span<const std::uint8_t> bytes, const PictureLimits& limits,
                          DecodeDepth depth) {
    WebPBitstreamFeatures features{};
    if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK) {
        if (const auto canvas = ExtendedWebPCanvas(bytes)) {
            if (std::string tooLarge = SizeError(canvas->first, canvas->second, 4, limits);
                !tooLarge.empty()) {
                return CannotDecode(tooLarge);
            }
        }
        return CannotDecode("WebP: the header is damaged or cut short");
    }
    // The container's size counts every byte after its first 8.
    const std::uint64_t riffSize = std::uint64_t{bytes[4]} | std::uint64_t{bytes[5]} << 8U |
                                   std::uint64_t{bytes[6]} << 16U | std::uint64_t{bytes[7]} << 24U;
    if (depth != DecodeDepth::Sides && riffSize + 8 > bytes.size()) {
        return CannotDecode("WebP: the file is cut short");
    }
    // The features give the canvas of an animation, which its decoder allocates at once.
    const unsigned channels = features.has_alpha != 0 || features.has_animation != 0 ? 4 : 3;
    if (std::string tooLarge =
            SizeError(static_cast<std::uint64_t>(features.width),
                      static_cast<std::uint64_t>(features.height), channels, limits);
        !tooLarge.empty()) {
        return CannotDecode(tooLarge);
    }
    // An animation's decoder holds two canvases; a lossless picture is decoded into one of 32
    // bits a pixel first.
    const std::uint64_t canvas = std::uint64_t{static_cast<std::uint32_t>(features.width)} *
                                 static_cast<std::uint32_t>(features.height) * 4;
    const PictureHeader header{static_cast<std::uint32_t>(features.width),
                               static_cast<std::uint32_t>(features.height),
                               static_cast<std::uint8_t>(channels),
                               features.has_animation != 0 ? 2 * canvas
                               : features.format != 1      ? canvas
                                                           : 0};
    if (depth != DecodeDepth::Pixels) {
        return HeaderOnly(header);
    }
    DecodedPicture decoded;
    if (features.has_animation != 0) {
        decoded = FirstWebPFrame(bytes);
    } else {
        Picture picture = BlankPicture(header.width, header.height, channels);
        const int stride = static_cast<int>(picture.RowBytes());
        const auto decode = channels == 4 ? WebPDecodeRGBAInto : WebPDecodeRGBInto;
        if (decode(bytes.data(), bytes.size(), picture.pixels.data(), picture.pixels.size(),
                   stride) == nullptr) {
            return CannotDecode("WebP: the picture is damaged or cut short");
        }
        decoded.picture = std::move(picture);
    }
    decoded.header = decoded.picture ? header : PictureHeader{};
    return decoded;
}

// ---- GIF ----

/// What giflib reads from: the file's bytes, and how far it has read.
struct GifSource {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

int ReadGifBytes(GifFileType* gif, GifByteType* into, int count) {
    auto* source = static_cast<GifSource*>(gif->UserData);
    const std::size_t taken =
        std::min(static_cast<std::size_t>(std::max(count, 0)), source->bytes.size() - source->at);
    std::memcpy(into, source->bytes.data() + source->at, taken);
    source->at += taken;
    return static_cast<int>(taken);
}

struct GifClose {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifFile = std::unique_ptr<GifFileType, GifClose>;

DecodedPicture GifError(int code) {
    const char* text = GifErrorString(code);
    return CannotDecode(std::string("GIF: ") + (text != nullptr ? text : "damaged"));
}

/// The rows of a frame in the order the file stores them: an interlaced frame holds every
/// eighth row first, then the rows between in three more passes.
std::vector<std::uint32_t> GifRowOrder(std::uint32_t height, bool interlaced) {
    std::vector<std::uint32_t> rows;
    rows.reserve(height);
    if (!interlaced) {
        for (std::uint32_t y = 0; y < height; ++y) {
            rows.push_back(y);
        }
        return rows;
    }
    constexpr std::array<std::pair<std::uint32_t, std::uint32_t>, 4> kPasses = {
        {{0, 8}, {4, 8}, {2, 4}, {1, 2}}};
    for (const auto& [first, step] : kPasses) {
        for (std::uint32_t y = first; y < height; y += step) {
            rows.push_back(y);
        }
    }
    return rows;
}

/// The first frame on the GIF's canvas: transparent where the frame does not cover it or its
/// transparent colour shows, and then with alpha.
DecodedPicture ReadGifFrame(GifFileType& gif, int transparent, const PictureLimits& limits,
                            DecodeDepth depth) {
    const GifImageDesc& frame = gif.Image;
    const ColorMapObject* colours = frame.ColorMap != nullptr ? frame.ColorMap : gif.SColorMap;
    if (colours == nullptr || colours->Colors == nullptr) {
        return CannotDecode("GIF: the picture has no colour table");
    }
    const auto left = static_cast<std::uint32_t>(std::max(frame.Left, 0));
    const auto top = static_cast<std::uint32_t>(std::max(frame.Top, 0));
    const auto frameWidth = static_cast<std::uint32_t>(std::max(frame.Width, 0));
    const auto frameHeight = static_cast<std::uint32_t>(std::max(frame.Height, 0));
    // A screen of no size (which some writers leave) is the frame's own.
    std::uint32_t width =
        gif.SWidth > 0 ? static_cast<std::uint32_t>(gif.SWidth) : left + frameWidth;
    std::uint32_t height =
        gif.SHeight > 0 ? static_cast<std::uint32_t>(gif.SHeight) : top + frameHeight;
    const bool covers = left == 0 && top == 0 && frameWidth >= width && frameHeight >= height;
    const unsigned channels = transparent >= 0 || !covers ? 4 : 3;
    // The frame is read whole even where it lies beyond the canvas, so it is held to the limits
    // too.
    for (const auto& [w, h] : {std::pair{width, height}, std::pair{frameWidth, frameHeight}}) {
        if (std::string tooLarge = SizeError(w, h, channels, limits); !tooLarge.empty()) {
            return CannotDecode(tooLarge);
        }
    }
    const PictureHeader header{width, height, static_cast<std::uint8_t>(channels), frameWidth};
    if (depth != DecodeDepth::Pixels) {
        return HeaderOnly(header);
    }
    Picture picture = BlankPicture(width, height, channels);
    std::vector<GifPixelType> line(frameWidth);
    for (const std::uint32_t row : GifRowOrder(frameHeight, frame.Interlace)) {
        if (DGifGetLine(&gif, line.data(), frame.Width) == GIF_ERROR) {
            return GifError(gif.Error);
        }
        const std::uint64_t y = std::uint64_t{top} + row;
        if (y >= height) {
            continue;
        }
        for (std::uint32_t column = 0; column < frameWidth; ++column) {
            const std::uint64_t x = std::uint64_t{left} + column;
            const int index = line[column];
            if (x >= width || index == transparent) {
                continue;
            }
            std::uint8_t* out = &picture.pixels[(y * width + x) * channels];
            if (index < colours->ColorCount) { // an index beyond the table stays black
                const GifColorType& colour = colours->Colors[index];
                out[0] = colour.Red;
                out[1] = colour.Green;
                out[2] = colour.Blue;
            }
            if (channels == 4) {
                out[3] = 255;
            }
        }
    }
    return {std::move(picture), {}, header};
}

DecodedPicture DecodeGif(std::span<const std::uint8_t> bytes, const PictureLimits& limits,
                         DecodeDepth depth) {
    GifSource source{bytes};
    int code = 0;
    const GifFile gif(DGifOpen(&source, ReadGifBytes, &code));
    if (!gif) {
        return GifError(code);
    }
    if (depth == DecodeDepth::Sides && gif->SWidth > 0 && gif->SHeight > 0) {
        return HeaderOnly({static_cast<std::uint32_t>(gif->SWidth),
                           static_cast<std::uint32_t>(gif->SHeight), 4, 0});
    }
    int transparent = -1; // from the graphic control extension before the first frame
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) {
            return GifError(gif->Error);
        }
        if (record == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif.get()) == GIF_ERROR) {
                return GifError(gif->Error);
            }
            return ReadGifFrame(*gif, transparent, limits, depth);
        }
        if (record != EXTENSION_RECORD_TYPE) {
            return CannotDecode("GIF: the file holds no picture");
        }
        int kind = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif.get(), &kind, &block) == GIF_ERROR) {
            return GifError(gif->Error);
        }
        GraphicsControlBlock control{};
        if (kind == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4 &&
            DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
            transparent = control.TransparentColor;
        }
        while (block != nullptr) {
            if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) {
                return GifError(gif->Error);
            }
        }
    }
}

// A GIF's frame and a run-length encoded TGA show that they are whole only when their pixels
// are read: both are small, and their pixels within the limits, so their header is read with
// their pixels.
DecodeDepth Deepest(DecodeDepth depth) {
    return depth == DecodeDepth::Header ? DecodeDepth::Pixels : depth;
}

DecodedPicture WithoutPixels(DecodedPicture decoded, DecodeDepth depth) {
    if (depth != DecodeDepth::Pixels) {
        decoded.picture.reset();
    }
    return decoded;
}

DecodedPicture Decode(std::span<const std::uint8_t> bytes, const PictureLimits& limits,
                      DecodeDepth depth) {
    if (bytes.empty()) {
        return CannotDecode("the file is empty");
    }
    switch (FormatOf(bytes)) {
    case PictureFormat::Jpeg:
        return detail::DecodeJpeg(bytes, limits, depth);
    case PictureFormat::Png:
        return DecodePng(bytes, limits, depth);
    case PictureFormat::Webp:
        return DecodeWebP(bytes, limits, depth);
    case PictureFormat::Gif:
        return WithoutPixels(DecodeGif(bytes, limits, Deepest(depth)), depth);
    case PictureFormat::Bmp:
        return detail::DecodeBmp(bytes, limits, depth);
    case PictureFormat::Tga:
        return WithoutPixels(detail::DecodeTga(bytes, limits, Deepest(depth)), depth);
    case PictureFormat::Unknown:
        break;
    }
    return CannotDecode("not a JPEG, PNG, WebP, GIF, BMP or TGA file");
}

} // namespace

DecodedPicture DecodePicture(std::span<const std::uint8_t> bytes, const PictureLimits& limits) {
    return Decode(bytes, limits, DecodeDepth::Pixels);
}

DecodedPicture ReadPictureHeader(std::span<const std::uint8_t> bytes, const PictureLimits& limits) {
    return Decode(bytes, limits, DecodeDepth::Header);
}

std::string_view PictureFormatName(std::span<const std::uint8_t> firstBytes) {
    switch (FormatOf(firstBytes)) {
    case PictureFormat::Jpeg:
        return "JPEG";
    case PictureFormat::Png:
        return "PNG";
    case PictureFormat::Webp:
        return "WebP";
    case PictureFormat::Gif:
        return "GIF";
    case PictureFormat::Bmp:
        return "BMP";
    case PictureFormat::Tga:
        return "TGA";
    case PictureFormat::Unknown:
        break;
    }
    return {};
}

std::string_view PictureFormatNamed(std::string_view extension) {
    constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kNames = {{
        {"jpg", "JPEG"},
        {"jpeg", "JPEG"},
        {"png", "PNG"},
        {"webp", "WebP"},
        {"gif", "GIF"},
        {"bmp", "BMP"},
        {"tga", "TGA"},
    }};
    const auto* found =
        std::ranges::find(kNames, extension, &std::pair<std::string_view, std::string_view>::first);
    return found != kNames.end() ? found->second : std::string_view{};
}

std::optional<PictureHeader> PeekPictureHeader(std::span<const std::uint8_t> firstBytes,
                                               const PictureLimits& limits) {
    DecodedPicture read = Decode(firstBytes, limits, DecodeDepth::Sides);
    if (!read.error.empty()) {
        return std::nullopt;
    }
    return read.header;
}

} // namespace tallowick
