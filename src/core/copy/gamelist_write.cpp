// SPDX-License-Identifier: MIT
// See gamelist_write.h.
#include "copy/gamelist_write.h"

#include "copy/file_copy.h"
#include "files/file_text.h"
#include "files/folders_below.h"
#include "layouts/gamelist.h"
#include "rows/name_parts.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <variant>
#include <vector>

namespace tallowick {

namespace {

constexpr std::string_view kGamelistName = "gamelist.xml";
// A gamelist of every game a system has is a few megabytes; one far larger is no gamelist.
constexpr std::uint64_t kLargestGamelist = 256 * kMebibyte;

std::string ErrorText(int error) {
    return std::generic_category().message(error);
}

// The gamelist there now: its text and what it is, or why it cannot be read. A missing one reads
// as empty.
struct ExistingGamelist {
    std::string text;
    struct stat info {};
    bool exists = false;
    std::string problem;
};

ExistingGamelist ReadExisting(int folder) {
    ExistingGamelist existing;
    const FileDescriptor file(openat(folder, std::string(kGamelistName).c_str(),
                                     O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.IsOpen()) {
        if (errno != ENOENT) {
            existing.problem = "cannot open it: " + ErrorText(errno);
        }
        return existing;
    }
    existing.exists = true;
    // Its permissions are given to the gamelist that replaces it.
    if (fstat(file.Get(), &existing.info) != 0) {
        existing.problem = "cannot read it: " + ErrorText(errno);
        return existing;
    }
    auto read = ReadOpenRegularFile(file.Get(), kLargestGamelist);
    if (const auto* unread = std::get_if<UnreadText>(&read)) {
        existing.problem = unread->why == UnreadText::Why::Failed
                               ? "cannot read it: " + ErrorText(unread->error)
                               : "it is not a gamelist file";
        return existing;
    }
    existing.text = std::move(std::get<std::string>(read));
    return existing;
}

// What the gamelist is to point at: each copied row's game and its copy, by its path from the
// system's folder.
std::vector<GamelistMedia> MediaOf(const GamelistRequest& request, std::span<const CopyRow> rows,
                                   std::span<const std::size_t> copiedRows) {
    std::vector<GamelistMedia> media;
    for (const std::size_t index : copiedRows) {
        if (index >= request.romNames.size()) {
            continue; // a row whose game is not known cannot be entered
        }
        const CopyRow& row = rows[index];
        std::string_view below = row.folder;
        if (below != request.folder) {
            if (!below.starts_with(request.folder + '/')) {
                continue; // not the system's: the gamelist cannot name it
            }
            below.remove_prefix(request.folder.size() + 1);
        } else {
            below = {};
        }
        std::string path = "./";
        path += below.empty() ? std::string(row.newName) : JoinPath(below, row.newName);
        media.push_back({std::string(request.romNames[index]), request.media, std::move(path)});
    }
    return media;
}

// What the new gamelist takes from the old: its permissions; not its identity, which would make
// the copier think the gamelist is being copied onto itself.
struct stat NewGamelistInfo(const ExistingGamelist& existing) {
    struct stat info {};
    info.st_mode = existing.exists ? existing.info.st_mode : (S_IFREG | 0644);
    clock_gettime(CLOCK_REALTIME, &info.st_mtim);
    return info;
}

GamelistOutcome Problem(GamelistOutcome outcome, std::string problem) {
    outcome.problem = std::move(problem);
    return outcome;
}

} // namespace

GamelistOutcome WriteGamelist(const GamelistRequest& request, std::span<const CopyRow> rows,
                              std::span<const std::size_t> copiedRows,
                              const std::string& destFolder, const CopyOptions& options) {
    GamelistOutcome outcome;
    outcome.path = JoinPath(JoinPath(destFolder, request.folder), kGamelistName);
    const FileDescriptor destination(open(destFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    FolderBelow folder = destination.IsOpen()
                             ? OpenFolderBelow(destination.Get(), request.folder, false)
                             : FolderBelow{FileDescriptor(), errno, {}};
    if (!folder.folder.IsOpen() && !(options.dryRun && folder.error == ENOENT)) {
        return Problem(outcome, "cannot open its folder: " + ErrorText(folder.error));
    }
    const ExistingGamelist existing =
        folder.folder.IsOpen() ? ReadExisting(folder.folder.Get()) : ExistingGamelist{};
    if (!existing.problem.empty()) {
        return Problem(outcome, existing.problem);
    }
    const UpdatedGamelist updated =
        UpdateGamelist(existing.text, MediaOf(request, rows, copiedRows));
    if (!updated.error.empty()) {
        return Problem(outcome, "it cannot be read as a gamelist: " + updated.error);
    }
    outcome.replaced = existing.exists;
    if (options.dryRun) {
        outcome.written = true;
        return outcome;
    }
    // Written over whatever is there, whatever the run does with existing targets: the
    // gamelist is brought up to date, not skipped.
    CopyOptions gamelistOptions = options;
    gamelistOptions.keepExisting = false;
    FileCopier copier({}, {std::move(folder.folder), 0, request.folder}, gamelistOptions);
    const auto* content = reinterpret_cast<const std::uint8_t*>(updated.text.data());
    CopyStep<PreparedCopy> prepared = copier.PrepareWritten(
        kGamelistName, {{content, updated.text.size()}, NewGamelistInfo(existing)});
    if (auto* failed = std::get_if<CopyOutcome>(&prepared)) {
        return Problem(outcome, failed->reason);
    }
    if (options.journal != nullptr) {
        const CopyRecord record = std::get<PreparedCopy>(prepared).Record();
        if (const int error = options.journal->Write(RunJournal::Lines({&record, 1}))) {
            return Problem(outcome, "cannot write the run's journal: " + ErrorText(error));
        }
    }
    std::vector<PreparedCopy> copies;
    copies.push_back(std::get<PreparedCopy>(std::move(prepared)));
    CopyStep<DurableCopy> durable = std::move(copier.MakeDurable(std::move(copies)).front());
    if (auto* failed = std::get_if<CopyOutcome>(&durable)) {
        return Problem(outcome, failed->reason);
    }
    const CopyOutcome named = copier.Publish(std::get<DurableCopy>(std::move(durable)));
    if (named.status != CopyStatus::Copied) {
        return Problem(outcome, named.reason);
    }
    copier.SyncDestinationFolder();
    outcome.written = true;
    return outcome;
}

} // namespace tallowick
