// SPDX-License-Identifier: MIT
// The listing's sorts and the case-folded order of paths (see file_listing.h). A file of its own,
// as sorting a large folder by path is tuned work that has nothing of the reading in it.
#include "listing/file_listing.h"
#include "rows/name_parts.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace tallowick {

namespace {

constexpr unsigned char FoldAsciiUpper(unsigned char byte) {
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

template <typename Entry, typename Less>
void SortEntries(std::vector<Entry>& entries, bool descending, Less less) {
    if (descending) {
        std::sort(entries.begin(), entries.end(),
                  [&](const Entry& a, const Entry& b) { return less(b, a); });
    } else {
        std::sort(entries.begin(), entries.end(), less);
    }
}

} // namespace

int ComparePathsFolded(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char x = FoldAsciiUpper(static_cast<unsigned char>(a[i]));
        const unsigned char y = FoldAsciiUpper(static_cast<unsigned char>(b[i]));
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    if (a.size() == b.size()) {
        return 0;
    }
    return a.size() < b.size() ? -1 : 1;
}

namespace {

// How many leading bytes every path shares with the first once folded: the paths of a folder
// share its path, and the bytes that tell them apart come after it.
std::size_t FoldedCommonStart(const std::vector<FileEntry>& entries) {
    if (entries.empty()) {
        return 0;
    }
    const std::string_view first = entries.front().path;
    std::size_t common = first.size();
    for (const FileEntry& entry : entries) {
        const std::string_view path = entry.path;
        std::size_t i = 0;
        while (i < common && i < path.size() &&
               FoldAsciiUpper(static_cast<unsigned char>(path[i])) ==
                   FoldAsciiUpper(static_cast<unsigned char>(first[i]))) {
            ++i;
        }
        common = i;
    }
    return common;
}

// The entries in the order of their paths folded to lower case. Each path is folded once, past
// the start all paths share, into one block of text; the sort moves small records of an eight-
// byte prefix and a position, and compares the folded text only where the prefixes are equal.
// Every comparison has the outcome ComparePathsFolded gives the paths, and the algorithm is the
// same: entries with equal keys end in the same order too.
void SortByFoldedPath(std::vector<FileEntry>& entries, bool descending) {
    const std::size_t common = FoldedCommonStart(entries);
    std::size_t bytes = 0;
    for (const FileEntry& entry : entries) {
        bytes += entry.path.size() - common;
    }
    std::string folded(bytes, '\0');
    std::vector<std::size_t> starts;
    starts.reserve(entries.size() + 1);
    std::size_t end = 0;
    for (const FileEntry& entry : entries) {
        starts.push_back(end);
        const std::string_view tail = std::string_view(entry.path).substr(common);
        end = static_cast<std::size_t>(
            std::transform(
                tail.begin(), tail.end(), folded.begin() + static_cast<std::ptrdiff_t>(end),
                [](char c) {
                    return static_cast<char>(FoldAsciiUpper(static_cast<unsigned char>(c)));
                }) -
            folded.begin());
    }
    starts.push_back(end);
    const auto keyOf = [&](std::size_t entry) {
        return std::string_view(folded).substr(starts[entry], starts[entry + 1] - starts[entry]);
    };
    struct Keyed {
        std::uint64_t prefix; ///< decides most comparisons
        std::uint32_t entry;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        keyed.push_back({OrderedPrefix(keyOf(i)), static_cast<std::uint32_t>(i)});
    }
    // std::string_view compares its bytes as unsigned, as ComparePathsFolded does.
    SortEntries(keyed, descending, [&](const Keyed& a, const Keyed& b) {
        return a.prefix != b.prefix ? a.prefix < b.prefix : keyOf(a.entry) < keyOf(b.entry);
    });
    std::vector<FileEntry> sorted;
    sorted.reserve(entries.size());
    for (const Keyed& k : keyed) {
        sorted.push_back(std::move(entries[k.entry]));
    }
    entries = std::move(sorted);
}

} // namespace

bool CFileListing::Sort(int key, bool descending) {
    switch (key) {
    case kSortByPath:
        SortByFoldedPath(m_entries, descending);
        break;
    case kSortByLastWriteTime:
        FillDetails();
        SortEntries(m_entries, descending, [](const FileEntry& a, const FileEntry& b) {
            return a.lastWriteTime < b.lastWriteTime;
        });
        break;
    case kSortBySize:
        FillDetails();
        SortEntries(m_entries, descending,
                    [](const FileEntry& a, const FileEntry& b) { return a.size < b.size; });
        break;
    default:
        break;
    }
    return true;
}

} // namespace tallowick
