// SPDX-License-Identifier: MIT
#include "listing/file_listing.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tallowick {
namespace {

// Reduces a comparison result to -1, 0 or 1, so the tests check only the sign of
// ComparePathsFolded and not its size. For example, Sign(-7) is 0 - 1 = -1.
int Sign(int value) {
    return (value > 0) - (value < 0);
}

// Each case is checked in both argument orders, so the comparison must also be antisymmetric. In
// the last case, after folding 'A2' against 'a10' comes down to '2' (0x32) against '1' (0x31),
// which gives +1.
TEST(ComparePathsFoldedTest, FoldsOnlyAsciiUpperCase) {
    struct Case {
        std::string_view a;
        std::string_view b;
        int expected; // sign of the comparison
    };
    const Case cases[] = {
        {"ABC", "abc", 0},
        {"abc", "ABC", 0},
        {"ab", "abc", -1},
        {"", "", 0},
        {"", "a", -1},
        {"/r/_x", "/r/Ax", -1}, // '_' (0x5F) against 'a' (0x61) after
                                // folding
        {"/r/_x", "/r/ax", -1},
        {"[x", "A", -1},      // '[' (0x5B) lies between 'Z' and 'a' and is not
                              // folded
        {"@", "a", -1},       // nor is '@' (0x40), just below 'A'
        {"\xC9", "\xE9", -1}, // bytes from 0x80 up keep their values: no folding
        {"z", "\xC9", -1},    // and come after every ASCII letter
        {"Z", "\x80", -1},
        {"A2", "a10", 1}, // plain bytes, no numeric order
    };
    // SCOPED_TRACE labels any failure with the pair being compared, since many cases share one
    // pair of EXPECTs.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " <=> " + std::string(c.b));
        EXPECT_EQ(Sign(ComparePathsFolded(c.a, c.b)), c.expected);
        // Swapping the arguments must flip the sign. For the equal cases -0 is still 0, so they
        // must also compare equal backwards.
        EXPECT_EQ(Sign(ComparePathsFolded(c.b, c.a)), -c.expected);
    }
}

// Builds an entry whose time and size default to 0. Tests that give only a path therefore leave
// those keys tied and have no effect on them.
FileEntry Entry(std::string path, std::uint64_t lastWriteTime = 0, std::uint64_t size = 0) {
    FileEntry entry;
    entry.path = std::move(path);
    entry.lastWriteTime = lastWriteTime;
    entry.size = size;
    return entry;
}

// Projects entries to their paths in list order, so one vector comparison checks the whole order,
// repeated paths included.
std::vector<std::string> Paths(const std::vector<FileEntry>& entries) {
    std::vector<std::string> paths;
    for (const FileEntry& entry : entries) {
        paths.push_back(entry.path);
    }
    return paths;
}

// kHigh is 2^32, one past the largest 32-bit value. Values on both sides of it make both 32-bit
// halves of a 64-bit key matter.
constexpr std::uint64_t kHigh = std::uint64_t{1} << 32;

TEST(ListingSortTest, OrdersByEachKey) {
    // Paths, times and sizes all differ within each list, so every expected order is the only
    // right one.
    const std::vector<FileEntry> mixed = {
        Entry("/r/b.png", 30, 5),
        Entry("/r/_z.png", 10, 1),
        Entry("/r/C.png", 20, 2),
        Entry("/r/a.png", 40, 3),
    };
    // Traced ascending: 0xFFFFFFFF < kHigh < kHigh + 1 < kHigh + 0x80000000. The last entry's low
    // half has its top bit set, so a signed compare of that half would wrongly put it first.
    const std::vector<FileEntry> times = {
        Entry("high1-low0", kHigh),
        Entry("high0-lowmax", 0xFFFF'FFFFU),
        Entry("high1-lowtop", kHigh + 0x8000'0000U),
        Entry("high1-low1", kHigh + 1),
    };
    // 5 * (kHigh / 4) is 5 * 2^30 = 5368709120, which is above kHigh + 1 = 4294967297. Only a full
    // 64-bit compare orders these two correctly, and the same holds for UINT64_MAX at the top.
    const std::vector<FileEntry> sizes = {
        Entry("five-gib", 0, 5 * (kHigh / 4)),
        Entry("zero", 0, 0),
        Entry("four-gib-plus-one", 0, kHigh + 1),
        Entry("max", 0, UINT64_MAX),
    };
    // key is a plain int, so the table can pass values outside the named sort keys.
    struct Case {
        const char* name;
        std::vector<FileEntry> entries;
        int key;
        bool descending;
        std::vector<std::string> expected;
    };
    // In path order, '_' (0x5F) sorts before the folded 'a', and 'C' folds to 'c', which puts it
    // after 'b'. The keys 0, 4 and -1 must keep the input order and still make Sort return true.
    const Case cases[] = {
        {"path ascending",
         mixed,
         kSortByPath,
         false,
         {"/r/_z.png", "/r/a.png", "/r/b.png", "/r/C.png"}},
        {"path descending",
         mixed,
         kSortByPath,
         true,
         {"/r/C.png", "/r/b.png", "/r/a.png", "/r/_z.png"}},
        {"time ascending",
         mixed,
         kSortByLastWriteTime,
         false,
         {"/r/_z.png", "/r/C.png", "/r/b.png", "/r/a.png"}},
        {"time descending",
         mixed,
         kSortByLastWriteTime,
         true,
         {"/r/a.png", "/r/b.png", "/r/C.png", "/r/_z.png"}},
        {"size ascending",
         mixed,
         kSortBySize,
         false,
         {"/r/_z.png", "/r/C.png", "/r/a.png", "/r/b.png"}},
        {"size descending",
         mixed,
         kSortBySize,
         true,
         {"/r/b.png", "/r/a.png", "/r/C.png", "/r/_z.png"}},
        {"time: the high half decides first, then the low half unsigned",
         times,
         kSortByLastWriteTime,
         false,
         {"high0-lowmax", "high1-low0", "high1-low1", "high1-lowtop"}},
        {"size: all 64 bits count",
         sizes,
         kSortBySize,
         false,
         {"zero", "four-gib-plus-one", "five-gib", "max"}},
        {"key 0 leaves the order", mixed, 0, false, Paths(mixed)},
        {"key 4 leaves the order", mixed, 4, true, Paths(mixed)},
        {"a negative key leaves the order", mixed, -1, false, Paths(mixed)},
        {"empty list", {}, kSortByPath, false, {}},
        {"one entry", {Entry("only")}, kSortBySize, true, {"only"}},
    };
    // Each case gets a new listing whose entries are set directly, so no state carries over from
    // one case to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFileListing listing;
        listing.m_entries = c.entries;
        // Sort must return true for every case in the table, including unknown keys, the empty
        // list and a single entry.
        EXPECT_TRUE(listing.Sort(c.key, c.descending));
        EXPECT_EQ(Paths(listing.m_entries), c.expected);
    }
}

// Every entry is named "f", so only the sizes tell entries apart. The two sizes of 5 must both
// come first when sorting descending.
TEST(ListingSortTest, EqualSizesDescending) {
    CFileListing listing;
    for (const std::uint64_t size : {1, 5, 2, 5}) {
        listing.m_entries.push_back(Entry("f", 0, size));
    }
    listing.Sort(kSortBySize, true);
    std::vector<std::uint64_t> sizes;
    for (const FileEntry& entry : listing.m_entries) {
        sizes.push_back(entry.size);
    }
    EXPECT_EQ(sizes, (std::vector<std::uint64_t>{5, 5, 2, 1}));
}

// "/r/ABC" and "/r/abc" compare equal once folded, so either order between them is accepted. Both
// must still be present, and they must sit between "/r/a" (a shorter prefix, so it comes first)
// and "/r/b".
TEST(ListingSortTest, CaseVariantsOfOnePathSortAsEqual) {
    CFileListing listing;
    listing.m_entries = {Entry("/r/b"), Entry("/r/ABC"), Entry("/r/a"), Entry("/r/abc")};
    listing.Sort(kSortByPath, false);
    const auto paths = Paths(listing.m_entries);
    ASSERT_EQ(paths.size(), 4U);
    EXPECT_EQ(paths[0], "/r/a");
    EXPECT_EQ(ComparePathsFolded(paths[1], "/r/abc"), 0);
    EXPECT_EQ(ComparePathsFolded(paths[2], "/r/abc"), 0);
    EXPECT_NE(paths[1], paths[2]);
    EXPECT_EQ(paths[3], "/r/b");
}

// Sorting by path gives exactly the order that std::sort gives with ComparePathsFolded, equal
// keys included: thousands of paths that share long beginnings (past the eight bytes that decide
// most comparisons), differ only in case, repeat, or lie in other folders.
TEST(ListingSortTest, PathOrderIsThatOfComparePathsFolded) {
    // A fixed seed keeps the 3000 generated paths the same on every run.
    std::mt19937 random(11);
    // Returns one byte of `from`, picked uniformly by index.
    const auto pick = [&](std::string_view from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
    };
    std::vector<FileEntry> entries;
    for (int i = 0; i < 3000; ++i) {
        // One path in 50 goes under a different folder. Among the rest, a multiple of 7 uses a
        // case variant of "sub" that folds equal to it. i = 0 takes the first branch.
        std::string path = i % 50 == 0 ? "/R/Other/" : i % 7 == 0 ? "/r/SuB/" : "/r/sub/";
        path += i % 3 == 0 ? "Super Mario " : "super mario ";
        // Suffixes of 0 to 6 bytes from a small alphabet make many paths identical and many others
        // differ only in letter case.
        const int length = std::uniform_int_distribution<int>(0, 6)(random);
        for (int k = 0; k < length; ++k) {
            // The alphabet holds '_', '[' and '@', which sit around the letters without folding,
            // and 0xC9, which keeps its value above all ASCII.
            path += pick("aAbB_[@Zz\xC9.");
        }
        entries.push_back(Entry(path));
    }
    // "/r/sub" and "/r/sub/" are prefixes of generated paths, so they test that a shorter prefix
    // sorts first.
    entries.push_back(Entry("/r/sub"));
    entries.push_back(Entry("/r/sub/"));
    for (const bool descending : {false, true}) {
        SCOPED_TRACE(descending ? "descending" : "ascending");
        std::vector<FileEntry> expected = entries;
        // Descending uses order > 0 instead of negating the ascending test. Negating would turn <
        // into >=, which is not a strict weak ordering as std::sort requires.
        std::sort(expected.begin(), expected.end(), [&](const FileEntry& a, const FileEntry& b) {
            const int order = ComparePathsFolded(a.path, b.path);
            return descending ? order > 0 : order < 0;
        });
        CFileListing listing;
        listing.m_entries = entries;
        listing.Sort(kSortByPath, descending);
        EXPECT_EQ(Paths(listing.m_entries), Paths(expected));
    }
}

// Sort must leave the folder fields unchanged: m_strFolder keeps "/z", and m_folders stays in its
// unsorted order {"/z", "/a"}.
TEST(ListingSortTest, LeavesTheFoldersAlone) {
    CFileListing listing;
    listing.m_strFolder = "/z";
    listing.m_folders = {"/z", "/a"};
    listing.m_entries = {Entry("/z/b"), Entry("/z/a")};
    listing.Sort(kSortByPath, false);
    EXPECT_EQ(listing.m_strFolder, "/z");
    EXPECT_EQ(listing.m_folders, (std::vector<std::string>{"/z", "/a"}));
}

} // namespace
} // namespace tallowick
