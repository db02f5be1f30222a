// SPDX-License-Identifier: MIT
// The files that hold the journals: made, written and synced, read back, marked and pruned. The
// lines themselves are journal_lines.h's.
#include "runs/run_journal.h"

#include "files/file_descriptor.h"
#include "files/file_text.h"
#include "files/folders.h"
#include "rows/name_parts.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tallowick {

namespace {

constexpr std::string_view kJournalSuffix = ".jsonl";
// The most bytes a journal is read with: far more than the records of the largest run, and
// little enough to be read into memory.
constexpr std::uint64_t kLargestJournal = std::uint64_t{256} << 20;

// Appends `lines` to the journal at `path` and puts them on disk.
int AppendLines(const std::string& path, std::string_view lines) {
    // Without waiting: what stands there now may be no journal, and a named pipe would hold it.
    const FileDescriptor file(
        open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.IsOpen()) {
        return errno;
    }
    if (const int error = WriteAll(file.Get(), lines)) {
        return error;
    }
    return fdatasync(file.Get()) == 0 ? 0 : errno;
}

// Writes `text` as the whole file at `path`, through a new file renamed over it.
int ReplaceFile(const std::string& path, std::string_view text) {
    const std::string temporary = path + ".new";
    // Neither through a link nor into a named pipe, which would hold the open.
    const FileDescriptor file(
        open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
             S_IRUSR | S_IWUSR));
    if (!file.IsOpen()) {
        return errno;
    }
    if (const int error = WriteAll(file.Get(), text); error != 0 || fsync(file.Get()) != 0) {
        const int failure = error != 0 ? error : errno;
        unlink(temporary.c_str());
        return failure;
    }
    return rename(temporary.c_str(), path.c_str()) == 0 ? 0 : errno;
}

// A name no earlier run has: the time to the microsecond sorts the journals by age.
std::string NewRunId(const struct timespec& now) {
    struct tm utc {};
    gmtime_r(&now.tv_sec, &utc);
    char text[40];
    const std::size_t length = std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    std::snprintf(text + length, sizeof text - length, "-%06ld", now.tv_nsec / 1000);
    return text;
}

std::string JournalWriteProblem(const std::string& runsFolder, std::string_view reason) {
    return "cannot write the run's journal in " + runsFolder + ": " + std::string(reason);
}

} // namespace

std::string RunsFolder() {
    const char* stateHome = std::getenv("XDG_STATE_HOME");
    if (stateHome != nullptr && stateHome[0] == '/') {
        return JoinPath(stateHome, "tallowick/runs");
    }
    const char* home = std::getenv("HOME");
    return JoinPath(home != nullptr ? home : "/", ".local/state/tallowick/runs");
}

std::variant<std::unique_ptr<RunJournal>, std::string>
RunJournal::Start(const std::string& runsFolder, RunHeader header) {
    if (!MakeFolders(runsFolder)) {
        return JournalWriteProblem(runsFolder, "the folder cannot be made (" +
                                                   std::generic_category().message(errno) + ")");
    }
    // Absolute, so that an undo from another working folder finds the same folders.
    for (std::string* folder : {&header.destFolder, &header.sourceFolder}) {
        if (char* resolved = realpath(folder->c_str(), nullptr)) {
            *folder = resolved;
            free(resolved);
        }
    }
    struct stat destInfo {};
    if (stat(header.destFolder.c_str(), &destInfo) != 0) {
        return "cannot look at the folder " + header.destFolder + ": " +
               std::generic_category().message(errno);
    }
    header.dest = FileIdentity{destInfo.st_dev, destInfo.st_ino};
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    header.time = now.tv_sec;
    for (int attempt = 0; attempt < 100; ++attempt) {
        header.id = NewRunId(now);
        const std::string path = JoinPath(runsFolder, header.id + std::string(kJournalSuffix));
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC,
                            S_IRUSR | S_IWUSR);
        if (fd < 0 && errno == EEXIST) {
            ++now.tv_nsec;
            continue;
        }
        if (fd < 0) {
            return JournalWriteProblem(runsFolder, std::generic_category().message(errno));
        }
        std::unique_ptr<RunJournal> journal(new RunJournal(std::move(header), runsFolder, fd));
        if (const int error = journal->WriteLines(JournalHeaderLine(journal->m_header), true)) {
            // A journal without its header is no journal: it would only be in the way.
            unlink(path.c_str());
            return JournalWriteProblem(runsFolder, std::generic_category().message(error));
        }
        // The journal's own name is on disk before any copy it names.
        const FileDescriptor folder(open(runsFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.IsOpen()) {
            fsync(folder.Get());
        }
        return journal;
    }
    return JournalWriteProblem(runsFolder, "no name is free");
}

RunJournal::RunJournal(RunHeader header, std::string folder, int fd)
    : m_header(std::move(header)), m_folder(std::move(folder)), m_fd(fd) {
    struct stat info {};
    if (fstat(m_fd, &info) == 0) {
        m_device = info.st_dev;
    }
}

RunJournal::~RunJournal() {
    close(m_fd);
}

std::string RunJournal::Path() const {
    return JoinPath(m_folder, m_header.id + std::string(kJournalSuffix));
}

ReplacedFiles* RunJournal::Keeper() {
    if (!m_keeperLooked) {
        m_keeperLooked = true;
        auto place = FindKeepingPlace(m_header.destFolder, m_header.id);
        if (auto* found = std::get_if<KeepingPlace>(&place)) {
            m_keeper = std::make_unique<ReplacedFiles>(std::move(*found));
            if (const int error = m_keeper->OpenError()) {
                m_keepingError = "cannot open " + m_keeper->Place().filesFolder + ": " +
                                 std::generic_category().message(error);
                m_keeper.reset();
            }
        } else {
            m_keepingError = std::get<std::string>(place);
        }
    }
    return m_keeper.get();
}

std::string RunJournal::Lines(std::span<const CopyRecord> records) {
    return JournalRecordLines(records);
}

std::string RunJournal::FolderLines(std::span<const std::string> madeFolders) {
    return JournalFolderLines(madeFolders);
}

std::string RunJournal::NamedLines(std::span<const NamedCopy> named) {
    return JournalNamedLines(named);
}

int RunJournal::Write(std::string lines, bool sync) {
    const std::lock_guard lock(m_mutex);
    // Records that did not all reach the journal name no copy: none is named after them.
    const int error = WriteLines(lines, sync);
    m_recorded = m_recorded || (error == 0 && !lines.empty());
    return error;
}

std::string RunJournal::WriteProblem() const {
    return JournalWriteProblem(m_folder, std::generic_category().message(Error()));
}

int RunJournal::WriteLines(std::string_view lines, bool sync) {
    if (m_error == 0 && !lines.empty()) {
        m_error = WriteAll(m_fd, lines);
        if (m_error == 0 && sync && fdatasync(m_fd) != 0) {
            m_error = errno;
        }
    }
    return m_error;
}

int RunJournal::Sync() {
    const std::lock_guard lock(m_mutex);
    if (m_error == 0 && fdatasync(m_fd) != 0) {
        m_error = errno;
    }
    return m_error;
}

bool RunJournal::HasRecords() const {
    const std::lock_guard lock(m_mutex);
    return m_recorded;
}

bool RunJournal::Discard() {
    return unlink(Path().c_str()) == 0;
}

int RunJournal::Error() const {
    const std::lock_guard lock(m_mutex);
    return m_error;
}

std::optional<RunJournalContents> ReadRunJournal(const std::string& path, std::string* unreadable) {
    auto read = ReadRegularFile(path, kLargestJournal);
    if (const auto* unread = std::get_if<UnreadText>(&read)) {
        if (unreadable != nullptr) {
            *unreadable = UnreadTextReason(*unread, "a journal");
        }
        return std::nullopt;
    }
    return ParseRunJournal(std::get<std::string>(read));
}

std::vector<std::string> RunJournalPaths(const std::string& runsFolder) {
    std::vector<std::string> names;
    if (DIR* folder = opendir(runsFolder.c_str())) {
        while (const dirent* entry = readdir(folder)) {
            const std::string_view name = entry->d_name;
            // What is no regular file is no journal: a named pipe would stall its reader, a
            // device without end exhaust it. Looked at, not opened.
            struct stat info {};
            if (name.size() > kJournalSuffix.size() && name.ends_with(kJournalSuffix) &&
                fstatat(dirfd(folder), entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode)) {
                names.emplace_back(name);
            }
        }
        closedir(folder);
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> paths;
    paths.reserve(names.size());
    for (const std::string& name : names) {
        paths.push_back(JoinPath(runsFolder, name));
    }
    return paths;
}

int MarkUndone(const std::string& path) {
    return AppendLines(path, JournalMarkLine("undone", time(nullptr)));
}

int NoteRestored(const std::string& path, std::span<const NamedCopy> restored) {
    return AppendLines(path, JournalRestoredLines(restored));
}

int NoteGamelistsUndone(const std::string& path, std::span<const GamelistNote> undone) {
    std::string lines;
    for (const GamelistNote& note : undone) {
        lines += JournalGamelistNoteLine(note);
    }
    return AppendLines(path, lines);
}

std::optional<JournalAt> LastRunWithCopies(const std::string& runsFolder) {
    const std::vector<std::string> paths = RunJournalPaths(runsFolder);
    for (auto path = paths.rbegin(); path != paths.rend(); ++path) {
        if (auto run = ReadRunJournal(*path);
            run &&
            (!run->copies.empty() || !run->gamelistRecords.empty() || !run->damaged.empty())) {
            return JournalAt{*path, std::move(*run)};
        }
    }
    return std::nullopt;
}

void PruneRunJournals(const std::string& runsFolder, std::size_t kept) {
    const std::vector<std::string> paths = RunJournalPaths(runsFolder);
    if (paths.size() <= kept) {
        return;
    }
    for (std::size_t i = 0; i + kept < paths.size(); ++i) {
        const auto read = ReadRegularFile(paths[i], kLargestJournal);
        const std::string* text = std::get_if<std::string>(&read);
        if (text == nullptr) {
            continue; // a journal that cannot be read whole is left as it is
        }
        const std::string_view header = std::string_view(*text).substr(0, text->find('\n'));
        const bool pruned = text->find("\n{\"pruned\"") != std::string::npos;
        if (!pruned && !header.empty()) {
            ReplaceFile(paths[i],
                        std::string(header) + '\n' + JournalMarkLine("pruned", time(nullptr)));
        }
    }
}

} // namespace tallowick
