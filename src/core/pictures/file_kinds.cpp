// SPDX-License-Identifier: MIT
// Pictures and videos told by their extensions; see file_kinds.h.
#include "pictures/file_kinds.h"

#include <algorithm>

namespace tallowick {

std::string LowerExtensionOf(std::string_view fileName) {
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos) {
        return {};
    }
    std::string extension(fileName.substr(dot + 1));
    std::ranges::transform(extension, extension.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return extension;
}

bool IsPictureName(std::string_view fileName) {
    return std::ranges::find(kPictureExtensions, LowerExtensionOf(fileName)) !=
           kPictureExtensions.end();
}

bool IsVideoName(std::string_view fileName) {
    return std::ranges::find(kVideoExtensions, LowerExtensionOf(fileName)) !=
           kVideoExtensions.end();
}

} // namespace tallowick
