// SPDX-License-Identifier: MIT
// See undo_run.h: each step is one rename or removal, taken only while the files it moves are
// those the journal's records describe, in places the journal cannot choose.
#include "runs/undo_run.h"

#include "files/file_descriptor.h"
#include "files/file_size_signal.h"
#include "files/file_state.h"
#include "files/folders_below.h"
#include "rows/name_parts.h"
#include "runs/gamelist_undo.h"
#include "runs/replaced_files.h"
#include "runs/run_journal.h"
#include "runs/undo_test_hooks.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace tallowick {

namespace detail {

UndoTestHooks& UndoHooks() {
    static UndoTestHooks hooks;
    return hooks;
}

} // namespace detail

namespace {

constexpr std::string_view kHiddenFolder = ".tallowick-replaced";

// What a name holds now: nothing, or the file lstat describes.
struct Entry {
    bool exists = false;
    struct stat info {};

    bool Is(FileIdentity identity) const {
        return exists && info.st_dev == identity.device && info.st_ino == identity.inode;
    }
};

Entry EntryAt(int folder, const std::string& name) {
    Entry entry;
    entry.exists =
        folder >= 0 && fstatat(folder, name.c_str(), &entry.info, AT_SYMLINK_NOFOLLOW) == 0;
    return entry;
}

// Where a record's target is: the folder that holds it, open, and its name there.
struct TargetPlace {
    int folder = -1; ///< -1 when the folder is gone
    std::string name;
};

// Where a record's kept file is: the keeping place's folders, open, and its names there.
struct KeptPlace {
    int files = -1;
    int info = -1; ///< -1 in the hidden folder
    std::string name;
    std::string infoName;
};

// The copy the run made, whose change time alone may have moved on: it was moved since (by an
// undo, by a later run that kept it).
bool IsTheCopyButForItsChangeTime(const Entry& entry, const CopyRecord& record) {
    return entry.Is(record.copy) && static_cast<std::uint64_t>(entry.info.st_size) == record.size &&
           SameTime(entry.info.st_mtim, record.modified);
}

// The file the run kept, as it was when kept.
bool IsTheKeptFile(const Entry& entry, const CopyRecord& record) {
    return entry.Is(record.old) &&
           (!record.oldSize || static_cast<std::uint64_t>(entry.info.st_size) == *record.oldSize) &&
           (!record.oldModified || SameTime(entry.info.st_mtim, *record.oldModified)) &&
           (!record.oldChanged || SameTime(entry.info.st_ctim, *record.oldChanged));
}

std::string ErrorText(int error) {
    return std::generic_category().message(error);
}

// renameat2, which the tests' seam can make refuse its flags.
int Rename(int from, const std::string& fromName, int to, const std::string& toName,
           unsigned flags) {
    if (flags != 0 && detail::UndoHooks().renameFlagsRefused) {
        errno = EINVAL;
        return -1;
    }
    return renameat2(from, fromName.c_str(), to, toName.c_str(), flags);
}

// The errors by which a file system says it cannot take a rename's flags.
bool RenameFlagsUnsupported(int error) {
    return error == EINVAL || error == ENOTSUP || error == ENOSYS;
}

class RunUndo {
public:
    RunUndo(const RunJournalContents& run, const std::string& journalPath, int dest, bool dryRun)
        : m_run(run), m_journalPath(journalPath), m_dest(dest), m_dryRun(dryRun),
          m_places(KeepingPlacesOf(run.header.destFolder, run.header.id)) {}

    /// The files this undo put back, with their change times then.
    const std::vector<NamedCopy>& Restored() const { return m_restored; }
    /// The targets left as they are that hold a file still: a copy changed since the run, one
    /// that could not be taken back.
    const std::unordered_set<std::string>& TargetsKept() const { return m_targetsKept; }

    UndoReport UndoAll() {
        for (auto record = m_run.copies.rbegin(); record != m_run.copies.rend(); ++record) {
            const TargetPlace place = PlaceOf(record->target);
            if (record->replaced == TargetReplaced::OldFile) {
                PutBack(*record, place);
            } else {
                RemoveCopy(*record, place);
            }
            m_laterCopies.emplace(record->target, record->copy);
        }
        if (!m_dryRun && (m_report.removed > 0 || m_report.restored > 0)) {
            for (const auto& [path, folder] : m_targetFolders) {
                fsync(folder.folder.Get());
            }
            fsync(m_dest);
        }
        return std::move(m_report);
    }

    // The folders the run made, innermost first, once they are empty again: a folder that
    // holds anything (a file put there since, a copy left as it is, a gamelist) stays. Then the
    // run's own hidden folder, once empty. Once the gamelists are undone too, which may empty a
    // system's folder.
    void RemoveMadeFolders() {
        if (m_dryRun) {
            return;
        }
        m_targetFolders.clear();
        for (auto made = m_run.madeFolders.rbegin(); made != m_run.madeFolders.rend(); ++made) {
            const std::size_t slash = made->rfind('/');
            if (slash == std::string::npos) {
                unlinkat(m_dest, made->c_str(), AT_REMOVEDIR);
                continue;
            }
            const FolderBelow parent = OpenFolderBelow(m_dest, made->substr(0, slash), false);
            if (parent.folder.IsOpen()) {
                unlinkat(parent.folder.Get(), made->substr(slash + 1).c_str(), AT_REMOVEDIR);
            }
        }
        const FileDescriptor hidden(openat(m_dest, std::string(kHiddenFolder).c_str(),
                                           O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (hidden.IsOpen() && unlinkat(hidden.Get(), m_run.header.id.c_str(), AT_REMOVEDIR) == 0) {
            unlinkat(m_dest, std::string(kHiddenFolder).c_str(), AT_REMOVEDIR);
        }
    }

private:
    TargetPlace PlaceOf(const std::string& target) {
        const std::size_t slash = target.rfind('/');
        if (slash == std::string::npos) {
            return {m_dest, target};
        }
        const std::string folder = target.substr(0, slash);
        auto found = m_targetFolders.find(folder);
        if (found == m_targetFolders.end()) {
            found = m_targetFolders.emplace(folder, OpenFolderBelow(m_dest, folder, false)).first;
        }
        const FileDescriptor& open = found->second.folder;
        return {open.IsOpen() ? open.Get() : -1, target.substr(slash + 1)};
    }

    // The copy as the run named it: nothing about it has changed since, but for the change
    // time an undo of a later run gave it by putting it back where that run had replaced it.
    bool IsTheCopy(const Entry& entry, const CopyRecord& record) {
        if (!IsTheCopyButForItsChangeTime(entry, record)) {
            return false;
        }
        return !record.changed || SameTime(entry.info.st_ctim, *record.changed) ||
               PutBackByALaterUndo(record.target, entry);
    }

    // Whether an undo of a later run into this destination put back the file `entry` at
    // `target`, and nothing changed it since.
    bool PutBackByALaterUndo(const std::string& target, const Entry& entry) {
        if (!m_laterRestored) {
            m_laterRestored.emplace();
            for (const std::string& path : RunJournalPaths(FolderOfPath(m_journalPath))) {
                const bool isLater = FileNameOf(path) > FileNameOf(m_journalPath);
                const auto later = isLater ? ReadRunJournal(path) : std::nullopt;
                if (later && later->header.dest == m_run.header.dest) {
                    for (const NamedCopy& restored : later->restored) {
                        m_laterRestored->emplace(restored.target, restored);
                    }
                }
            }
        }
        const auto [first, last] = m_laterRestored->equal_range(target);
        return std::any_of(first, last, [&](const auto& restored) {
            return entry.Is(restored.second.copy) &&
                   SameTime(entry.info.st_ctim, restored.second.changed);
        });
    }

    // Notes the change time the file put back at `place` has now.
    void RememberPutBack(const TargetPlace& place, const CopyRecord& record) {
        const Entry back = EntryAt(place.folder, place.name);
        if (!m_dryRun && back.Is(record.old)) {
            m_restored.push_back({record.target, record.old, back.info.st_ctim, std::nullopt});
        }
    }

    // The keeping place the record's kept file is in: one of the destination's, with the file's
    // .trashinfo beside it in that trash; nothing for any other path.
    std::optional<KeptPlace> KeptPlaceOf(const CopyRecord& record) const {
        const std::string name(FileNameOf(record.keptAt));
        for (const KeepingPlace& place : m_places) {
            if (FolderOfPath(record.keptAt) != place.filesFolder) {
                continue;
            }
            const std::string infoName = place.IsTrash() ? name + ".trashinfo" : std::string();
            const std::string info = place.IsTrash() ? JoinPath(place.infoFolder, infoName) : "";
            if (record.keptInfo == info) {
                return KeptPlace{place.files.Get(), place.info.Get(), name, infoName};
            }
        }
        return std::nullopt;
    }

    // A copy that replaced nothing kept: removed while it is still the copy.
    void RemoveCopy(const CopyRecord& record, const TargetPlace& place) {
        const Entry target = EntryAt(place.folder, place.name);
        if (IsTheCopy(target, record)) {
            if (Done([&] { return unlinkat(place.folder, place.name.c_str(), 0); }, record,
                     "cannot remove it")) {
                ++m_report.removed;
            }
        } else if (target.exists && !IsLaterCopy(record, target)) {
            Leave(record, "changed since the run; it is kept as it is");
        }
    }

    // A copy that replaced a file: the kept file takes its name back.
    void PutBack(const CopyRecord& record, const TargetPlace& place) {
        const std::optional<KeptPlace> kept = KeptPlaceOf(record);
        if (!kept) {
            Leave(record, "line " + std::to_string(record.line) +
                              " of the journal says the file it replaced is at " + record.keptAt +
                              ", which is no trash or hidden folder of this run; nothing was "
                              "changed");
            return;
        }
        const Entry target = EntryAt(place.folder, place.name);
        const Entry keptFile = EntryAt(kept->files, kept->name);
        const bool holdsOld = IsTheKeptFile(keptFile, record);
        if (IsTheCopy(target, record)) {
            if (!holdsOld) {
                Leave(record, keptFile.exists
                                  ? "the file at " + record.keptAt +
                                        " is not the one it replaced (changed, or another's); "
                                        "both are kept"
                                  : "the file it replaced is no longer at " + record.keptAt +
                                        "; the copy is kept");
            } else if (Done([&] { return PutBackOverCopy(*kept, place, record); }, record,
                            "cannot put back the file it replaced")) {
                ++m_report.removed;
                ++m_report.restored;
                ForgetInfo(*kept);
                RememberPutBack(place, record);
            }
        } else if (!target.exists) {
            if (holdsOld) {
                if (Done([&] { return PutBackInPlace(*kept, place); }, record,
                         "cannot put back the file it replaced")) {
                    ++m_report.restored;
                    ForgetInfo(*kept);
                    RememberPutBack(place, record);
                }
                return;
            }
            ForgetCopy(*kept, keptFile, record);
            Leave(record, "neither the copy nor the file it replaced is there any more", false);
        } else if (target.Is(record.old)) {
            // Back already, or never gone (the run stopped before this copy was named): what
            // is left at the kept place is the copy, or a second link to the file back there.
            if (!keptFile.exists) {
                ForgetInfo(*kept);
            } else if (keptFile.Is(record.old)) {
                Forget(*kept);
            } else {
                ForgetCopy(*kept, keptFile, record);
            }
        } else if (!IsLaterCopy(record, target)) {
            ForgetCopy(*kept, keptFile, record);
            Leave(record, holdsOld ? "changed since the run; it is kept as it is, and the file "
                                     "it replaced is at " +
                                         record.keptAt
                                   : "changed since the run; it is kept as it is");
        }
    }

    // Gives the kept file the target's name in place of the copy: by one exchange where the
    // file system has it, so that the name holds one of the two whole files at every instant,
    // and the copy, now at the kept place, is removed; else by one rename over the copy, as a
    // copy itself is named where names cannot be exchanged. Gives 0 or -1 with errno.
    int PutBackOverCopy(const KeptPlace& kept, const TargetPlace& place, const CopyRecord& record) {
        if (Rename(kept.files, kept.name, place.folder, place.name, RENAME_EXCHANGE) == 0) {
            if (IsTheCopyButForItsChangeTime(EntryAt(kept.files, kept.name), record)) {
                unlinkat(kept.files, kept.name.c_str(), 0);
            }
            return 0;
        }
        if (!RenameFlagsUnsupported(errno)) {
            return -1;
        }
        return renameat(kept.files, kept.name.c_str(), place.folder, place.name.c_str());
    }

    // Gives the kept file the target's name, which nothing has: a file put there meanwhile is
    // not replaced where the file system can refuse to; elsewhere it was just seen to be free,
    // as close as it gets there.
    static int PutBackInPlace(const KeptPlace& kept, const TargetPlace& place) {
        if (Rename(kept.files, kept.name, place.folder, place.name, RENAME_NOREPLACE) == 0) {
            return 0;
        }
        if (!RenameFlagsUnsupported(errno)) {
            return -1;
        }
        return renameat(kept.files, kept.name.c_str(), place.folder, place.name.c_str());
    }

    // Removes what is at the kept place when it is the run's copy, moved there by an undo.
    void ForgetCopy(const KeptPlace& kept, const Entry& keptFile, const CopyRecord& record) {
        if (IsTheCopyButForItsChangeTime(keptFile, record)) {
            Forget(kept);
        }
    }

    // Removes the kept place's file and its .trashinfo: the target is back.
    void Forget(const KeptPlace& kept) {
        if (!m_dryRun) {
            unlinkat(kept.files, kept.name.c_str(), 0);
        }
        ForgetInfo(kept);
    }

    void ForgetInfo(const KeptPlace& kept) const {
        if (!m_dryRun && kept.info >= 0) {
            unlinkat(kept.info, kept.infoName.c_str(), 0);
        }
    }

    // Takes `step` (a call that gives 0 or -1), unless this is a dry run; false when it failed.
    template <typename Step>
    bool Done(const Step& step, const CopyRecord& record, std::string_view failure) {
        if (m_dryRun || step() == 0) {
            return true;
        }
        Leave(record, std::string(failure) + ": " + ErrorText(errno));
        return false;
    }

    // Says why the record's target is left as it is, which holds a file still unless
    // `targetKept` is false.
    void Leave(const CopyRecord& record, std::string_view why, bool targetKept = true) {
        m_report.leftAsIs.push_back(record.target + ": " + std::string(why));
        if (targetKept) {
            m_targetsKept.insert(record.target);
        }
    }

    // Whether the target is what a later copy of the run to the same name left there, which
    // that copy's own record has dealt with.
    bool IsLaterCopy(const CopyRecord& record, const Entry& target) const {
        const auto [first, last] = m_laterCopies.equal_range(record.target);
        return std::any_of(first, last, [&](const auto& later) { return target.Is(later.second); });
    }

    const RunJournalContents& m_run;
    const std::string& m_journalPath;
    int m_dest;
    bool m_dryRun;
    /// The keeping places a kept file may be taken back from.
    std::vector<KeepingPlace> m_places;
    /// Target name → the copies to it of the records already walked (the later ones).
    std::unordered_multimap<std::string, FileIdentity> m_laterCopies;
    /// Folders below the destination that hold targets, by their path relative to it.
    std::map<std::string, FolderBelow> m_targetFolders;
    /// Files put back by undos of later runs, by target; read when first needed.
    std::optional<std::unordered_multimap<std::string, NamedCopy>> m_laterRestored;
    std::vector<NamedCopy> m_restored;
    std::unordered_set<std::string> m_targetsKept;
    UndoReport m_report;
};

} // namespace

UndoReport UndoRun(const std::string& journalPath, bool dryRun, const LockWaiting& waiting) {
    UndoReport report;
    auto run = ReadRunJournal(journalPath);
    if (!run) {
        report.problem = "cannot read the journal " + journalPath;
        return report;
    }
    if (run->pruned) {
        report.problem = "the run " + run->header.id + " was pruned; it can no longer be undone";
        return report;
    }
    const FileDescriptor dest(
        open(run->header.destFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat destInfo {};
    if (!dest.IsOpen() || fstat(dest.Get(), &destInfo) != 0) {
        report.problem = "cannot open the destination folder " + run->header.destFolder + ": " +
                         ErrorText(errno);
        return report;
    }
    if (FileIdentity{destInfo.st_dev, destInfo.st_ino} != run->header.dest) {
        report.problem =
            "the folder " + run->header.destFolder + " is no longer the folder the run copied into";
        return report;
    }
    std::optional<DestinationLock> lock;
    if (!dryRun) {
        lock.emplace(dest.Get(), waiting);
        if (!lock->Held()) {
            report.problem =
                lock->Error() != 0
                    ? "cannot lock the destination folder " + run->header.destFolder + ": " +
                          ErrorText(lock->Error())
                    : "stopped while another run into " + run->header.destFolder + " went on";
            return report;
        }
        // Read again: a run that held the lock may have undone or pruned this one meanwhile.
        run = ReadRunJournal(journalPath);
        if (!run || run->pruned) {
            report.problem =
                !run ? "cannot read the journal " + journalPath
                     : "the run " + run->header.id + " was pruned; it can no longer be undone";
            return report;
        }
    }
    // The journal's notes may pass the file size limit: they fail, the undo says so.
    const detail::FileSizeSignalIgnored fileSizeSignalIgnored;
    // The copies first: a gamelist's element that names a copy left as it is stays with it.
    RunUndo undo(*run, journalPath, dest.Get(), dryRun);
    report = undo.UndoAll();
    const GamelistUndo gamelists =
        UndoGamelists(*run, journalPath, dest.Get(), undo.TargetsKept(), dryRun);
    undo.RemoveMadeFolders();
    report.gamelistEntries = gamelists.takenBack;
    report.gamelistsLeftAsIs = gamelists.leftAsIs;
    int journalError = undo.Restored().empty() ? 0 : NoteRestored(journalPath, undo.Restored());
    if (!dryRun && !gamelists.undone.empty() && journalError == 0) {
        journalError = NoteGamelistsUndone(journalPath, gamelists.undone);
    }
    report.wasUndone = run->undone;
    report.damaged = run->damaged;
    if (!dryRun && report.Complete() && !run->undone && journalError == 0) {
        journalError = MarkUndone(journalPath);
    }
    if (journalError != 0) {
        report.journalProblem =
            "cannot note the undo in the journal " + journalPath + ": " + ErrorText(journalError);
    }
    return report;
}

} // namespace tallowick
