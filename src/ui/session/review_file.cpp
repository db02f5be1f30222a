// SPDX-License-Identifier: MIT
// A review's locked file; see review_file.h.
#include "ui/session/review_file.h"

#include "files/file_text.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace {

constexpr std::string_view kPrefix = "review-";
// The name a review's file is made under, which no window offers back: between its making and
// its lock, another window that looked for reviews would take a new file for one unowned.
constexpr std::string_view kMakingPrefix = ".making-";

std::string ErrorText(int error) {
    return std::generic_category().message(error);
}

/// A new file in `folder` under a name that is never offered back, open and locked; -1 when it
/// could not be made.
std::pair<std::string, int> MakeLockedFile(const std::string& folder) {
    std::string path = folder + "/" + std::string(kMakingPrefix) + std::string(kPrefix) + "XXXXXX";
    const int fd = mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) {
        return {std::move(path), -1};
    }
    // Nobody else takes such a name: the lock is had at once.
    flock(fd, LOCK_EX | LOCK_NB);
    return {std::move(path), fd};
}

/// The path a file made by MakeLockedFile takes to be a review: in the same folder, "review-"
/// and the same six letters.
std::string ReviewNameOf(const std::string& madePath) {
    const std::size_t slash = madePath.rfind('/');
    return madePath.substr(0, slash + 1) + madePath.substr(slash + 1 + kMakingPrefix.size());
}

/// Gives the made file its review's name, where no other file has it already.
bool NameReview(const std::string& madePath, const std::string& reviewPath) {
    if (renameat2(AT_FDCWD, madePath.c_str(), AT_FDCWD, reviewPath.c_str(), RENAME_NOREPLACE) ==
        0) {
        return true;
    }
    // A file system that cannot refuse to replace: a link cannot be made over a name either.
    if (errno != EINVAL || link(madePath.c_str(), reviewPath.c_str()) != 0) {
        return false;
    }
    unlink(madePath.c_str());
    return true;
}

/// True when `fd`, locked, is still the file at `path`: a window that compacted its review in
/// the meantime renamed a new file over it, which is the one it holds.
bool IsFileAt(int fd, const std::string& path) {
    struct stat opened {};
    struct stat named {};
    return fstat(fd, &opened) == 0 && stat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

/// Removes `entry`, a file being made, when no window makes it any longer: one was killed
/// between the making and the naming. One made a moment ago may not be locked yet, and stays.
void RemoveIfLeft(const std::filesystem::directory_entry& entry) {
    constexpr auto kLeftAfter = std::chrono::minutes(1);
    std::error_code error;
    const auto written = entry.last_write_time(error);
    if (error || std::filesystem::file_time_type::clock::now() - written < kLeftAfter) {
        return;
    }
    const int fd = open(entry.path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && IsFileAt(fd, entry.path())) {
        unlink(entry.path().c_str());
    }
    close(fd);
}

} // namespace

std::string ReviewsFolder() {
    const char* stateHome = std::getenv("XDG_STATE_HOME");
    if (stateHome != nullptr && stateHome[0] == '/') {
        return std::string(stateHome) + "/tallowick/reviews";
    }
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.local/state/tallowick/reviews";
}

std::variant<ReviewFile, std::string> ReviewFile::Create(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        return "the folder " + folder + " cannot be made (" + error.message() + ")";
    }
    // A name taken since (the random letters of another review's) is tried again.
    constexpr int kTries = 8;
    for (int tries = 1;; ++tries) {
        auto [made, fd] = MakeLockedFile(folder);
        if (fd < 0) {
            return "no file can be made in " + folder + " (" + ErrorText(errno) + ")";
        }
        std::string path = ReviewNameOf(made);
        if (NameReview(made, path)) {
            return ReviewFile(std::move(path), fd);
        }
        const int naming = errno;
        unlink(made.c_str());
        close(fd);
        if (naming != EEXIST || tries == kTries) {
            return "no file can be named in " + folder + " (" + ErrorText(naming) + ")";
        }
    }
}

std::vector<ReviewFile> ReviewFile::ClaimUnowned(const std::string& folder) {
    std::vector<std::pair<std::filesystem::file_time_type, ReviewFile>> claimed;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(kMakingPrefix) && entry.is_regular_file(error)) {
            RemoveIfLeft(entry);
        }
        if (!name.starts_with(kPrefix) || !entry.is_regular_file(error)) {
            continue;
        }
        std::string path = entry.path().string();
        const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            continue;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0 || !IsFileAt(fd, path)) {
            close(fd);
            continue;
        }
        claimed.emplace_back(entry.last_write_time(error), ReviewFile(std::move(path), fd));
    }
    std::stable_sort(claimed.begin(), claimed.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<ReviewFile> files;
    for (auto& [time, file] : claimed) {
        files.push_back(std::move(file));
    }
    return files;
}

ReviewFile::ReviewFile(ReviewFile&& other) noexcept
    : m_path(std::move(other.m_path)), m_fd(std::exchange(other.m_fd, -1)) {}

ReviewFile& ReviewFile::operator=(ReviewFile&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) {
            close(m_fd);
        }
        m_path = std::move(other.m_path);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

ReviewFile::~ReviewFile() {
    if (m_fd >= 0) {
        close(m_fd);
    }
}

std::optional<std::string> ReviewFile::ReadAll() const {
    std::string text;
    char buffer[1 << 16];
    for (off_t offset = 0;;) {
        const ssize_t got = pread(m_fd, buffer, sizeof buffer, offset);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            return text;
        }
        text.append(buffer, static_cast<std::size_t>(got));
        offset += got;
    }
}

std::string ReviewFile::Append(std::string_view records) {
    // O_APPEND is not set: the offset stays at the end, where every write of ours leaves it.
    int error = lseek(m_fd, 0, SEEK_END) < 0 ? errno : tallowick::WriteAll(m_fd, records);
    if (error == 0 && fdatasync(m_fd) != 0) {
        error = errno;
    }
    return error == 0 ? std::string() : ErrorText(error);
}

std::string ReviewFile::Replace(std::string_view text) {
    const std::string folder = std::filesystem::path(m_path).parent_path().string();
    auto [newPath, fd] = MakeLockedFile(folder);
    if (fd < 0) {
        return ErrorText(errno);
    }
    // Made under a name that is never offered and locked before it takes the review's: a window
    // that looks for reviews never finds it unowned.
    int error = tallowick::WriteAll(fd, text);
    if (error == 0 && (fsync(fd) != 0 || rename(newPath.c_str(), m_path.c_str()) != 0)) {
        error = errno;
    }
    if (error != 0) {
        unlink(newPath.c_str());
        close(fd);
        return ErrorText(error);
    }
    close(std::exchange(m_fd, fd));
    // The new name lasts through a power cut once the folder is synced too.
    if (const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        folderFd >= 0) {
        fsync(folderFd);
        close(folderFd);
    }
    return {};
}

void ReviewFile::Remove() {
    if (m_fd >= 0) {
        unlink(m_path.c_str());
        close(std::exchange(m_fd, -1));
    }
}
