// SPDX-License-Identifier: MIT
// One copy run as both front ends make it: its journal started with the header filled in, its
// rows copied, and what came of it. Apart from the copy loop, which knows only the journal it
// is given, so that the header is filled in here and nowhere else.
#pragma once

#include "copy/copy_rows.h"
#include "gamelists/gamelist_edit.h"
#include "layouts/media_type.h"
#include "runs/run_journal.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tallowick {

/// A gamelist.xml to point at the run's copies, for the front ends that show media only when
/// their gamelist names it.
struct GamelistRequest {
    /// The system's folder below the destination, which holds its gamelist.xml; the rows'
    /// folders lie below it.
    std::string folder;
    MediaType media = MediaType::Screenshot;
    /// The ROM file name of each row, in the rows' order: the game a copy belongs to.
    std::span<const std::string_view> romNames;
    /// The media type of each row, in the rows' order, where the rows are of several (a
    /// collection's); empty when every row is of `media`.
    std::span<const MediaType> rowMedia = {};
};

/// What became of a gamelist the run was asked to update.
struct GamelistOutcome {
    std::string path; ///< the gamelist's full path
    /// It now points at every copy made (in a dry run: it would), but for the games kept and
    /// refused.
    bool written = false;
    bool replaced = false; ///< it was there before: it was edited, not made
    /// The run changed it (in a dry run: would); where it did not, it pointed at the copies
    /// already.
    bool changed = false;
    std::string problem; ///< why it was left as it was; empty when written or not needed
    /// Why the run's journal could not note what became of the gamelist (its undo then takes
    /// the changes back where it finds them, and says less); empty when it did.
    std::string journalProblem = {};
    /// The full paths under which versions another program saved while the gamelist was
    /// replaced are kept, where they could not be given its name back (see
    /// Replacement::setAside).
    std::vector<std::string> setAside = {};
    std::size_t gamesAdded = 0;  ///< games the run added to it (in a dry run: would add)
    std::size_t elementsSet = 0; ///< media elements the run set (added or replaced)
    /// Games whose media element the user set and the run kept (see
    /// CopyRunRequest::replaceGamelistMedia).
    std::vector<KeptMedia> kept = {};
    /// Games whose entry could not be written: their names cannot be written in XML.
    std::vector<RefusedEntry> refused = {};
};

/// What a copy run is asked to do.
struct CopyRunRequest {
    std::span<const CopyRow> rows;
    std::string sourceFolder;
    std::string destFolder;
    /// The folders the rows' ROM files are in; the journal names each once.
    std::vector<std::string> romFolders;
    /// How the rows are copied; its journal is left out, as the run gives it its own.
    CopyOptions options;
    /// The gamelists to update once the rows are copied, a system's each; none for most
    /// layouts.
    std::vector<GamelistRequest> gamelists = {};
    /// A gamelist's media element that the user set (one that names no copy of an earlier run)
    /// is replaced too; by default it is kept, and the outcome names its game.
    bool replaceGamelistMedia = false;
};

/// What a copy run did.
struct CopyRunResult {
    CopySummary summary;
    /// The run's journal, made in RunsFolder(): none in a dry run, which changes nothing, nor
    /// when it could not be made, nor when the run recorded no copy (its file is removed).
    std::unique_ptr<RunJournal> journal;
    /// Why the journal could not be made ("cannot write the run's journal in FOLDER: ..."); then
    /// nothing was copied, as a replaced file would be lost. A journal that cannot be written
    /// later stops the copies there: see CopySummary::journalProblem.
    std::optional<std::string> journalProblem;
    /// Why the destination could not be locked for the run; then nothing was copied.
    std::optional<std::string> lockProblem;
    /// The gamelists updated, one for each the request asked for when a copy was made.
    std::vector<GamelistOutcome> gamelists;
};

/// Takes the destination's lock (unless it is a dry run), waiting while another copy run or undo
/// into it holds it (see DestinationLock; CopyControl::onWaiting is told, and a request to stop
/// ends the waiting with nothing copied); starts the run's journal, its header naming this
/// version and the request's folders, then copies the rows with CopyRows under `control`; then,
/// when asked, points the gamelists at the copies made, editing each in place with its changes in
/// the journal (see WriteGamelist). A gamelist that cannot be edited is left as it was, and the
/// outcome says why. The lock is held until the run's
/// journal is complete. Runs on any thread.
CopyRunResult RunCopy(const CopyRunRequest& request, const CopyControl& control = {});

} // namespace tallowick
