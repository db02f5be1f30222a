// SPDX-License-Identifier: MIT
// Which files are pictures and which are videos, told by their extensions: the picture formats
// the decoders here read, and the videos a front end may show. The layouts, the front ends'
// records and the desktop program's folder drops all ask here.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tallowick {

/// Every picture format a copy can be converted from, as extensions without the dot.
inline constexpr std::array<std::string_view, 7> kPictureExtensions = {"png", "jpg", "jpeg", "webp",
                                                                       "gif", "bmp", "tga"};

/// Every video format a front end may play, as extensions without the dot.
inline constexpr std::array<std::string_view, 11> kVideoExtensions = {
    "mp4", "mkv", "avi", "wmv", "mov", "webm", "flv", "mpg", "mpeg", "m4v", "ogv"};

/// The file name's text after its last '.', ASCII capitals in lower case; empty without a dot.
std::string LowerExtensionOf(std::string_view fileName);

/// Whether the file name's extension (case aside) is that of a picture a copy can be converted
/// from: PNG, JPEG, WebP, GIF, BMP or TGA.
bool IsPictureName(std::string_view fileName);

/// Whether the file name's extension (case aside) is that of a video a front end may show.
bool IsVideoName(std::string_view fileName);

} // namespace tallowick
