// SPDX-License-Identifier: MIT
// The byte searches; see name_parts.h.
#include "rows/name_parts.h"

#include <algorithm>
#include <cstring>

namespace tallowick {

namespace {

// Where `byte` last occurs in `text`, or npos. memrchr scans many bytes at a time, where rfind
// goes byte by byte; every listed path is asked.
std::size_t LastOf(std::string_view text, char byte) {
    // An empty text gives npos here, so memrchr is never handed the data pointer of an empty view.
    if (text.empty()) {
        return std::string_view::npos;
    }
    const void* at = memrchr(text.data(), byte, text.size());
    return at == nullptr ? std::string_view::npos
                         : static_cast<std::size_t>(static_cast<const char*>(at) - text.data());
}

} // namespace

std::string_view FileNameOf(std::string_view path) {
    const std::size_t slash = LastOf(path, '/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view BaseNameOf(std::string_view fileName) {
    // Without a dot LastOf gives npos, and substr(0, npos) keeps the whole name; "a.b.zip" gives
    // "a.b", and ".cfg" gives an empty base.
    return fileName.substr(0, LastOf(fileName, '.'));
}

std::string_view ExtensionOf(std::string_view fileName) {
    const std::size_t dot = LastOf(fileName, '.');
    // Only the last dot counts: "game.tar.gz" gives ".gz".
    return dot == std::string_view::npos ? std::string_view{} : fileName.substr(dot);
}

std::string_view BracketCut(std::string_view text) {
    // Not find_first_of, which looks each byte up in the set of two by a call of its own.
    const auto bracket = std::ranges::find_if(text, [](char c) { return c == '(' || c == '['; });
    // When neither bracket occurs, the distance is the text's size and the whole text is kept.
    return text.substr(0, static_cast<std::size_t>(bracket - text.begin()));
}

std::string_view WithoutTags(std::string_view text) {
    const std::string_view cut = Trim(BracketCut(text));
    // "(USA) [!]" cuts and trims to nothing, so it is compared whole.
    return cut.empty() ? text : cut;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsNameSpace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsNameSpace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
    // At least one byte is kept, so "///" stops at "/". The check below then keeps the root from
    // gaining a second '/': "roms//" and "a.zip" give "roms/a.zip", "/" and "a.zip" give "/a.zip".
    while (folder.size() > 1 && folder.back() == '/') {
        folder.remove_suffix(1);
    }
    std::string path(folder);
    if (path != "/") {
        path += '/';
    }
    path += name;
    return path;
}

std::uint64_t OrderedPrefix(std::string_view text) {
    std::uint64_t prefix = 0;
    // Each pass shifts the earlier bytes up, so the first byte ends in the top eight bits and
    // numbers order as bytes do: "ab" gives 0x6162000000000000.
    for (std::size_t i = 0; i < 8; ++i) {
        prefix = (prefix << 8U) | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0U);
    }
    return prefix;
}

std::string AsciiLowerOf(std::string_view text) {
    std::string lower(text);
    std::ranges::transform(lower, lower.begin(), AsciiLower);
    return lower;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

std::string FolderOfPath(std::string_view path) {
    const std::string_view name = FileNameOf(path);
    // The folder keeps its last '/' here: "a/b.zip" gives "a/", then "a". "/b.zip" keeps "/", and
    // "b.zip" leaves nothing, which becomes ".".
    std::string_view folder = path.substr(0, path.size() - name.size());
    if (folder.size() > 1 && folder.back() == '/') {
        folder.remove_suffix(1);
    }
    return folder.empty() ? std::string(".") : std::string(folder);
}

std::string_view WithoutTrailingSlashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    return path;
}

std::string_view FolderNameOf(std::string_view path) {
    return FileNameOf(WithoutTrailingSlashes(path));
}

} // namespace tallowick
