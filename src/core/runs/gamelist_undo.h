// SPDX-License-Identifier: MIT
// The undo of a run's changes to gamelists: each taken out of the gamelist as it is now, element
// by element, from the run's journal. Apart from the undo of the copies, which moves files; this
// edits text, and reads the journals of other runs to know what to put back.
#pragma once

#include "runs/journal_lines.h"

#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

namespace tallowick {

/// What an undo did to the gamelists of its run.
struct GamelistUndo {
    std::size_t takenBack = 0; ///< elements put back or taken away, and games taken away
    /// What could not be taken back, one line each, for a person to read.
    std::vector<std::string> leftAsIs;
    /// The attempts whose changes were taken back, to be noted in the run's journal.
    std::vector<GamelistNote> undone;
};

/// Takes the gamelist changes of `run` (whose journal is at `journalPath`) out of the gamelists
/// below the open destination `dest`, newest first. An element the run set goes back to what it
/// held before, or away where the run added it, while it holds the run's value; where what it
/// held before was set by a run that has been undone since, to what that run found, and so on.
/// An element that holds another value is left as it is and said, unless a later run set it
/// (that run's undo will put back what this run found). What another run that stands holds too
/// (a later run set or found the same value, or added or found the same game) is left as it is,
/// unsaid: that run's undo takes it back. So is what the run found there already, unless a run
/// undone since had set it, whose place the run takes. An element that names a copy in
/// `copiesKept` (paths below the destination of the copies the undo leaves as they are) is left
/// and said. A game the run added goes once it holds only what the run gave it; a gamelist a run
/// made goes once it is as empty as it was made, when that run has been undone. Changes the run
/// journaled but never named (it was killed first, or the gamelist changed meanwhile) are taken
/// back where they are found, and nothing is said of them otherwise. Each gamelist is replaced as
/// the run replaced it (see ReplaceIfUnchanged). With `dryRun`, writes nothing and says what it
/// would do.
GamelistUndo UndoGamelists(const RunJournalContents& run, const std::string& journalPath, int dest,
                           const std::unordered_set<std::string>& copiesKept, bool dryRun);

} // namespace tallowick
