// SPDX-License-Identifier: MIT
// See gamelist_write.h.
#include "copy/gamelist_write.h"

#include "copy/copy_test_hooks.h"
#include "files/checked_replace.h"
#include "files/file_descriptor.h"
#include "files/folders_below.h"
#include "gamelists/gamelist_edit.h"
#include "gamelists/gamelist_scan.h"
#include "layouts/front_ends.h"
#include "layouts/gamelist.h"
#include "rows/name_parts.h"
#include "runs/run_journal.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <span>
#include <sys/stat.h>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

namespace tallowick {

namespace {

const std::string_view kGamelistName = MetadataFileName(MetadataFile::Gamelist);
// A front end that saves its gamelist now and then lets an edit through on the next try; one
// that saves all the time is not waited for.
constexpr std::uint64_t kTries = 3;

std::string ErrorText(int error) {
    return std::generic_category().message(error);
}

// What the gamelist is to point at: each copied row's game and its copy, by its path from the
// system's folder.
std::vector<MediaEntry> MediaOf(const GamelistRequest& request, const GamelistCopies& copies) {
    std::vector<MediaEntry> media;
    for (const std::size_t index : copies.copiedRows) {
        if (index >= request.romNames.size()) {
            continue; // a row whose game is not known cannot be entered
        }
        const CopyRow& row = copies.rows[index];
        std::string_view below = row.folder;
        if (below != request.folder) {
            if (!below.starts_with(request.folder + '/')) {
                continue; // not the system's: the gamelist cannot name it
            }
            below.remove_prefix(request.folder.size() + 1);
        } else {
            below = {};
        }
        const MediaType type =
            index < request.rowMedia.size() ? request.rowMedia[index] : request.media;
        const std::string_view element = GamelistElement(type);
        if (element.empty()) {
            continue;
        }
        std::string path = "./";
        path += below.empty() ? std::string(row.newName) : JoinPath(below, row.newName);
        media.push_back({std::string(request.romNames[index]), element, std::move(path)});
    }
    return media;
}

// The copies the runs into this destination made, as their journals name them: a gamelist's
// element that names one of them was set by a run, not by the user. Read when first asked.
class EarlierCopies {
public:
    EarlierCopies(FileIdentity dest, std::string systemFolder, std::string folder)
        : m_dest(dest), m_systemFolder(std::move(systemFolder)), m_folder(std::move(folder)) {}

    bool Names(std::string_view value) {
        const auto target = MediaPathBelowDestination(value, m_systemFolder, m_folder);
        if (!target) {
            return false;
        }
        if (!m_targets) {
            m_targets.emplace();
            for (const std::string& journal : RunJournalPaths(RunsFolder())) {
                const auto run = ReadRunJournal(journal);
                if (run && run->header.dest == m_dest) {
                    for (const CopyRecord& copy : run->copies) {
                        m_targets->insert(copy.target);
                    }
                }
            }
        }
        return m_targets->contains(*target);
    }

private:
    FileIdentity m_dest;
    std::string m_systemFolder;
    std::string m_folder;
    std::optional<std::unordered_set<std::string>> m_targets;
};

// The system's folder as an absolute path, as the journal's header names the destination.
std::string AbsoluteSystemFolder(const std::string& destFolder, const GamelistRequest& request,
                                 const CopyOptions& options) {
    if (options.journal != nullptr) {
        return JoinPath(options.journal->Header().destFolder, request.folder);
    }
    char* resolved = realpath(destFolder.c_str(), nullptr);
    const std::string dest = resolved != nullptr ? resolved : destFolder;
    std::free(resolved);
    return JoinPath(dest, request.folder);
}

GamelistRecord::Kind RecordKindOf(GamelistEdit::Kind kind) {
    switch (kind) {
    case GamelistEdit::Kind::GameAdded:
        return GamelistRecord::Kind::GameAdded;
    case GamelistEdit::Kind::GamePresent:
        return GamelistRecord::Kind::GamePresent;
    case GamelistEdit::Kind::ElementSet:
        return GamelistRecord::Kind::ElementSet;
    case GamelistEdit::Kind::ElementPresent:
        return GamelistRecord::Kind::ElementPresent;
    }
    return GamelistRecord::Kind::ElementSet;
}

bool Changes(const GamelistEdit& edit) {
    return edit.kind == GamelistEdit::Kind::GameAdded ||
           edit.kind == GamelistEdit::Kind::ElementSet;
}

bool Made(const FileAsRead& read) {
    return !read.exists || Trim(read.text).empty();
}

std::vector<GamelistRecord> RecordsOf(const EditedGamelist& edited, const FileAsRead& read,
                                      const std::string& gamelist, std::uint64_t batch) {
    std::vector<GamelistRecord> records;
    if (Made(read)) {
        GamelistRecord made;
        made.gamelist = gamelist;
        made.batch = batch;
        made.kind = GamelistRecord::Kind::Made;
        if (read.exists) {
            made.blank = read.text;
        }
        records.push_back(std::move(made));
    }
    for (const GamelistEdit& edit : edited.edits) {
        records.push_back({.gamelist = gamelist,
                           .batch = batch,
                           .kind = RecordKindOf(edit.kind),
                           .rom = edit.rom,
                           .element = edit.element,
                           .value = edit.value,
                           .before = edit.before,
                           .beforeXml = edit.beforeXml,
                           .blank = std::nullopt});
    }
    return records;
}

void Count(GamelistOutcome& outcome, const EditedGamelist& edited) {
    outcome.gamesAdded = 0;
    outcome.elementsSet = 0;
    for (const GamelistEdit& edit : edited.edits) {
        if (edit.kind == GamelistEdit::Kind::GameAdded) {
            ++outcome.gamesAdded;
        } else if (edit.kind == GamelistEdit::Kind::ElementSet) {
            ++outcome.elementsSet;
        }
    }
    outcome.changed = std::ranges::any_of(edited.edits, Changes);
    outcome.kept = edited.kept;
    outcome.refused = edited.refused;
}

// What every attempt at one gamelist shares.
struct GamelistTarget {
    int folder = -1; ///< the system's folder, open; -1 in a dry run where it is not there yet
    std::string folderPath; ///< its full path
    std::string gamelist;   ///< the gamelist's path below the destination
    std::span<const MediaEntry> media;
    const GamelistEditOptions& editOptions;
    const CopyOptions& options;
    detail::HiddenNameGuard& guard;
};

// Notes in the run's journal what became of the attempt `batch`: a note lost would leave the
// undo to take the attempt's changes back unsaid, or a dropped attempt's as if named.
void Note(const GamelistTarget& target, std::uint64_t batch, bool named, GamelistOutcome& outcome) {
    if (target.options.journal == nullptr) {
        return;
    }
    const auto kind = named ? GamelistNote::Kind::Named : GamelistNote::Kind::Dropped;
    if (const int error = target.options.journal->Write(
            JournalGamelistNoteLine({kind, target.gamelist, batch}))) {
        outcome.journalProblem =
            "cannot note in the run's journal whether it was written: " + ErrorText(error) +
            "; its undo may say less of it";
    }
}

// Makes the edit's text the gamelist's, while it is still the file read; a gamelist that points
// at the copies already stays as it is. Gives 0, kFileChanged or an errno.
int Replace(const GamelistTarget& target, const EditedGamelist& edited, const FileAsRead& old,
            GamelistOutcome& outcome) {
    if (!outcome.changed) {
        return IsUnchanged(target.folder, std::string(kGamelistName), old) ? 0 : kFileChanged;
    }
    if (const auto hook = detail::TestHooks().beforeName) {
        hook(kGamelistName);
    }
    const Replacement replaced = ReplaceIfUnchanged(target.folder, std::string(kGamelistName),
                                                    edited.text, old, target.guard);
    if (!replaced.setAside.empty()) {
        outcome.setAside.push_back(JoinPath(target.folderPath, replaced.setAside));
    }
    return replaced.error;
}

// One attempt at the gamelist: read, edited, journaled, replaced. Gives whether it is done (the
// gamelist written, or why not in the outcome) or to be tried again.
bool Attempt(const GamelistTarget& target, std::uint64_t batch, GamelistOutcome& outcome) {
    auto read = target.folder >= 0
                    ? ReadFileAsIs(target.folder, std::string(kGamelistName), kLargestGamelist)
                    : std::variant<FileAsRead, std::string>(FileAsRead{});
    if (auto* unread = std::get_if<std::string>(&read)) {
        outcome.problem = "it " + *unread;
        return true;
    }
    const FileAsRead& old = std::get<FileAsRead>(read);
    if (Made(old) && old.text.size() > kLongestGamelistEntry) {
        outcome.problem = "it holds nothing but whitespace, more than the run's journal can keep";
        return true;
    }
    const EditedGamelist edited = EditGamelist(old.text, target.media, target.editOptions);
    if (!edited.problem.empty()) {
        outcome.problem = "it cannot be edited: " + edited.problem;
        return true;
    }
    Count(outcome, edited);
    outcome.replaced = old.exists;
    outcome.written = edited.edits.empty() || target.options.dryRun;
    if (outcome.written) {
        return true;
    }
    if (target.options.journal != nullptr) {
        const auto records = RecordsOf(edited, old, target.gamelist, batch);
        if (const int error = target.options.journal->Write(JournalGamelistLines(records))) {
            outcome.problem = "cannot write the run's journal: " + ErrorText(error);
            return true;
        }
    }
    const int error = Replace(target, edited, old, outcome);
    Note(target, batch, error == 0, outcome);
    outcome.written = error == 0;
    if (error != 0 && error != kFileChanged) {
        outcome.problem = "cannot be written: " + ErrorText(error);
    }
    return error != kFileChanged;
}

} // namespace

GamelistOutcome WriteGamelist(const GamelistRequest& request, const GamelistCopies& copies,
                              const std::string& destFolder, const CopyOptions& options) {
    GamelistOutcome outcome;
    const std::string folderPath = JoinPath(destFolder, request.folder);
    outcome.path = JoinPath(folderPath, kGamelistName);
    const FileDescriptor destination(open(destFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat destInfo {};
    if (!destination.IsOpen() || fstat(destination.Get(), &destInfo) != 0) {
        outcome.problem = "cannot open the destination folder: " + ErrorText(errno);
        return outcome;
    }
    const FolderBelow folder = OpenFolderBelow(destination.Get(), request.folder, false);
    if (!folder.folder.IsOpen() && !(options.dryRun && folder.error == ENOENT)) {
        outcome.problem = "cannot open its folder: " + ErrorText(folder.error);
        return outcome;
    }
    const std::string systemFolder = AbsoluteSystemFolder(destFolder, request, options);
    EarlierCopies earlier({destInfo.st_dev, destInfo.st_ino}, systemFolder, request.folder);
    const GamelistEditOptions editOptions{
        .systemFolder = systemFolder,
        .replaceUsersMedia = copies.replaceUsersMedia,
        .isEarlierCopy = [&](std::string_view value) { return earlier.Names(value); }};
    const std::vector<MediaEntry> media = MediaOf(request, copies);
    detail::HiddenNameGuard guard(folder.folder.Get());
    const GamelistTarget target{.folder = folder.folder.IsOpen() ? folder.folder.Get() : -1,
                                .folderPath = folderPath,
                                .gamelist = JoinPath(request.folder, kGamelistName),
                                .media = media,
                                .editOptions = editOptions,
                                .options = options,
                                .guard = guard};
    for (std::uint64_t batch = 1; batch <= kTries; ++batch) {
        if (Attempt(target, batch, outcome)) {
            return outcome;
        }
    }
    outcome.problem = "it was changed by another program each of the " + std::to_string(kTries) +
                      " times it was edited";
    return outcome;
}

} // namespace tallowick
