// SPDX-License-Identifier: MIT
// The pieces of text an edit of a gamelist writes and how it writes them: values escaped as XML
// (and refused where XML cannot carry them), the style of the file's own indentation, and the
// splices that change a text in place. Shared by the edit and its undo.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tallowick {

/// The gamelist a run starts where a system has none, as the front ends write an empty one.
inline constexpr std::string_view kNewGamelist =
    "<?xml version=\"1.0\"?>\n<gameList>\n</gameList>\n";

/// Why `value` cannot be the text of an element: it is not UTF-8, or holds a control character
/// (C0 but tab, line feed and carriage return; DEL; C1) or U+FFFE, U+FFFF; nothing when it can
/// be.
std::optional<std::string> WhyNotXmlText(std::string_view value);

/// `value` (which WhyNotXmlText takes) as the text of an element: & < > as entity references
/// (quotes as they are, which element text allows, as gamelists were always written); tab, line
/// feed and carriage return as character references, which a reader gives back as they are.
std::string XmlText(std::string_view value);

/// "<element>" XmlText(value) "</element>".
std::string XmlElement(std::string_view element, std::string_view value);

/// The whitespace that ends where `at` starts, back to the markup or text before it.
std::string_view WhitespaceBefore(std::string_view text, std::size_t at);

/// The line ending of the file: "\r\n" where its first line ends so, else "\n".
std::string_view LineEndingOf(std::string_view text);

/// The spaces and tabs that start the line `at` is on, up to `at`.
std::string_view IndentationAt(std::string_view text, std::size_t at);

/// A change at one place of a text: `removed` bytes from `at` give way to `inserted`.
struct Splice {
    std::uint32_t at = 0;
    std::uint32_t removed = 0;
    std::string inserted;
};

/// `text` with the splices made; splices at one place are made in the order given. Nothing
/// where two overlap (one starts within what another removes), or one reaches past the end.
std::optional<std::string> Spliced(std::string_view text, std::vector<Splice> splices);

} // namespace tallowick
