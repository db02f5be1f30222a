// SPDX-License-Identifier: MIT
// The JPEG decoder of picture_decode.cpp: libjpeg-turbo, with CMYK and YCCK made RGB.
#pragma once

#include "pictures/decode_support.h"
#include "pictures/picture_decode.h"
#include "pictures/picture_limits.h"

#include <cstdint>
#include <span>

namespace tallowick::detail {

/// A JPEG's picture (grey, or RGB from YCbCr, RGB, CMYK or YCCK), read to `depth`. The
/// memory its decoder takes besides the picture is told in the header: the coefficients of a
/// progressive JPEG, the inks of a CMYK one.
DecodedPicture DecodeJpeg(std::span<const std::uint8_t> bytes, const PictureLimits& limits,
                          DecodeDepth depth);

} // namespace tallowick::detail
