// SPDX-License-Identifier: MIT
// The file a review is kept in while it is made, held locked by the window that makes it, so
// that another window never offers it back while its owner lives. The records it holds are
// review_record.h's; this knows files, locks and syncs only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

/// The folder reviews are kept in: $XDG_STATE_HOME/tallowick/reviews, else
/// ~/.local/state/tallowick/reviews.
std::string ReviewsFolder();

/// A review's file, open and locked (flock) for as long as the object lives. Closing it, by
/// its end or a kill, lets the lock go; only Remove takes the file away.
class ReviewFile {
public:
    /// A new file of its own in `folder` (made when missing), locked: the file, or why it
    /// could not be made.
    static std::variant<ReviewFile, std::string> Create(const std::string& folder);
    /// The reviews of `folder` that no living window holds, each locked now by the object
    /// given, the one written last first. Files a killed window left half made are removed.
    static std::vector<ReviewFile> ClaimUnowned(const std::string& folder);

    ReviewFile(ReviewFile&& other) noexcept;
    ReviewFile& operator=(ReviewFile&& other) noexcept;
    ReviewFile(const ReviewFile&) = delete;
    ReviewFile& operator=(const ReviewFile&) = delete;
    ~ReviewFile();

    const std::string& Path() const { return m_path; }
    /// Every byte the file holds; nothing when it cannot be read.
    std::optional<std::string> ReadAll() const;
    /// Adds `records` at the end and syncs them to the disk; gives why when that failed.
    std::string Append(std::string_view records);
    /// Puts `text` in place of what the file holds, all at once: a kill at any time leaves the
    /// old text or the new one whole. Gives why when that failed (the old text is then kept).
    std::string Replace(std::string_view text);
    /// Takes the file away and lets its lock go.
    void Remove();

private:
    ReviewFile(std::string path, int fd) : m_path(std::move(path)), m_fd(fd) {}

    std::string m_path;
    int m_fd = -1; ///< owned; -1 once moved from or removed
};
