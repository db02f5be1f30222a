// SPDX-License-Identifier: MIT
#include "listing/file_listing.h"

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

// Eight bytes of a key from `offset` on as one number that orders as the bytes do; a key that
// ends before is padded with zeros, which the full comparison then tells apart.
std::uint64_t PrefixOf(const std::string& key, std::size_t offset) {
    std::uint64_t prefix = 0;
    for (std::size_t i = offset; i < offset + 8; ++i) {
        prefix = (prefix << 8U) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0U);
    }
    return prefix;
}

// The entries in the order of their paths folded to lower case. Each path is folded once, and
// the folded keys are sorted by the same algorithm and with the same outcomes of comparison as
// the paths by ComparePathsFolded: entries with equal keys end in the same order too.
void SortByFoldedPath(std::vector<FileEntry>& entries, bool descending) {
    struct Keyed {
        std::uint64_t prefix; ///< bytes after the common start: decides most comparisons
        std::string key;
        std::size_t entry;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::string key = entries[i].path;
        for (char& c : key) {
            c = static_cast<char>(FoldAsciiUpper(static_cast<unsigned char>(c)));
        }
        keyed.push_back({0, std::move(key), i});
    }
    // The paths of a folder share its path: the bytes that tell them apart come after it.
    const std::string_view first = keyed.empty() ? std::string_view() : keyed.front().key;
    std::size_t common = first.size();
    for (const Keyed& k : keyed) {
        const std::string_view key = std::string_view(k.key).substr(0, common);
        common = static_cast<std::size_t>(
            std::mismatch(key.begin(), key.end(), first.begin()).first - key.begin());
    }
    for (Keyed& k : keyed) {
        k.prefix = PrefixOf(k.key, common);
    }
    // std::string compares its bytes as unsigned, as ComparePathsFolded does.
    SortEntries(keyed, descending, [](const Keyed& a, const Keyed& b) {
        return a.prefix != b.prefix ? a.prefix < b.prefix : a.key < b.key;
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
