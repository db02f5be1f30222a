// SPDX-License-Identifier: MIT
// See undo_run.h: each step is one rename or removal, checked against the journal's records.
#include "runs/undo_run.h"

#include "files/file_descriptor.h"
#include "files/folders_below.h"
#include "rows/name_parts.h"
#include "runs/run_journal.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <unordered_map>

namespace tallowick {

namespace {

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

bool IsTheCopy(const Entry& entry, const CopyRecord& record) {
    return entry.Is(record.copy) && static_cast<std::uint64_t>(entry.info.st_size) == record.size &&
           entry.info.st_mtim.tv_sec == record.modified.tv_sec &&
           entry.info.st_mtim.tv_nsec == record.modified.tv_nsec;
}

std::string ErrorText(int error) {
    return std::generic_category().message(error);
}

class RunUndo {
public:
    RunUndo(const RunJournalContents& run, int dest, bool dryRun)
        : m_run(run), m_dest(dest), m_dryRun(dryRun) {}

    UndoReport UndoAll() {
        for (auto record = m_run.copies.rbegin(); record != m_run.copies.rend(); ++record) {
            if (!IsPathBelow(record->target)) {
                Leave(*record, "its path in the journal leads out of the destination folder");
                continue;
            }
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
        RemoveMadeFolders();
        return std::move(m_report);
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

    // The folders the run made, innermost first, once they are empty again: a folder that
    // holds anything (a file put there since, a copy left as it is) stays.
    void RemoveMadeFolders() {
        if (m_dryRun) {
            return;
        }
        m_targetFolders.clear();
        for (auto made = m_run.madeFolders.rbegin(); made != m_run.madeFolders.rend(); ++made) {
            if (!IsPathBelow(*made)) {
                continue;
            }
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
        const int kept = KeptFolder(record.keptAt);
        const std::string keptName(FileNameOf(record.keptAt));
        const Entry target = EntryAt(place.folder, place.name);
        const Entry keptFile = kept >= 0 ? EntryAt(kept, keptName) : Entry{};
        const bool holdsOld = keptFile.exists && !keptFile.Is(record.copy);
        if (IsTheCopy(target, record)) {
            if (!holdsOld) {
                Leave(record, "the file it replaced is no longer at " + record.keptAt +
                                  "; the copy is kept");
                return;
            }
            // One exchange: the name holds the copy or the old file, never neither.
            if (Done(
                    [&] {
                        return renameat2(kept, keptName.c_str(), place.folder, place.name.c_str(),
                                         RENAME_EXCHANGE);
                    },
                    record, "cannot put back the file it replaced")) {
                ++m_report.removed;
                ++m_report.restored;
                Forget(kept, keptName, record);
            }
        } else if (!target.exists) {
            if (holdsOld) {
                if (Done(
                        [&] {
                            return renameat2(kept, keptName.c_str(), place.folder,
                                             place.name.c_str(), RENAME_NOREPLACE);
                        },
                        record, "cannot put back the file it replaced")) {
                    ++m_report.restored;
                    ForgetInfo(record);
                }
            } else {
                Forget(kept, keptName, record);
                Leave(record, "neither the copy nor the file it replaced is there any more");
            }
        } else if (target.Is(record.old)) {
            // Back already, or never gone (the run stopped before this copy was named): what
            // is left at the kept place is a second link to it, or the copy.
            if (!keptFile.exists || keptFile.Is(record.copy) || keptFile.Is(record.old)) {
                Forget(kept, keptName, record);
            }
        } else if (!IsLaterCopy(record, target)) {
            if (keptFile.Is(record.copy)) {
                Forget(kept, keptName, record);
            }
            Leave(record, holdsOld ? "changed since the run; it is kept as it is, and the file "
                                     "it replaced is at " +
                                         record.keptAt
                                   : "changed since the run; it is kept as it is");
        }
    }

    // Removes what is left at the kept place of `record` once the target is back.
    void Forget(int kept, const std::string& keptName, const CopyRecord& record) {
        if (!m_dryRun && kept >= 0) {
            unlinkat(kept, keptName.c_str(), 0);
        }
        ForgetInfo(record);
    }

    void ForgetInfo(const CopyRecord& record) const {
        if (!m_dryRun && !record.keptInfo.empty()) {
            unlink(record.keptInfo.c_str());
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

    void Leave(const CopyRecord& record, std::string_view why) {
        m_report.leftAsIs.push_back(record.target + ": " + std::string(why));
    }

    int KeptFolder(const std::string& keptAt) {
        const std::string folder = keptAt.substr(0, keptAt.size() - FileNameOf(keptAt).size());
        auto found = m_keptFolders.find(folder);
        if (found == m_keptFolders.end()) {
            found = m_keptFolders
                        .emplace(folder, FileDescriptor(open(folder.c_str(),
                                                             O_RDONLY | O_DIRECTORY | O_CLOEXEC)))
                        .first;
        }
        return found->second.Get();
    }

    // Whether the target is what a later copy of the run to the same name left there, which
    // that copy's own record has dealt with.
    bool IsLaterCopy(const CopyRecord& record, const Entry& target) const {
        const auto [first, last] = m_laterCopies.equal_range(record.target);
        return std::any_of(first, last, [&](const auto& later) { return target.Is(later.second); });
    }

    const RunJournalContents& m_run;
    int m_dest;
    bool m_dryRun;
    /// Target name → the copies to it of the records already walked (the later ones).
    std::unordered_multimap<std::string, FileIdentity> m_laterCopies;
    std::map<std::string, FileDescriptor> m_keptFolders;
    /// Folders below the destination that hold targets, by their path relative to it.
    std::map<std::string, FolderBelow> m_targetFolders;
    UndoReport m_report;
};

} // namespace

UndoReport UndoRun(const std::string& journalPath, bool dryRun) {
    UndoReport report;
    const auto run = ReadRunJournal(journalPath);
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
    report = RunUndo(*run, dest.Get(), dryRun).UndoAll();
    report.wasUndone = run->undone;
    if (!dryRun && report.Complete() && !run->undone) {
        MarkUndone(journalPath);
    }
    return report;
}

} // namespace tallowick
