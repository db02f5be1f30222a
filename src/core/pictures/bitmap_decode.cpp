// SPDX-License-Identifier: MIT
// The BMP and TGA readers; see bitmap_decode.h.
#include "pictures/bitmap_decode.h"

#include "pictures/decode_support.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <limits>

namespace tallowick::detail {
namespace {

// Reads a little-endian 16-bit value; the caller must know that bytes at `at` and `at + 1` exist,
// since span indexing checks nothing.
std::uint32_t Le16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return bytes[at] | (std::uint32_t{bytes[at + 1]} << 8U);
}

// Two 16-bit halves, low first, so four bytes from `at` must exist.
std::uint32_t Le32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return Le16(bytes, at) | (Le16(bytes, at + 2) << 16U);
}

constexpr std::string_view kCutShort = "the file is cut short";

// ---- BMP ----

constexpr std::size_t kBmpFileHeader = 14;
// Header sizes are the value of the four-byte field that opens each header, 14 bytes into the
// file.
constexpr std::uint32_t kBmpCoreHeader = 12;    // OS/2's: 16-bit sides, palette of 3-byte entries
constexpr std::uint32_t kBmpInfoHeader = 40;    // Windows' first, the base of all later ones
constexpr std::uint32_t kBmpMasksInHeader = 52; // later headers hold the masks themselves
constexpr std::uint32_t kBmpAlphaInHeader = 56;
// Compression codes: 0 stores pixels as they are, 3 and 6 store them by bit masks (6 adds an alpha
// mask).
constexpr std::uint32_t kBmpPlain = 0;
constexpr std::uint32_t kBmpBitFields = 3;
constexpr std::uint32_t kBmpAlphaBitFields = 6;

/// One channel of a pixel given by a bit mask, as 8 bits.
struct MaskedChannel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t most = 0; ///< the largest value the channel holds

    // Finds the mask's lowest set bit and the channel's top value; for example, mask 0x7C00 gives
    // shift 10 and most 31.
    explicit MaskedChannel(std::uint32_t bits)
        : mask(bits), shift(bits == 0 ? 0 : std::countr_zero(bits)), most(bits >> shift) {}

    // A mask of 0 means the channel is absent and reads as 0. Otherwise the value is scaled to
    // 0..255 with rounding, in 64 bits so that value times 255 cannot overflow. With most 31,
    // value 16 gives (4080 + 15) / 31 = 132 and value 31 gives 255.
    std::uint8_t Of(std::uint32_t pixel) const {
        if (most == 0) {
            return 0;
        }
        const std::uint64_t value = (pixel & mask) >> shift;
        return static_cast<std::uint8_t>((value * 255 + most / 2) / most);
    }
};

struct BmpHeader {
    std::int64_t width = 0;
    std::int64_t height = 0; ///< negative when the rows are stored top to bottom
    std::uint32_t bits = 0;
    std::uint32_t compression = kBmpPlain;
    std::uint64_t paletteAt = 0;
    std::uint32_t paletteEntryBytes = 4;
    // Read from the info header only; the OS/2 header leaves it 0.
    std::uint32_t paletteSize = 0;        ///< entries stored, 0 for all that the bits can index
    std::array<std::uint32_t, 4> masks{}; ///< red, green, blue, alpha
};

// Fills a BmpHeader or sets `why`. At least 18 bytes are needed just to read the header's own
// size.
std::optional<BmpHeader> ReadBmpHeader(std::span<const std::uint8_t> bytes, std::string& why) {
    if (bytes.size() < kBmpFileHeader + 4) {
        why = kCutShort;
        return std::nullopt;
    }
    const std::uint32_t size = Le32(bytes, kBmpFileHeader);
    const std::size_t info = kBmpFileHeader + 4;
    BmpHeader header;
    // The OS/2 header has 16-bit unsigned sides, so its height is never negative and its rows are
    // always bottom-up.
    if (size == kBmpCoreHeader && bytes.size() >= kBmpFileHeader + size) {
        header.width = Le16(bytes, info);
        header.height = Le16(bytes, info + 2);
        header.bits = Le16(bytes, info + 6);
        header.paletteEntryBytes = 3;
    } else if (size >= kBmpInfoHeader && bytes.size() >= kBmpFileHeader + kBmpInfoHeader) {
        // Sides are read as signed 32-bit, so a negative height survives into the 64-bit field.
        header.width = static_cast<std::int32_t>(Le32(bytes, info));
        header.height = static_cast<std::int32_t>(Le32(bytes, info + 4));
        header.bits = Le16(bytes, info + 10);
        header.compression = Le32(bytes, info + 12);
        header.paletteSize = Le32(bytes, info + 28);
    } else {
        // A size that matches no known header is reported as unknown; a known size with too few
        // bytes behind it is reported as cut short.
        why = size < kBmpInfoHeader && size != kBmpCoreHeader ? "a BMP header of an unknown kind"
                                                              : kCutShort;
        return std::nullopt;
    }
    // By default the palette starts right after the header.
    header.paletteAt = std::uint64_t{kBmpFileHeader} + size;
    if (header.compression == kBmpBitFields || header.compression == kBmpAlphaBitFields) {
        // The masks follow the first Windows header; later headers hold them in their own place.
        const std::size_t count = header.compression == kBmpAlphaBitFields ? 4 : 3;
        // With the 40-byte header the masks sit after it, 12 or 16 bytes, and push the palette
        // back. Headers of 52 bytes or more hold three masks at the same offset, and four from 56.
        // For example, size 40 with compression 3 reads masks from bytes 54..65 and moves the
        // palette to 66.
        const bool inHeader = size >= kBmpMasksInHeader;
        const std::size_t at = kBmpFileHeader + kBmpInfoHeader;
        const std::size_t stored = inHeader ? (size >= kBmpAlphaInHeader ? 4 : 3) : count;
        if (bytes.size() < at + stored * 4) {
            why = kCutShort;
            return std::nullopt;
        }
        for (std::size_t i = 0; i < stored; ++i) {
            header.masks[i] = Le32(bytes, at + i * 4);
        }
        if (!inHeader) {
            header.paletteAt += stored * 4;
        }
    }
    return header;
}

/// The bit masks a pixel of 16 or 32 bits holds its channels in when the header names none.
std::array<std::uint32_t, 4> DefaultMasks(std::uint32_t bits) {
    if (bits == 16) {
        return {0x7C00, 0x03E0, 0x001F, 0};
    }
    return {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
}

/// The alpha channel dropped where it says nothing: every value the same opaque one, or every
/// value zero, which is how many writers leave the fourth byte of a 32-bit BMP they do not use.
void DropUnusedAlpha(Picture& picture) {
    if (picture.channels != 4) {
        return;
    }
    const std::size_t count = std::size_t{picture.width} * picture.height;
    const std::uint8_t first = picture.pixels[3];
    if (first != 0 && first != 255) {
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (picture.pixels[i * 4 + 3] != first) {
            return;
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        std::copy_n(&picture.pixels[i * 4], 3, &picture.pixels[i * 3]);
    }
    picture.channels = 3;
    picture.pixels.resize(count * 3);
}

} // namespace

DecodedPicture DecodeBmp(std::span<const std::uint8_t> bytes, const PictureLimits& limits,
                         DecodeDepth depth) {
    std::string why;
    const std::optional<BmpHeader> read = ReadBmpHeader(bytes, why);
    if (!read) {
        return CannotDecode(why);
    }
    BmpHeader header = *read;
    // Only these pairs are decoded: 1, 4 or 8 bits with a palette, 24 bits plain, and 16 or 32
    // bits plain or by masks; run-length compression is refused.
    const bool paletted = header.bits == 1 || header.bits == 4 || header.bits == 8;
    const bool masked = header.bits == 16 || header.bits == 32;
    const bool plain = header.compression == kBmpPlain;
    const bool fields =
        header.compression == kBmpBitFields || header.compression == kBmpAlphaBitFields;
    if (!((paletted && plain) || (header.bits == 24 && plain) || (masked && (plain || fields)))) {
        return CannotDecode("a BMP of " + std::to_string(header.bits) +
                            " bits a pixel, stored in a way not read here (compression " +
                            std::to_string(header.compression) + ")");
    }
    // Plain 16 and 32 bits ignore any masks read and use the defaults.
    if (masked && plain) {
        header.masks = DefaultMasks(header.bits);
    }
    const bool topDown = header.height < 0;
    // A width of zero or below is passed on as 0 for SizeError to judge.
    const std::uint64_t width = header.width > 0 ? static_cast<std::uint64_t>(header.width) : 0;
    const std::uint64_t height =
        static_cast<std::uint64_t>(topDown ? -header.height : header.height);
    // Only masked pixels with a nonzero alpha mask get a fourth channel; paletted and 24-bit
    // pixels always give three.
    const unsigned channels = masked && header.masks[3] != 0 ? 4 : 3;
    // The size is checked against the limits before any allocation or data check.
    if (std::string error = SizeError(width, height, channels, limits); !error.empty()) {
        return CannotDecode(error);
    }
    const PictureHeader sides{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                              static_cast<std::uint8_t>(channels), 0};
    // Sides depth stops before the pixel data is looked at; Header depth stops after.
    if (depth == DecodeDepth::Sides) {
        return HeaderOnly(sides);
    }
    // Rows are padded to a multiple of four bytes; for example, 3 pixels at 24 bits take (72 + 31)
    // / 32 * 4 = 12 bytes.
    const std::uint64_t stride = (width * header.bits + 31) / 32 * 4;
    // The pixel data's offset is stored at byte 10 of the file header, which the 18-byte minimum
    // covers.
    const std::uint64_t dataAt = Le32(bytes, 10);
    // The division tests that `height` rows fit after `dataAt` without multiplying stride by
    // height, which could overflow.
    if (dataAt > bytes.size() || (bytes.size() - dataAt) / stride < height) {
        return CannotDecode(kCutShort);
    }
    if (depth == DecodeDepth::Header) {
        return HeaderOnly(sides);
    }

    // Zero-filled, so an index past the stored entries gives black.
    std::array<std::array<std::uint8_t, 3>, 256> palette{};
    if (paletted) {
        // A stored count above what the bits can index is clamped; for example, 8 bits allow at
        // most 256 entries.
        const std::uint32_t most = 1U << header.bits;
        const std::uint32_t entries =
            header.paletteSize == 0 ? most : std::min(header.paletteSize, most);
        // Checking the palette's end against `dataAt`, which is at most the file size, also keeps
        // every palette read inside `bytes`.
        if (header.paletteAt + std::uint64_t{entries} * header.paletteEntryBytes > dataAt) {
            return CannotDecode("the BMP palette overlaps its pixels");
        }
        for (std::uint32_t i = 0; i < entries; ++i) {
            const std::size_t at = header.paletteAt + std::size_t{i} * header.paletteEntryBytes;
            palette[i] = {bytes[at + 2], bytes[at + 1], bytes[at]}; // stored blue first
        }
    }
    const std::array<MaskedChannel, 4> masks = {
        MaskedChannel(header.masks[0]), MaskedChannel(header.masks[1]),
        MaskedChannel(header.masks[2]), MaskedChannel(header.masks[3])};

    Picture picture = BlankPicture(static_cast<std::uint32_t>(width),
                                   static_cast<std::uint32_t>(height), channels);
    for (std::uint64_t y = 0; y < height; ++y) {
        // `y` is the picture's row from the top; bottom-up files store the last row first.
        const std::uint64_t stored = topDown ? y : height - 1 - y;
        const std::uint8_t* row = bytes.data() + dataAt + stored * stride;
        std::uint8_t* out = picture.pixels.data() + y * picture.RowBytes();
        for (std::uint64_t x = 0; x < width; ++x, out += channels) {
            if (paletted) {
                // Packed pixels fill each byte from its high bit. With 4 bits, x = 3 gives bit 12,
                // byte 1, shift 8 - 4 - 4 = 0, so the low nibble; with 1 bit, x = 0 gives shift 7.
                const std::uint64_t bit = x * header.bits;
                const unsigned shift = 8 - header.bits - bit % 8;
                const unsigned index = (row[bit / 8] >> shift) & ((1U << header.bits) - 1);
                std::copy_n(palette[index].data(), 3, out); // beyond the palette: black
            } else if (header.bits == 24) {
                // Stored blue, green, red; written red, green, blue.
                out[0] = row[x * 3 + 2];
                out[1] = row[x * 3 + 1];
                out[2] = row[x * 3];
            } else {
                // The span is bounded by the row's stride.
                const std::uint32_t pixel =
                    header.bits == 16 ? Le16({row, stride}, x * 2) : Le32({row, stride}, x * 4);
                for (unsigned c = 0; c < channels; ++c) {
                    out[c] = masks[c].Of(pixel);
                }
            }
        }
    }
    // Only a 32-bit masked picture can reach this with four channels.
    DropUnusedAlpha(picture);
    return {std::move(picture), {}, sides};
}

// ---- TGA ----

namespace {

constexpr std::size_t kTgaHeader = 18;
constexpr std::uint8_t kTgaTrueColour = 2;
constexpr std::uint8_t kTgaGrey = 3;
// Type 2 or 3 with this bit set (10 or 11) is the run-length form of the same pixels.
constexpr std::uint8_t kTgaRunLength = 8; // added to the type of the pixels it encodes
constexpr std::uint8_t kTgaTopDown = 0x20;
constexpr std::uint8_t kTgaRightToLeft = 0x10;
// The low four descriptor bits give the count of attribute (alpha) bits per pixel.
constexpr std::uint8_t kTgaAttributeBits = 0x0F;

struct TgaHeader {
    std::size_t pixelsAt = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    unsigned pixelBytes = 0;
    bool grey = false;
    bool runLength = false;
    bool alpha = false;
    std::uint8_t descriptor = 0;
};

// Accepts only 24- or 32-bit true colour and 8-bit grey, each plain or run-length. A colour map of
// 15, 16, 24 or 32-bit entries is allowed but only skipped; no check is made that the pixels fit
// in the file.
std::optional<TgaHeader> ReadTgaHeader(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kTgaHeader) {
        return std::nullopt;
    }
    const std::uint8_t mapType = bytes[1];
    const std::uint8_t type = bytes[2];
    const std::uint8_t mapEntryBits = bytes[7];
    const std::uint8_t depth = bytes[16];
    TgaHeader header;
    header.runLength = (type & kTgaRunLength) != 0;
    header.grey = (type & ~kTgaRunLength) == kTgaGrey;
    const bool trueColour = (type & ~kTgaRunLength) == kTgaTrueColour;
    const bool depthFits = header.grey ? depth == 8 : (depth == 24 || depth == 32);
    const bool mapFits =
        mapType == 0 || (mapType == 1 && (mapEntryBits == 15 || mapEntryBits == 16 ||
                                          mapEntryBits == 24 || mapEntryBits == 32));
    if (!(header.grey || trueColour) || !depthFits || !mapFits || (type & 0xF0) != 0) {
        return std::nullopt;
    }
    header.descriptor = bytes[17];
    if ((header.descriptor & 0xC0) != 0) {
        return std::nullopt; // interleaving, which no writer uses and no reader takes
    }
    // Entry count (bytes 5..6) times bytes per entry; for example, 256 entries of 24 bits skip 768
    // bytes.
    const std::size_t mapBytes =
        mapType == 1 ? Le16(bytes, 5) * std::size_t{(mapEntryBits + 7U) / 8} : 0;
    // Pixels follow the 18-byte header, the image ID (byte 0 gives its length) and the colour map.
    header.pixelsAt = kTgaHeader + bytes[0] + mapBytes;
    header.width = Le16(bytes, 12);
    header.height = Le16(bytes, 14);
    header.pixelBytes = depth / 8U;
    // A 32-bit pixel gets alpha only when eight or more attribute bits are declared; otherwise its
    // fourth byte is dropped.
    header.alpha = depth == 32 && (header.descriptor & kTgaAttributeBits) >= 8;
    return header;
}

/// The pixels in the order the file holds them, each as stored (blue first), run-length
/// packets expanded; false when the file ends before them.
bool ReadTgaPixels(std::span<const std::uint8_t> bytes, const TgaHeader& header,
                   std::vector<std::uint8_t>& pixels) {
    // `pixels` arrives sized to the whole stored image, and that size is what is filled.
    const std::size_t total = pixels.size();
    std::size_t at = header.pixelsAt;
    if (!header.runLength) {
        // Testing `at > size` first keeps the subtraction from wrapping.
        if (at > bytes.size() || bytes.size() - at < total) {
            return false;
        }
        std::copy_n(bytes.data() + at, total, pixels.data());
        return true;
    }
    const unsigned size = header.pixelBytes;
    for (std::size_t filled = 0; filled < total;) {
        if (at >= bytes.size()) {
            return false;
        }
        const std::uint8_t packet = bytes[at++];
        // A packet covers 1 to 128 pixels (low seven bits plus one), clamped to those still
        // missing. For example, 2 missing pixels and packet 0x85 give count 2 instead of 6.
        const std::size_t count =
            std::min<std::size_t>((packet & 0x7FU) + 1U, (total - filled) / size);
        const bool repeated = (packet & 0x80U) != 0;
        const std::size_t stored = repeated ? size : count * size;
        if (bytes.size() - at < stored) {
            return false;
        }
        for (std::size_t i = 0; i < count; ++i) {
            std::copy_n(bytes.data() + at + (repeated ? 0 : i * size), size,
                        pixels.data() + filled + i * size);
        }
        filled += count * size;
        at += stored;
    }
    return true;
}

} // namespace

// Judges the header fields alone.
bool LooksLikeTga(std::span<const std::uint8_t> bytes) {
    return ReadTgaHeader(bytes).has_value();
}

DecodedPicture DecodeTga(std::span<const std::uint8_t> bytes, const PictureLimits& limits,
                         DecodeDepth depth) {
    const std::optional<TgaHeader> read = ReadTgaHeader(bytes);
    if (!read) {
        return CannotDecode("not a TGA of a kind read here");
    }
    const TgaHeader& header = *read;
    const unsigned channels = header.grey ? 1 : header.alpha ? 4 : 3;
    // The limit is checked on stored bytes per pixel, which is what the buffer below holds.
    if (std::string error = SizeError(header.width, header.height, header.pixelBytes, limits);
        !error.empty()) {
        return CannotDecode(error);
    }
    // The pixels are read as stored first, then turned into the picture's.
    const PictureHeader sides{header.width, header.height, static_cast<std::uint8_t>(channels),
                              std::uint64_t{header.width} * header.height * header.pixelBytes};
    // Both Sides and Header depth return here, with no check that the pixel data is present.
    if (depth != DecodeDepth::Pixels) {
        return HeaderOnly(sides);
    }
    std::vector<std::uint8_t> stored(std::size_t{header.width} * header.height * header.pixelBytes);
    if (!ReadTgaPixels(bytes, header, stored)) {
        return CannotDecode(kCutShort);
    }
    Picture picture = BlankPicture(header.width, header.height, channels);
    const bool topDown = (header.descriptor & kTgaTopDown) != 0;
    const bool rightToLeft = (header.descriptor & kTgaRightToLeft) != 0;
    // `row` and `column` walk the stored order; `y` and `x` place the pixel, flipped for bottom-up
    // rows and right-to-left columns.
    for (std::uint32_t row = 0; row < header.height; ++row) {
        const std::uint32_t y = topDown ? row : header.height - 1 - row;
        for (std::uint32_t column = 0; column < header.width; ++column) {
            const std::uint32_t x = rightToLeft ? header.width - 1 - column : column;
            const std::uint8_t* in =
                &stored[(std::size_t{row} * header.width + column) * header.pixelBytes];
            std::uint8_t* out = &picture.pixels[(std::size_t{y} * header.width + x) * channels];
            if (channels == 1) {
                out[0] = in[0];
                continue;
            }
            // Stored blue, green, red (and alpha); written red, green, blue (and alpha).
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            if (channels == 4) {
                out[3] = in[3];
            }
        }
    }
    return {std::move(picture), {}, sides};
}

} // namespace tallowick::detail
