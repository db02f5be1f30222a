// SPDX-License-Identifier: MIT
// See gamelist_history.h.
#include "runs/gamelist_history.h"

#include "rows/name_parts.h"
#include "runs/run_journal.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace tallowick {

namespace {

using Kind = GamelistRecord::Kind;

// True for the two kinds that concern one element of a game, whether the run set it or found it
// already there.
bool IsElement(Kind kind) {
    return kind == Kind::ElementSet || kind == Kind::ElementPresent;
}

// True for the two kinds that concern a game as a whole, added by the run or found there.
bool IsGame(Kind kind) {
    return kind == Kind::GameAdded || kind == Kind::GamePresent;
}

// True where the run found what it needed already in place, rather than writing it.
bool IsPresent(Kind kind) {
    return kind == Kind::ElementPresent || kind == Kind::GamePresent;
}

// No part holds a NUL byte (the journal's reader refuses one): the key is the three told apart.
std::string KeyOf(const GamelistRecord& record) {
    // A game record has an empty element, and a Made record an empty ROM and element, so the whole
    // gamelist's records fall under its path followed by two NULs, which is the key
    // MadeByAnUndoneRun builds.
    std::string key = record.gamelist;
    key += '\0';
    key += record.rom;
    key += '\0';
    key += record.element;
    return key;
}

} // namespace

// A linear scan of the notes. An empty list, or a note that differs in any of kind, batch or
// gamelist, gives false.
bool HasGamelistNote(const std::vector<GamelistNote>& notes, const std::string& gamelist,
                     std::uint64_t batch, GamelistNote::Kind kind) {
    return std::ranges::any_of(notes, [&](const GamelistNote& note) {
        return note.kind == kind && note.batch == batch && note.gamelist == gamelist;
    });
}

bool GamelistHistory::Run::Dropped(const GamelistRecord& record) const {
    // A record is dropped when its own run's notes mark its batch at that gamelist as Dropped.
    return HasGamelistNote(notes, record.gamelist, record.batch, GamelistNote::Kind::Dropped);
}

bool GamelistHistory::Run::TakenBack(const GamelistRecord& record) const {
    // A run undone as a whole takes back every record. Otherwise only the batches its notes mark
    // as Undone are taken back.
    return undone ||
           HasGamelistNote(notes, record.gamelist, record.batch, GamelistNote::Kind::Undone);
}

GamelistHistory::GamelistHistory(std::string journalPath, FileIdentity dest)
    : m_journalPath(std::move(journalPath)), m_dest(dest) {}

// Starts from the value this run's record leaves: for ElementSet that is what it found before, and
// for ElementPresent the value itself, with Keep as the answer. It then looks for another run's
// element record ending in that value which was taken back and not dropped. Where that run set it,
// the answer moves on to what that run found. Example: this run found "a"; an undone run had set
// "a" over "b"; the answer becomes Put "b", and the search goes on from "b".
ElementRestore GamelistHistory::Restored(const GamelistRecord& record) {
    ElementRestore restore;
    std::string value = record.value;
    if (record.kind == Kind::ElementSet) {
        // The run added the element, so it goes, and nothing further back is followed.
        if (!record.before) {
            return {ElementRestore::Kind::Remove, {}, {}};
        }
        restore = {ElementRestore::Kind::Put, record.beforeXml, *record.before};
        value = *record.before;
    }
    // Stops a loop when undone runs set values back and forth, e.g. one "a" over "b" and another
    // "b" over "a".
    std::unordered_set<const GamelistRecord*> followed;
    const std::vector<Entry>& entries = RecordsOf(record);
    for (;;) {
        // Takes the first match in entry order, which is the order of the journal listing and then
        // of the records within each journal.
        const auto earlier = std::ranges::find_if(entries, [&](const Entry& entry) {
            const GamelistRecord& other = *entry.record;
            return IsElement(other.kind) && other.value == value && !entry.run->Dropped(other) &&
                   entry.run->TakenBack(other) && !followed.contains(&other);
        });
        if (earlier == entries.end()) {
            return restore;
        }
        const GamelistRecord& other = *earlier->record;
        followed.insert(&other);
        // A run that found the value there tells nothing of what came before it.
        if (other.kind == Kind::ElementPresent) {
            continue;
        }
        // An undone run added the element, so nothing came before it and it goes.
        if (!other.before) {
            return {ElementRestore::Kind::Remove, {}, {}};
        }
        restore = {ElementRestore::Kind::Put, other.beforeXml, *other.before};
        value = *other.before;
    }
}

// For a record the run found, any run that stands counts; for what it set or added, only later
// ones. Game records match any game record of the same gamelist and ROM, and element records only
// element records holding the same value.
bool GamelistHistory::HeldByAnother(const GamelistRecord& record) {
    const bool found = IsPresent(record.kind);
    return std::ranges::any_of(RecordsOf(record), [&](const Entry& entry) {
        const GamelistRecord& other = *entry.record;
        if ((!found && !entry.run->later) || !entry.run->Stands(other)) {
            return false;
        }
        return IsGame(record.kind) ? IsGame(other.kind)
                                   : IsElement(other.kind) && other.value == record.value;
    });
}

// A later run that stands and whose ElementSet found this record's value has written over what
// this run set.
bool GamelistHistory::SetLater(const GamelistRecord& record) {
    return std::ranges::any_of(RecordsOf(record), [&](const Entry& entry) {
        const GamelistRecord& other = *entry.record;
        return entry.run->later && other.kind == Kind::ElementSet && other.before &&
               *other.before == record.value && entry.run->Stands(other);
    });
}

// Returns the <name> of the first GameAdded entry for the same gamelist and ROM whose run was
// taken back and not dropped.
std::optional<std::string> GamelistHistory::AddedByAnUndoneRun(const GamelistRecord& record) {
    for (const Entry& entry : RecordsOf(record)) {
        const GamelistRecord& other = *entry.record;
        if (other.kind == Kind::GameAdded && !entry.run->Dropped(other) &&
            entry.run->TakenBack(other)) {
            return other.value;
        }
    }
    return std::nullopt;
}

// A probe record with an empty ROM and element, so that RecordsOf finds the key the Made records
// are filed under.
bool GamelistHistory::MadeByAnUndoneRun(const std::string& gamelist) {
    GamelistRecord made;
    made.gamelist = gamelist;
    made.kind = Kind::Made;
    return std::ranges::any_of(RecordsOf(made), [](const Entry& entry) {
        return entry.record->kind == Kind::Made && !entry.run->Dropped(*entry.record) &&
               entry.run->TakenBack(*entry.record);
    });
}

// Loads on first use. The static empty vector gives a reference that stays valid when the key is
// unknown.
const std::vector<GamelistHistory::Entry>&
GamelistHistory::RecordsOf(const GamelistRecord& record) {
    static const std::vector<Entry> kNone;
    Load();
    const auto found = m_byElement.find(KeyOf(record));
    return found == m_byElement.end() ? kNone : found->second;
}

void GamelistHistory::Load() {
    if (m_loaded) {
        return;
    }
    m_loaded = true;
    // The run being undone is skipped by its file name. A journal counts as later when its name
    // sorts after that one's.
    const std::string_view own = FileNameOf(m_journalPath);
    for (const std::string& path : RunJournalPaths(FolderOfPath(m_journalPath))) {
        if (FileNameOf(path) == own) {
            continue;
        }
        auto run = ReadRunJournal(path);
        // Skipped are journals that cannot be read, runs into another destination and runs without
        // gamelist records.
        if (run && run->header.dest == m_dest && !run->gamelistRecords.empty()) {
            m_runs.push_back({FileNameOf(path) > own, run->undone, std::move(run->gamelistRecords),
                              std::move(run->gamelistNotes)});
        }
    }
    // Indexed once every run is in place: the entries point into them.
    for (const Run& run : m_runs) {
        for (const GamelistRecord& record : run.records) {
            // The entries point into m_runs and its records. They stay valid because m_runs is not
            // changed after this loop and m_loaded keeps Load from running twice.
            m_byElement[KeyOf(record)].push_back({&run, &record});
        }
    }
}

} // namespace tallowick
