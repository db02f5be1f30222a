// SPDX-License-Identifier: MIT
// Our own readers of the two simple formats no library of the distribution reads well on its
// own: BMP and TGA. Both are little more than pixels after a header, so a reader checked by our
// own tests and fuzzer is safer than a general decoder brought in for them.
#pragma once

#include "pictures/decode_support.h"
#include "pictures/picture_decode.h"
#include "pictures/picture_limits.h"

#include <cstdint>
#include <span>

namespace tallowick::detail {

/// BMP: bitmaps of 1, 4 or 8 bits a pixel with a palette, 24 bits, and 16 or 32 bits (with bit
/// masks or the default ones); not the run-length encoded or embedded JPEG/PNG kinds.
DecodedPicture DecodeBmp(std::span<const std::uint8_t> bytes, const PictureLimits& limits,
                         DecodeDepth depth = DecodeDepth::Pixels);

/// Whether the bytes start as a TGA file this reader takes: the format has no signature, so its
/// header's fields must all hold values it allows.
bool LooksLikeTga(std::span<const std::uint8_t> bytes);

/// TGA: true colour of 24 or 32 bits and grey of 8 bits, uncompressed or run-length encoded.
DecodedPicture DecodeTga(std::span<const std::uint8_t> bytes, const PictureLimits& limits,
                         DecodeDepth depth = DecodeDepth::Pixels);

} // namespace tallowick::detail
