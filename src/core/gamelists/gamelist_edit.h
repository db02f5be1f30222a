// SPDX-License-Identifier: MIT
// A gamelist edited in place: the games' media elements set to the run's copies by splices into
// the file's own text, every other byte of it kept, new games and elements written in the
// indentation of their siblings. What an edit changes is told element by element, as the run's
// journal records it for the undo.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tallowick {

/// A media element a gamelist is to hold: the game, known by its ROM's file name, the element
/// ("image") and its value, the copy's path from the system's folder ("./images/Game-image.png").
struct MediaEntry {
    std::string romFile;
    std::string_view element;
    std::string value;
};

/// What an edit may change, and how it finds games.
struct GamelistEditOptions {
    /// The system's folder, absolute: a game whose <path> is absolute is named by it.
    std::string systemFolder;
    /// A media element that holds a value the user set (not a copy of an earlier run) is
    /// replaced too, rather than kept.
    bool replaceUsersMedia = false;
    /// Whether an element's value names a copy an earlier run made; none: none does.
    std::function<bool(std::string_view value)> isEarlierCopy;
};

/// One change an edit made, as the undo takes it back, or what it found there already, which
/// the undo of an earlier run leaves while the run that found it stands.
struct GamelistEdit {
    enum class Kind {
        GameAdded,      ///< a <game> with its <path> and <name> (`value`); its media are edits too
        GamePresent,    ///< the game was there, and the edit set or found media of it
        ElementSet,     ///< the game's `element` now holds `value`
        ElementPresent, ///< the game's `element` held `value` already
    };
    Kind kind = Kind::ElementSet;
    std::string rom;
    std::string element; ///< empty for GameAdded
    std::string value;
    /// The element's value before, and the element as it was written; none where the element
    /// was added.
    std::optional<std::string> before;
    std::string beforeXml;
};

/// A game whose media element was left as the user set it.
struct KeptMedia {
    std::string rom;
    std::string element;
    std::string value; ///< the user's (as written, where it reads as nothing)
};

/// A game whose entry, or one of whose elements, was not written, and why.
struct RefusedEntry {
    std::string rom;
    std::string element; ///< the element left as it is; empty where the whole entry was refused
    std::string why;
};

/// What an edit gives: the new text and what it changed, kept and refused; or why the gamelist
/// cannot be edited (then nothing else is set).
struct EditedGamelist {
    std::string text;
    std::vector<GamelistEdit> edits;
    std::vector<KeptMedia> kept;
    std::vector<RefusedEntry> refused;
    std::string problem;
};

/// `existing` (blank where there is no gamelist yet: kNewGamelist is edited) with each entry's
/// media element set: a game is found by its <path> (see GamesByPath); one not there is added
/// after the last entry of the <gameList>, with its <path> and <name> (the ROM's base name); an
/// element not there is added after the game's last element; one that holds another value is
/// replaced where it holds nothing but whitespace, holds an earlier copy or the options ask, else
/// kept. An element is replaced only where the journal can record it as it is written (see
/// kLongestGamelistEntry and IsOneElement), else it is refused and kept. Of several entries of
/// one game and element, the last counts. An entry whose names XML cannot carry, or longer than
/// kLongestGamelistEntry, is refused, the others written. The text is scanned again once edited:
/// an edit never gives text that is not a gamelist.
EditedGamelist EditGamelist(std::string_view existing, std::span<const MediaEntry> entries,
                            const GamelistEditOptions& options);

} // namespace tallowick
