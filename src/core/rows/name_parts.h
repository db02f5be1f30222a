// SPDX-License-Identifier: MIT
// The pieces of a path that the whole program takes apart alike: file name, base name,
// extension, tags. Plain byte searches at the bottom of the core, so that matching, listing,
// copies and journals agree on them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tallowick {

// The parts of a name that matching works on. Names are byte strings: every search here is
// a plain byte search, and the results are views into the argument.

/// The text after the last '/', or the whole path when it holds none.
std::string_view FileNameOf(std::string_view path);

/// The text of a file name before its last '.', or the whole name when it holds none.
std::string_view BaseNameOf(std::string_view fileName);

/// The text of a file name from its last '.' to its end, dot included; empty without a dot.
/// BaseNameOf(name) followed by ExtensionOf(name) always gives name back.
std::string_view ExtensionOf(std::string_view fileName);

/// The text before the earlier of the first '(' and the first '['; the whole text without either.
std::string_view BracketCut(std::string_view text);

/// The text cut at its first bracket and trimmed, for comparing names without their tags
/// ("Game (USA) [!]" reads as "Game"). A name that the cut would empty is kept whole.
std::string_view WithoutTags(std::string_view text);

/// True for tab, line feed, vertical tab, form feed, carriage return and space. Bytes of 0x80
/// and above never count as white space.
constexpr bool IsNameSpace(unsigned char byte) {
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

/// The text without white space at either end.
std::string_view Trim(std::string_view text);

/// The byte in lower case when it is an ASCII capital; every other byte, UTF-8 included, as is.
constexpr char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// The text with its ASCII capitals in lower case.
std::string AsciiLowerOf(std::string_view text);

/// True when the texts are the same but for the case of ASCII letters.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);

/// The folder, exactly one '/', then the name. The root folder "/" gives "/name".
std::string JoinPath(std::string_view folder, std::string_view name);

/// The folder part of a path, without its last separator; "." for a bare name.
std::string FolderOfPath(std::string_view path);

/// The path without the '/'s it ends with; the root folder "/" stays "/".
std::string_view WithoutTrailingSlashes(std::string_view path);

/// A folder's own name: its path's last part, '/'s at its end aside ("/roms/snes/" gives "snes").
std::string_view FolderNameOf(std::string_view path);

/// The first eight bytes of `text` as one number that orders as they do, so that one comparison
/// of numbers decides most comparisons of names. Shorter text is padded with zeros: it orders
/// before the longer text it begins, and a full comparison tells it from text that goes on with
/// zeros.
std::uint64_t OrderedPrefix(std::string_view text);

} // namespace tallowick
