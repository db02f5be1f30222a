// SPDX-License-Identifier: MIT
// See gamelist_undo.h: what to take back is planned once from the journals, then taken out of
// the gamelist as it is, read again where another program saved it meanwhile.
#include "runs/gamelist_undo.h"

#include "files/checked_replace.h"
#include "files/folders_below.h"
#include "gamelists/gamelist_scan.h"
#include "gamelists/gamelist_takeback.h"
#include "gamelists/gamelist_text.h"
#include "rows/name_parts.h"
#include "runs/gamelist_history.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <system_error>
#include <unistd.h>
#include <unordered_map>
#include <utility>

namespace tallowick {

namespace {

constexpr int kTries = 3;
constexpr int kUnreadable = -1;

using Kind = GamelistRecord::Kind;

// What the undo takes out of one gamelist, planned before it is read: the edits, each with the
// record it came from, and what is left as it is, said once the gamelist is written.
struct TakeBackPlan {
    std::vector<TakeBack> edits;
    std::vector<const GamelistRecord*> records;
    std::vector<std::string> left;
    bool made = false;                ///< the run made the gamelist
    std::optional<std::string> blank; ///< what a gamelist the run made held before
};

// The undo of one gamelist's changes.
class GamelistTakeBack {
public:
    GamelistTakeBack(const RunJournalContents& run, const std::string& gamelist,
                     std::vector<const GamelistRecord*> records, GamelistHistory& history,
                     bool dryRun, GamelistUndo& report)
        : m_run(run), m_gamelist(gamelist), m_history(history), m_dryRun(dryRun), m_report(report) {
        for (const GamelistRecord* record : records) {
            if (!Note(record->batch, GamelistNote::Kind::Dropped) &&
                !Note(record->batch, GamelistNote::Kind::Undone)) {
                m_records.push_back(record);
            }
        }
        std::ranges::reverse(m_records);
    }

    void Undo(int dest, const std::unordered_set<std::string>& copiesKept) {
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
        const TakeBackPlan plan = Plan(copiesKept, systemFolder, folderPath);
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
            const int error = TakeBackFrom(folder.folder.Get(), old, plan, systemFolder, guard);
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
        return HasGamelistNote(m_run.gamelistNotes, m_gamelist, batch, kind);
    }

    TakeBackPlan Plan(const std::unordered_set<std::string>& copiesKept,
                      const std::string& systemFolder, const std::string& folderPath) {
        TakeBackPlan plan;
        for (const GamelistRecord* record : m_records) {
            if (record->kind == Kind::Made) {
                plan.made = true;
                plan.blank = record->blank;
                continue;
            }
            TakeBack edit = PlannedEdit(*record);
            if (!edit.keep && record->kind != Kind::GameAdded &&
                record->kind != Kind::GamePresent) {
                const auto target =
                    MediaPathBelowDestination(record->value, systemFolder, folderPath);
                if (target && copiesKept.contains(*target)) {
                    edit.keep = true;
                    plan.left.push_back("the game " + record->rom + ": its <" + record->element +
                                        "> names " + *target + ", a copy the undo keeps");
                }
            }
            plan.edits.push_back(std::move(edit));
            plan.records.push_back(record);
        }
        return plan;
    }

    // What taking `record` back is: what it found goes back, or it is left to a run that stands
    // and holds it too.
    TakeBack PlannedEdit(const GamelistRecord& record) {
        TakeBack edit{.kind = GamelistEdit::Kind::ElementSet,
                      .rom = record.rom,
                      .element = record.element,
                      .value = record.value,
                      .restoreXml = std::nullopt,
                      .restoreValue = std::nullopt,
                      .keep = m_history.HeldByAnother(record)};
        if (record.kind == Kind::GameAdded || record.kind == Kind::GamePresent) {
            edit.kind = GamelistEdit::Kind::GameAdded;
            if (record.kind == Kind::GamePresent) {
                // Found, it goes only where the run that added it was undone since.
                const auto name = m_history.AddedByAnUndoneRun(record);
                edit.keep = edit.keep || !name;
                edit.value = name.value_or(std::string());
            }
            return edit;
        }
        const ElementRestore restore = m_history.Restored(record);
        edit.keep = edit.keep || restore.kind == ElementRestore::Kind::Keep;
        if (restore.kind == ElementRestore::Kind::Put) {
            edit.restoreXml = restore.xml;
            edit.restoreValue = restore.value;
        }
        return edit;
    }

    // Takes the planned changes out of the gamelist `old`; gives 0, kFileChanged, an errno, or
    // kUnreadable (said already).
    int TakeBackFrom(int folder, const FileAsRead& old, const TakeBackPlan& plan,
                     const std::string& systemFolder, detail::HiddenNameGuard& guard) {
        const TakeBackResult result = TakeBackEdits(old.text, plan.edits, systemFolder);
        if (!result.problem.empty()) {
            Leave("its entries are left as they are: " + result.problem);
            return kUnreadable;
        }
        const int error = m_dryRun ? 0 : Write(folder, old, result.text, plan, guard);
        if (error != 0) {
            return error;
        }
        for (std::size_t i = 0; i < plan.records.size(); ++i) {
            if (result.outcomes[i] == TakenBackAs::TakenBack) {
                ++m_report.takenBack;
            } else if (auto why = WhyLeft(*plan.records[i], plan.edits[i], result.outcomes[i],
                                          result.current[i])) {
                Leave(std::move(*why));
            }
        }
        for (const std::string& why : plan.left) {
            Leave(why);
        }
        return 0;
    }

    // Puts `text` in the place of the gamelist `old`; a gamelist a run made goes where it is as
    // empty as made, once that run is undone. Gives 0, kFileChanged or an errno.
    int Write(int folder, const FileAsRead& old, const std::string& text, const TakeBackPlan& plan,
              detail::HiddenNameGuard& guard) {
        if (text == kNewGamelist && (plan.made || m_history.MadeByAnUndoneRun(m_gamelist))) {
            return plan.blank ? Replaced(folder, *plan.blank, old, guard)
                              : RemoveIfUnchanged(folder, m_fileName, old);
        }
        return text == old.text ? 0 : Replaced(folder, text, old, guard);
    }

    int Replaced(int folder, const std::string& text, const FileAsRead& old,
                 detail::HiddenNameGuard& guard) {
        const Replacement replaced = ReplaceIfUnchanged(folder, m_fileName, text, old, guard);
        if (!replaced.setAside.empty()) {
            Leave("another program saved it twice while its entries were taken out; the version "
                  "it saved before its last is kept as " +
                  JoinPath(FolderOfPath(m_gamelist), replaced.setAside));
        }
        return replaced.error;
    }

    // Why an edit that was not taken back is left, for the user to hear; nothing where there is
    // nothing to say: what the run never named, what a later run took over.
    std::optional<std::string> WhyLeft(const GamelistRecord& record, const TakeBack& edit,
                                       TakenBackAs outcome,
                                       const std::optional<std::string>& current) {
        if (!Note(record.batch, GamelistNote::Kind::Named) || edit.keep) {
            return std::nullopt;
        }
        const std::string game = "the game " + record.rom;
        switch (outcome) {
        case TakenBackAs::Changed:
            if (m_history.SetLater(record)) {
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
    GamelistHistory& m_history;
    bool m_dryRun;
    GamelistUndo& m_report;
    std::vector<const GamelistRecord*> m_records; ///< not dropped nor undone, newest first
    std::string m_fileName = std::string(FileNameOf(m_gamelist));
};

} // namespace

GamelistUndo UndoGamelists(const RunJournalContents& run, const std::string& journalPath, int dest,
                           const std::unordered_set<std::string>& copiesKept, bool dryRun) {
    GamelistUndo report;
    GamelistHistory history(journalPath, run.header.dest);
    // Each gamelist's records, the gamelists in the order the run first wrote them.
    std::vector<std::string> gamelists;
    std::unordered_map<std::string, std::vector<const GamelistRecord*>> records;
    for (const GamelistRecord& record : run.gamelistRecords) {
        auto& ofGamelist = records[record.gamelist];
        if (ofGamelist.empty()) {
            gamelists.push_back(record.gamelist);
        }
        ofGamelist.push_back(&record);
    }
    for (const std::string& gamelist : gamelists) {
        GamelistTakeBack(run, gamelist, std::move(records[gamelist]), history, dryRun, report)
            .Undo(dest, copiesKept);
    }
    return report;
}

} // namespace tallowick
