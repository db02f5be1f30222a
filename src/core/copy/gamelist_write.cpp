// SPDX-License-Identifier: MIT
// See gamelist_write.h.
#include "copy/gamelist_write.h"

#include "copy/copy_test_hooks.h"
#include "files/checked_replace.h"
#include "files/file_descriptor.h"
#include "files/folders_below.h"
#include "gamelists/gamelist_scan.h"
#include "layouts/front_ends.h"
#include "layouts/gamelist.h"
#include "rows/name_parts.h"
#include "runs/run_journal.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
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
        std::string_view path = value;
        if (path.starts_with('/')) {
            if (!path.starts_with(m_systemFolder + '/')) {
                return false;
            }
            path.remove_prefix(m_systemFolder.size() + 1);
        }
        while (path.starts_with("./")) {
            path.remove_prefix(2);
        }
        const std::string target = JoinPath(m_folder, path);
        if (!IsPathBelow(target)) {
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
        return m_targets->contains(target);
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

std::vector<GamelistRecord> RecordsOf(const EditedGamelist& edited, const FileAsRead& read,
                                      const std::string& gamelist, std::uint64_t batch) {
    std::vector<GamelistRecord> records;
    if (!read.exists || Trim(read.text).empty()) {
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
                           .kind = edit.kind == GamelistEdit::Kind::GameAdded
                                       ? GamelistRecord::Kind::GameAdded
                                       : GamelistRecord::Kind::ElementSet,
                           .rom = edit.rom,
                           .element = edit.element,
                           .value = edit.value,
                           .before = edit.before,
                           .beforeXml = edit.beforeXml,
                           .blank = std::nullopt,
                           .line = 0});
    }
    return records;
}

void Count(GamelistOutcome& outcome, const EditedGamelist& edited) {
    outcome.gamesAdded = 0;
    outcome.elementsSet = 0;
    for (const GamelistEdit& edit : edited.edits) {
        ++(edit.kind == GamelistEdit::Kind::GameAdded ? outcome.gamesAdded : outcome.elementsSet);
    }
    outcome.kept = edited.kept;
    outcome.refused = edited.refused;
}

GamelistOutcome Problem(GamelistOutcome outcome, std::string problem) {
    outcome.problem = std::move(problem);
    return outcome;
}

} // namespace

GamelistOutcome WriteGamelist(const GamelistRequest& request, const GamelistCopies& copies,
                              const std::string& destFolder, const CopyOptions& options) {
    GamelistOutcome outcome;
    outcome.path = JoinPath(JoinPath(destFolder, request.folder), kGamelistName);
    const FileDescriptor destination(open(destFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat destInfo {};
    if (!destination.IsOpen() || fstat(destination.Get(), &destInfo) != 0) {
        return Problem(outcome, "cannot open the destination folder: " + ErrorText(errno));
    }
    const FolderBelow folder = OpenFolderBelow(destination.Get(), request.folder, false);
    if (!folder.folder.IsOpen() && !(options.dryRun && folder.error == ENOENT)) {
        return Problem(outcome, "cannot open its folder: " + ErrorText(folder.error));
    }
    const std::string gamelist = JoinPath(request.folder, kGamelistName);
    const std::string systemFolder = AbsoluteSystemFolder(destFolder, request, options);
    EarlierCopies earlier({destInfo.st_dev, destInfo.st_ino}, systemFolder, request.folder);
    const GamelistEditOptions editOptions{
        .systemFolder = systemFolder,
        .replaceUsersMedia = copies.replaceUsersMedia,
        .isEarlierCopy = [&](std::string_view value) { return earlier.Names(value); }};
    const std::vector<MediaEntry> media = MediaOf(request, copies);
    detail::HiddenNameGuard guard(folder.folder.Get());
    for (std::uint64_t batch = 1; batch <= kTries; ++batch) {
        auto read =
            folder.folder.IsOpen()
                ? ReadFileAsIs(folder.folder.Get(), std::string(kGamelistName), kLargestGamelist)
                : std::variant<FileAsRead, std::string>(FileAsRead{});
        if (auto* unread = std::get_if<std::string>(&read)) {
            return Problem(outcome, "it " + *unread);
        }
        const FileAsRead& old = std::get<FileAsRead>(read);
        const EditedGamelist edited = EditGamelist(old.text, media, editOptions);
        if (!edited.problem.empty()) {
            return Problem(outcome, "it cannot be edited: " + edited.problem);
        }
        Count(outcome, edited);
        outcome.replaced = old.exists;
        if (edited.edits.empty() || options.dryRun) {
            outcome.written = true;
            return outcome;
        }
        if (options.journal != nullptr) {
            const auto records = RecordsOf(edited, old, gamelist, batch);
            if (const int error = options.journal->Write(JournalGamelistLines(records))) {
                return Problem(outcome, "cannot write the run's journal: " + ErrorText(error));
            }
        }
        if (const auto hook = detail::TestHooks().beforeName) {
            hook(kGamelistName);
        }
        const int error = ReplaceIfUnchanged(folder.folder.Get(), std::string(kGamelistName),
                                             edited.text, old, guard);
        if (options.journal != nullptr) {
            const auto kind = error == 0 ? GamelistNote::Kind::Named : GamelistNote::Kind::Dropped;
            options.journal->Write(JournalGamelistNoteLine({kind, gamelist, batch}));
        }
        if (error == 0) {
            outcome.written = true;
            return outcome;
        }
        if (error != kFileChanged) {
            return Problem(outcome, "cannot be written: " + ErrorText(error));
        }
    }
    return Problem(outcome, "it was changed by another program each of the " +
                                std::to_string(kTries) + " times it was edited");
}

} // namespace tallowick
