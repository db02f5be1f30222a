// SPDX-License-Identifier: MIT
// The journal's lines of the gamelists a run edits: each change, element by element, written
// before the gamelist is replaced, and what came of each attempt at it. Apart from the lines of
// the copies, as the undo takes these back in the gamelist as it is then, not file by file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace tallowick {

/// One change a run made to a gamelist.
struct GamelistRecord {
    enum class Kind {
        Made,           ///< the gamelist was made by the run (or held only whitespace: `blank`)
        GameAdded,      ///< a game for `rom` with its path and its <name> `value`
        GamePresent,    ///< the game of `rom` was there, and the run has media in it
        ElementSet,     ///< the game of `rom` has its `element` set to `value`
        ElementPresent, ///< the game of `rom` held `value` in its `element` already
    };
    std::string gamelist;    ///< its path below the destination ("mastersystem/gamelist.xml")
    std::uint64_t batch = 0; ///< the run's attempt at the gamelist, from 1
    Kind kind = Kind::ElementSet;
    std::string rom;
    std::string element;
    std::string value;
    /// ElementSet: the element's value before and the element as it was written; none where the
    /// run added it.
    std::optional<std::string> before;
    std::string beforeXml;
    std::optional<std::string> blank; ///< Made: what the file held, where it was there
};

/// What came of one attempt (batch) of the run at a gamelist, or of its undo.
struct GamelistNote {
    enum class Kind {
        Named,   ///< the gamelist with the batch's changes took the old one's place
        Dropped, ///< it did not: the gamelist had changed meanwhile, or could not be written
        Undone,  ///< an undo took the batch's changes back, as far as they could be
    };
    Kind kind = Kind::Named;
    std::string gamelist;
    std::uint64_t batch = 0;
};

/// The lines of `records`.
std::string JournalGamelistLines(std::span<const GamelistRecord> records);
/// The line of `note`.
std::string JournalGamelistNoteLine(const GamelistNote& note);

namespace detail {
class Fields;
}

/// Whether the line whose fields are `fields` is a gamelist's ("gamelist" or one of the notes').
bool IsGamelistLine(const detail::Fields& fields);

/// Reads a gamelist's line, checked as untrusted input: its gamelist a path below the
/// destination to a file named gamelist.xml, its ROM a plain file name, its element a plain XML
/// name, each text within the bounds an edit writes (see kLongestGamelistEntry), an element as
/// it was written one element of that name and value and nothing else (see IsOneElement). Gives
/// the record or the note, or why the line cannot be taken.
std::variant<GamelistRecord, GamelistNote, std::string> ReadGamelistLine(detail::Fields& fields);

} // namespace tallowick
