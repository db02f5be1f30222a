// SPDX-License-Identifier: MIT
// What every decoder of picture_decode.cpp and bitmap_decode.cpp shares: the wording of a
// refusal, how far to read, and the check of a picture's size against the limits before its
// pixels are allocated.
#pragma once

#include "pictures/picture.h"
#include "pictures/picture_decode.h"
#include "pictures/picture_limits.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tallowick::detail {

/// Whether `bytes` hold `start` from `at` on.
inline bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view start,
                       std::size_t at = 0) {
    return bytes.size() >= at + start.size() &&
           std::equal(start.begin(), start.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

inline DecodedPicture CannotDecode(std::string_view why) {
    return {std::nullopt, "cannot be read as a picture: " + std::string(why), {}};
}

/// How far a decoder reads: the sides only (enough to know what decoding takes, from the first
/// bytes of a file), everything before the pixels (enough to know that it decodes), or the
/// pixels too.
enum class DecodeDepth { Sides, Header, Pixels };

/// What a decoder asked not to go as far as the pixels gives.
inline DecodedPicture HeaderOnly(const PictureHeader& header) {
    return {std::nullopt, {}, header};
}

/// Why a picture of these dimensions is not decoded under `limits`, or an empty string.
inline std::string SizeError(std::uint64_t width, std::uint64_t height, unsigned channels,
                             const PictureLimits& limits) {
    if (width == 0 || height == 0) {
        return "it has no pixels";
    }
    // Both sides fit in 32 bits in every format, so the product cannot overflow.
    const std::uint64_t pixels = width * height;
    if (pixels > limits.maxPixels || pixels * channels > limits.maxBytes) {
        return "too large: " + std::to_string(width) + " × " + std::to_string(height) + " pixels";
    }
    return {};
}

/// A picture of these dimensions, its pixels zero (transparent black where it has alpha); only
/// after SizeError has passed them.
inline Picture BlankPicture(std::uint32_t width, std::uint32_t height, unsigned channels) {
    Picture picture{width, height, static_cast<std::uint8_t>(channels), {}};
    picture.pixels.resize(std::size_t{width} * height * channels);
    return picture;
}

} // namespace tallowick::detail
