// SPDX-License-Identifier: MIT
// The gamelist changes of the other runs into a destination, as the undo of one run asks of
// them: what an earlier run found where this one set an element, and whether a run that stands
// holds what this one set. Read once and indexed by gamelist, game and element, so that each
// question costs the records of one element, not those of every run.
#pragma once

#include "files/file_identity.h"
#include "runs/gamelist_lines.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tallowick {

/// What an element a run set or found goes back to, the runs undone since followed.
struct ElementRestore {
    enum class Kind {
        Keep,   ///< it stays as it is: the run found it so, and no run undone since set it
        Remove, ///< it goes: it was added
        Put,    ///< it goes back to `xml`, whose value is `value`
    };
    Kind kind = Kind::Keep;
    std::string xml;
    std::string value;
};

/// The gamelist records of the runs whose journals are beside one run's (that run's left out)
/// and whose destination is that run's.
class GamelistHistory {
public:
    /// Reads the journals when first asked.
    GamelistHistory(std::string journalPath, FileIdentity dest);

    /// Where `record` (an element the run set or found) is taken back: what it found, or, where
    /// that was set by a run undone since, what that run found, and so on.
    ElementRestore Restored(const GamelistRecord& record);

    /// Whether another run that stands (neither undone nor its attempt dropped) holds what
    /// `record` set or found: for what the run set or added, a later run that set or found the
    /// same value, or added or found the same game; for what it found, any run.
    bool HeldByAnother(const GamelistRecord& record);

    /// Whether a later run that stands set the element over the value `record` set.
    bool SetLater(const GamelistRecord& record);

    /// The <name> of the game that `record` (a game the run found) was given by a run undone
    /// since, which added it; nothing where no such run did.
    std::optional<std::string> AddedByAnUndoneRun(const GamelistRecord& record);

    /// Whether a run undone since made the gamelist.
    bool MadeByAnUndoneRun(const std::string& gamelist);

private:
    struct Run {
        bool later = false; ///< made after the run being undone
        bool undone = false;
        std::vector<GamelistRecord> records;
        std::vector<GamelistNote> notes;

        bool Dropped(const GamelistRecord& record) const;
        bool TakenBack(const GamelistRecord& record) const;
        bool Stands(const GamelistRecord& record) const {
            return !Dropped(record) && !TakenBack(record);
        }
    };
    struct Entry {
        const Run* run;
        const GamelistRecord* record;
    };

    const std::vector<Entry>& RecordsOf(const GamelistRecord& record);
    void Load();

    std::string m_journalPath;
    FileIdentity m_dest;
    bool m_loaded = false;
    std::vector<Run> m_runs;
    /// The records by gamelist, game and element (a game's own and a gamelist's own under an
    /// empty element, and an empty game).
    std::unordered_map<std::string, std::vector<Entry>> m_byElement;
};

/// Whether `notes` say `kind` of the attempt `batch` at `gamelist`.
bool HasGamelistNote(const std::vector<GamelistNote>& notes, const std::string& gamelist,
                     std::uint64_t batch, GamelistNote::Kind kind);

} // namespace tallowick
