// SPDX-License-Identifier: MIT
// Decoding of picture files into pixels, whatever their format, within limits of size: the one
// call the copies make before converting a picture for a front end that reads only some formats.
#pragma once

#include "pictures/picture.h"
#include "pictures/picture_limits.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tallowick {

/// What a picture file's header says it decodes to, and what decoding it takes.
struct PictureHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    /// Of the decoded picture, at most: a BMP's alpha that no pixel uses is dropped from its
    /// pixels, and the first bytes of a PNG do not tell whether it has any.
    std::uint8_t channels = 0;
    /// What the decoder holds at once besides the file and the decoded pixels (the coefficients
    /// of a progressive JPEG, a CMYK picture before it becomes RGB, an animation's canvas).
    std::uint64_t decoderBytes = 0;

    std::uint64_t PixelBytes() const { return std::uint64_t{width} * height * channels; }
};

/// A decoded picture, or why there is none.
struct DecodedPicture {
    std::optional<Picture> picture;
    std::string error;    ///< "cannot be read as a picture: <why>"; empty when there is a picture
    PictureHeader header; ///< what the header said; all zero when it was refused
};

/// Decodes a picture file's bytes, its format told by its content (not its name): JPEG, PNG,
/// WebP (the first frame of an animation), GIF (the first frame), BMP (uncompressed, 1 to 32 bits
/// a pixel) and TGA (true colour and grey, uncompressed or run-length encoded). The picture has 1
/// to 4 channels, as the file holds grey or colour, with alpha or without; a CMYK or YCCK JPEG
/// becomes RGB. A picture larger than
/// `limits` is refused from its header, before its pixels are allocated; so is a file cut short
/// or damaged, rather than given with a part of it made up.
DecodedPicture DecodePicture(std::span<const std::uint8_t> bytes, const PictureLimits& limits = {});

/// The format the bytes hold, told from their first bytes as DecodePicture tells it: "JPEG",
/// "PNG", "WebP", "GIF", "BMP" or "TGA"; empty for none of them.
std::string_view PictureFormatName(std::span<const std::uint8_t> firstBytes);

/// The format a picture file's extension names (lower case, without its dot), as
/// PictureFormatName gives it; empty for none.
std::string_view PictureFormatNamed(std::string_view extension);

/// Reads the picture as far as it takes to know that it decodes, without decoding its pixels:
/// its header, its colour model, its size within `limits`, and the chunks, markers or frames
/// before its pixels. Gives the header (`picture` empty) or the refusal DecodePicture would give.
DecodedPicture ReadPictureHeader(std::span<const std::uint8_t> bytes,
                                 const PictureLimits& limits = {});

/// What the picture's header says, from the first bytes of the file only (its first 64 KiB hold
/// the header of any picture but a JPEG with huge metadata): the memory a decode of it takes is
/// known before the file is read whole. Nothing where the bytes do not tell.
std::optional<PictureHeader> PeekPictureHeader(std::span<const std::uint8_t> firstBytes,
                                               const PictureLimits& limits = {});

} // namespace tallowick
