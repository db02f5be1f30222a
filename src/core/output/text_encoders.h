// SPDX-License-Identifier: MIT
// How names are written out: for a terminal, for a message, or escaped for TSV, CSV or JSON. All
// in one file, so that every output shares one test of UTF-8 and one idea of a control
// character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Every name that tallowick-cli prints, and every name of a list the desktop program saves, goes
// through one of these, chosen by where it goes: a person's terminal, or a file in one of the row
// formats.
namespace tallowick {

/// One character at the start of a text: its code point and its length in bytes.
struct Utf8Character {
    std::uint32_t codePoint = 0;
    std::size_t length = 0; ///< 0 when the text does not start with a valid UTF-8 sequence
};

/// The character that `text` (not empty) starts with, read as Utf8SequenceLength reads it.
Utf8Character FirstCharacter(std::string_view text);

/// The length in bytes of the valid UTF-8 sequence that `text` starts with (no overlong form,
/// no surrogate, nothing above U+10FFFF); 0 when it starts with none or is empty. The one test
/// of UTF-8 that every encoder here and the run journal's names share.
std::size_t Utf8SequenceLength(std::string_view text);

/// A name made safe to show at a terminal and unambiguous to read: tab, line feed, carriage
/// return and backslash as \t, \n, \r and \\; every other byte of a control character (C0, DEL,
/// C1), of a character that turns the direction of text, or of no valid UTF-8 sequence as \xNN.
/// The result holds no byte below 0x20 and no 0x7F, so a file name cannot send a terminal
/// escape sequences.
std::string TerminalText(std::string_view name);

/// TerminalText's text appended to `out`: a line of a table is put together without a string of
/// its own for each name.
void AppendTerminalText(std::string& out, std::string_view name);

/// The columns that TerminalText(name) takes at a terminal (see DisplayWidth).
std::size_t TerminalWidth(std::string_view name);

/// The most bytes of a name that a message shows whole: more than any file name or any path the
/// system takes in one piece.
inline constexpr std::size_t kMessageNameBytes = 1024;

/// A name for a message, as TerminalText shows it; a name longer than kMessageNameBytes is cut
/// in the middle to its first and last 256 bytes (never inside a character), with the number of
/// bytes left out between them, so that a huge name in a plan cannot make a huge message.
std::string MessageText(std::string_view name);

/// Columns that `text` takes at a terminal: one per character, a byte that is not UTF-8
/// counted as one.
std::size_t DisplayWidth(std::string_view text);

/// Terminal text (as TerminalText gives it) cut to `width` columns: when it is wider, its start
/// and its end are kept, never a character in part, with "…" between them, so that the tags at
/// a name's end stay in sight.
std::string ElideMiddle(std::string_view text, std::size_t width);

/// A name with tab, line feed, carriage return and backslash written as \t, \n, \r and \\;
/// every other byte as it is, so the name reads back byte for byte.
std::string EscapeTsv(std::string_view name);

/// EscapeTsv's text appended to `out`: a listing's line is put together without a string of
/// its own for each name.
void AppendEscapedTsv(std::string& out, std::string_view name);

/// Decodes a field EscapeTsv wrote, which `encoded` views within `text`, in place where it
/// stands (decoded, it is never longer); gives the name, or nothing when it holds an escape that
/// EscapeTsv never writes.
std::optional<std::string_view> UnescapeTsvInPlace(std::string& text, std::string_view encoded);

/// A CSV field after RFC 4180: quoted, with quotes doubled, when it holds a comma, a quote or
/// a line break; else as it is.
std::string CsvField(std::string_view field);

/// A name as a JSON string literal, quotes included; bytes that are not valid UTF-8 become
/// U+FFFD, and control characters (and those that turn the direction of text) are written as
/// \uXXXX.
std::string JsonString(std::string_view name);

} // namespace tallowick
