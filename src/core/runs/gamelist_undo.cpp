// SPDX-License-Identifier: MIT
// See gamelist_undo.h.
#include "runs/gamelist_undo.h"

#include "files/checked_replace.h"
#include "files/folders_below.h"
#include "gamelists/gamelist_scan.h"
#include "gamelists/gamelist_takeback.h"
#include "gamelists/gamelist_text.h"
#include "rows/name_parts.h"
#include "runs/run_journal.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace tallowick {

namespace {

constexpr int kTries = 3;
constexpr int kUnreadable = -1;

bool HasNote(std::span<const GamelistNote> notes, const std::string& gamelist, std::uint64_t batch,
             GamelistNote::Kind kind) {
    return std::ranges::any_of(notes, [&](const GamelistNote& note) {
        return note.kind == kind && note.batch == batch && note.gamelist == gamelist;
    });
}

bool SameElement(const GamelistRecord& a, const GamelistRecord& b) {
    return a.kind == GamelistRecord::Kind::ElementSet && b.kind == a.kind &&
           a.gamelist == b.gamelist && a.rom == b.rom && a.element == b.element;
}

// The gamelist changes of the other runs into the destination: what an earlier run found where
// it set an element, what a later run set over this one's.
struct OtherRun {
    bool later = false; ///< made after the run being undone
    bool undone = false;
    std::vector<GamelistRecord> records;
    std::vector<GamelistNote> notes;

    bool Dropped(const GamelistRecord& record) const {
        return HasNote(notes, record.gamelist, record.batch, GamelistNote::Kind::Dropped);
    }
    bool TakenBack(const GamelistRecord& record) const {
        return undone || HasNote(notes, record.gamelist, record.batch, GamelistNote::Kind::Undone);
    }
};

class OtherRuns {
public:
    OtherRuns(const std::string& journalPath, FileIdentity dest)
        : m_journalPath(journalPath), m_dest(dest) {}

    /// What to put back where `record` set its element: what it found, or, where that was set
    /// by a run undone since, what that run found, and so on; none: the element goes.
    std::optional<std::pair<std::string, std::string>> Restored(const GamelistRecord& record) {
        std::optional<std::pair<std::string, std::string>> restore;
        if (record.before) {
            restore.emplace(record.beforeXml, *record.before);
        }
        std::set<const GamelistRecord*> followed;
        while (restore) {
            const GamelistRecord* earlier =
                Find([&](const OtherRun& run, const GamelistRecord& other) {
                    return SameElement(other, record) && other.value == restore->second &&
                           !run.Dropped(other) && run.TakenBack(other) &&
                           !followed.contains(&other);
                });
            if (earlier == nullptr) {
                break;
            }
            followed.insert(earlier);
            restore.reset();
            if (earlier->before) {
                restore.emplace(earlier->beforeXml, *earlier->before);
            }
        }
        return restore;
    }

    /// Whether a later run, not undone, set the element over the value `record` set.
    bool SetLater(const GamelistRecord& record) {
        return Find([&](const OtherRun& run, const GamelistRecord& other) {
                   return run.later && SameElement(other, record) && other.before &&
                          *other.before == record.value && !run.Dropped(other) &&
                          !run.TakenBack(other);
               }) != nullptr;
    }

    /// Whether a run undone since made the gamelist.
    bool MadeByAnUndoneRun(const std::string& gamelist) {
        return Find([&](const OtherRun& run, const GamelistRecord& other) {
                   return other.kind == GamelistRecord::Kind::Made && other.gamelist == gamelist &&
                          !run.Dropped(other) && run.TakenBack(other);
               }) != nullptr;
    }

private:
    template <typename Test> const GamelistRecord* Find(const Test& test) {
        Load();
        for (const OtherRun& run : *m_runs) {
            for (const GamelistRecord& record : run.records) {
                if (test(run, record)) {
                    return &record;
                }
            }
        }
        return nullptr;
    }

    void Load() {
        if (m_runs) {
            return;
        }
        m_runs.emplace();
        const std::string_view own = FileNameOf(m_journalPath);
        for (const std::string& path : RunJournalPaths(FolderOfPath(m_journalPath))) {
            if (FileNameOf(path) == own) {
                continue;
            }
            auto run = ReadRunJournal(path);
            if (run && run->header.dest == m_dest && !run->gamelistRecords.empty()) {
                m_runs->push_back({FileNameOf(path) > own, run->undone,
                                   std::move(run->gamelistRecords), std::move(run->gamelistNotes)});
            }
        }
    }

    const std::string& m_journalPath;
    FileIdentity m_dest;
    std::optional<std::vector<OtherRun>> m_runs;
};

// The undo of one gamelist's changes.
class GamelistTakeBack {
public:
    GamelistTakeBack(const RunJournalContents& run, const std::string& gamelist, OtherRuns& others,
                     bool dryRun, GamelistUndo& report)
        : m_run(run), m_gamelist(gamelist), m_others(others), m_dryRun(dryRun), m_report(report) {
        for (const GamelistRecord& record : run.gamelistRecords) {
            if (record.gamelist == gamelist && !Note(record.batch, GamelistNote::Kind::Dropped) &&
                !Note(record.batch, GamelistNote::Kind::Undone)) {
                m_records.push_back(&record);
            }
        }
        std::ranges::reverse(m_records);
    }

    void Undo(int dest) {
        if (m_records.empty()) {
            return;
        }
        const std::string folderPath = FolderOfPath(m_gamelist);
        const FolderBelow folder = folderPath.empty()
                                       ? FolderBelow{FileDescriptor(dup(dest)), 0, {}}
                                       : OpenFolderBelow(dest, folderPath, false);
        if (!folder.folder.IsOpen()) {
            Done(); // its folder is gone, and with it the gamelist
            return;
        }
        const std::string systemFolder = JoinPath(m_run.header.destFolder, folderPath);
        detail::HiddenNameGuard guard(folder.folder.Get());
        for (int tries = 0; tries < kTries; ++tries) {
            auto read = ReadFileAsIs(folder.folder.Get(), m_fileName, kLargestGamelist);
            if (const auto* unread = std::get_if<std::string>(&read)) {
                return Leave("it " + *unread + "; its entries are left as they are");
            }
            const FileAsRead& old = std::get<FileAsRead>(read);
            if (!old.exists) {
                Done(); // gone, with the run's entries
                return;
            }
            const int error = TakeBackFrom(folder.folder.Get(), old, systemFolder, guard);
            if (error == kUnreadable) {
                return;
            }
            if (error == 0) {
                Done();
                return;
            }
            if (error != kFileChanged) {
                return Leave("it cannot be written: " + std::generic_category().message(error));
            }
        }
        Leave("it was changed by another program each of the " + std::to_string(kTries) +
              " times its entries were taken out; they are left as they are");
    }

private:
    bool Note(std::uint64_t batch, GamelistNote::Kind kind) const {
        return HasNote(m_run.gamelistNotes, m_gamelist, batch, kind);
    }

    // Takes the changes out of the gamelist `old`; gives 0, kFileChanged, an errno, or
    // kUnreadable (said already).
    int TakeBackFrom(int folder, const FileAsRead& old, const std::string& systemFolder,
                     detail::HiddenNameGuard& guard) {
        std::vector<TakeBack> edits;
        std::vector<const GamelistRecord*> taken;
        bool made = false;
        for (const GamelistRecord* record : m_records) {
            if (record->kind == GamelistRecord::Kind::Made) {
                made = true;
                m_blank = record->blank;
                continue;
            }
            TakeBack& edit = edits.emplace_back();
            edit.rom = record->rom;
            edit.element = record->element;
            edit.value = record->value;
            if (record->kind == GamelistRecord::Kind::GameAdded) {
                edit.kind = GamelistEdit::Kind::GameAdded;
            } else if (auto restore = m_others.Restored(*record)) {
                edit.restoreXml = std::move(restore->first);
                edit.restoreValue = std::move(restore->second);
            }
            taken.push_back(record);
        }
        const TakeBackResult result = TakeBackEdits(old.text, edits, systemFolder);
        if (!result.problem.empty()) {
            Leave("it cannot be read as a gamelist: " + result.problem +
                  "; its entries are left as they are");
            return kUnreadable;
        }
        std::size_t takenBack = 0;
        std::vector<std::string> left;
        for (std::size_t i = 0; i < taken.size(); ++i) {
            if (result.outcomes[i] == TakenBackAs::TakenBack) {
                ++takenBack;
            } else if (auto why =
                           WhyLeft(*taken[i], edits[i], result.outcomes[i], result.current[i])) {
                left.push_back(std::move(*why));
            }
        }
        int error = 0;
        if (!m_dryRun) {
            if (result.text == kNewGamelist && (made || m_others.MadeByAnUndoneRun(m_gamelist))) {
                error = m_blank ? ReplaceIfUnchanged(folder, m_fileName, *m_blank, old, guard)
                                : RemoveIfUnchanged(folder, m_fileName, old);
            } else if (result.text != old.text) {
                error = ReplaceIfUnchanged(folder, m_fileName, result.text, old, guard);
            }
        }
        if (error == 0) {
            m_report.takenBack += takenBack;
            for (std::string& why : left) {
                Leave(std::move(why));
            }
        }
        return error;
    }

    // Why an edit that was not taken back is left, for the user to hear; nothing where there is
    // nothing to say: what the run never named, what a later run took over.
    std::optional<std::string> WhyLeft(const GamelistRecord& record, const TakeBack& edit,
                                       TakenBackAs outcome,
                                       const std::optional<std::string>& current) {
        if (!Note(record.batch, GamelistNote::Kind::Named)) {
            return std::nullopt;
        }
        const std::string game = "the game " + record.rom;
        switch (outcome) {
        case TakenBackAs::Changed:
            if (m_others.SetLater(record)) {
                return std::nullopt;
            }
            return game + ": its <" + record.element + "> " +
                   (current ? "holds '" + *current + "'" : std::string("is gone")) +
                   " since the run, not what the run set; it is left as it is";
        case TakenBackAs::GameGone:
            return edit.restoreXml ? std::optional(game + " is no longer in it; its <" +
                                                   record.element + "> cannot be put back")
                                   : std::nullopt;
        case TakenBackAs::GameKept:
            return game + ", which the run added, holds more since; it is kept";
        case TakenBackAs::TakenBack:
        case TakenBackAs::AlreadyBack:
            break;
        }
        return std::nullopt;
    }

    void Leave(std::string why) { m_report.leftAsIs.push_back(m_gamelist + ": " + why); }

    // Notes the run's attempts at the gamelist as taken back.
    void Done() {
        std::set<std::uint64_t> batches;
        for (const GamelistRecord* record : m_records) {
            batches.insert(record->batch);
        }
        for (const std::uint64_t batch : batches) {
            m_report.undone.push_back({GamelistNote::Kind::Undone, m_gamelist, batch});
        }
    }

    const RunJournalContents& m_run;
    const std::string& m_gamelist;
    OtherRuns& m_others;
    bool m_dryRun;
    GamelistUndo& m_report;
    std::vector<const GamelistRecord*> m_records; ///< not dropped nor undone, newest first
    std::optional<std::string> m_blank;           ///< what a gamelist the run made held before
    std::string m_fileName = std::string(FileNameOf(m_gamelist));
};

} // namespace

GamelistUndo UndoGamelists(const RunJournalContents& run, const std::string& journalPath, int dest,
                           bool dryRun) {
    GamelistUndo report;
    OtherRuns others(journalPath, run.header.dest);
    std::vector<std::string> gamelists;
    for (const GamelistRecord& record : run.gamelistRecords) {
        if (std::ranges::find(gamelists, record.gamelist) == gamelists.end()) {
            gamelists.push_back(record.gamelist);
        }
    }
    for (const std::string& gamelist : gamelists) {
        GamelistTakeBack(run, gamelist, others, dryRun, report).Undo(dest);
    }
    return report;
}

} // namespace tallowick
