// SPDX-License-Identifier: MIT
// The edits of a run taken out of a gamelist as it is now, whatever happened to it since: an
// element the run set goes back to what it held (or away, where the run added it) while it still
// holds the run's value; a game the run added goes once it holds nothing more than the run gave
// it. Apart from the edit, as the undo gives it what to put back and reads what came of each.
#pragma once

#include "gamelists/gamelist_edit.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tallowick {

/// One edit to take back.
struct TakeBack {
    GamelistEdit::Kind kind = GamelistEdit::Kind::ElementSet;
    std::string rom;
    std::string element; ///< empty for a game
    std::string value;   ///< what the run set (for a game: its <name>)
    /// The element to put back, as it was written, and its value; none: the element goes.
    std::optional<std::string> restoreXml;
    std::optional<std::string> restoreValue;
    /// Left as it is, whatever it holds (a run that stands holds it too), as if taken back: an
    /// older edit of it is AlreadyBack.
    bool keep = false;
};

/// What became of one edit.
enum class TakenBackAs {
    TakenBack,   ///< put back, or taken away
    AlreadyBack, ///< what it is to be already (an undo went that far), or an older edit of the same
                 ///< element
    Changed,     ///< the element holds another value now (TakeBackResult::current says which)
    GameGone,    ///< the game is no longer in the gamelist
    GameKept,    ///< a game the run added holds more now than the run gave it
};

struct TakeBackResult {
    std::string text;
    std::vector<TakenBackAs> outcomes; ///< one per edit, in order
    /// Per edit, the value the element holds now where it Changed (none where it is gone).
    std::vector<std::optional<std::string>> current;
    std::string problem; ///< why the gamelist cannot be read; then nothing else is set
};

/// Takes `edits` out of the gamelist `text`, in the order given (the newest first, as a run's
/// games are added before their elements): the first edit of an element or a game counts, older
/// ones of the same are AlreadyBack. Games are found as GamesByPath finds them, in
/// `systemFolder`. An element whose value cannot be read whole (see GameChild::whole) has
/// Changed.
TakeBackResult TakeBackEdits(std::string_view text, std::span<const TakeBack> edits,
                             std::string_view systemFolder);

} // namespace tallowick
