// SPDX-License-Identifier: MIT
#include "child_process.h"
#include "listing/file_listing.h"
#include "temp_dir.h"

#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace tallowick {
namespace {

using testing_support::TempDir;

TEST(StripTrailingSeparatorTest, RemovesTrailingSeparatorsOnly) {
    struct Case {
        std::string path;
        std::string expected;
    };
    // Only runs of '/' at the very end are removed. A blank after the last '/' ends the name, so
    // nothing is stripped there.
    const Case cases[] = {
        {"/games/roms/", "/games/roms"},
        {"/srv/roms//", "/srv/roms"},
        {"relative/", "relative"},
        // White space is part of a name: "/x/ " is the folder " " inside "/x".
        {"/x/ /", "/x/ "},
        {"/x/ ", "/x/ "},
        {"/x//  ", "/x//  "},
        {"/x/ \t\n\v\f\r", "/x/ \t\n\v\f\r"},
        {"/x ", "/x "},
        {"/x/ y", "/x/ y"},
        {"  ", "  "},
        // Only the six ASCII blanks count: a no-break space (0xA0) is a name byte.
        {"/x/\xA0", "/x/\xA0"},
        // A backslash is an ordinary name byte, never a separator.
        {"a\\/", "a\\"},
        {"C:\\x\\", "C:\\x\\"},
        {"\\", "\\"},
        {"", ""},
        {"name", "name"},
        // The root keeps its one separator, whatever stood after it.
        {"/", "/"},
        {"//", "/"},
        {"///", "/"},
        {"/  ", "/  "},
        {"/ /", "/ "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("path '" + c.path + "'");
        std::string path = c.path;
        // Works in place on its argument.
        StripTrailingSeparator(path);
        EXPECT_EQ(path, c.expected);
    }
}

std::vector<std::string> SortedPaths(const CFileListing& listing) {
    // Sorting keeps comparisons independent of the order in which the file system returns names.
    auto paths = PathsOf(listing);
    std::sort(paths.begin(), paths.end());
    return paths;
}

// A linear search by full path, returning nullptr when no entry has that path.
const FileEntry* FindEntry(const CFileListing& listing, const std::string& path) {
    const auto found = std::find_if(listing.m_entries.begin(), listing.m_entries.end(),
                                    [&](const FileEntry& entry) { return entry.path == path; });
    return found == listing.m_entries.end() ? nullptr : &*found;
}

class FileListingTest : public testing::Test {
protected:
    // Lists m_dir the way the program does with the given flags.
    CFileListing List(bool includeFiles, bool includeFolders) const {
        CFileListing listing;
        // false lists this folder alone, without collecting its subfolders.
        listing.SetFolder(m_dir.Path(), false);
        // "*.*" also matches names without a dot, as PatternSelectsNames shows.
        EXPECT_TRUE(listing.Find("*.*", includeFiles, includeFolders));
        return listing;
    }

    // A fresh temporary folder for each test, which the test fills and then lists.
    TempDir m_dir;
};

TEST_F(FileListingTest, FilesAndFoldersAsTheFlagsAsk) {
    m_dir.AddFile("game.zip", "data");
    m_dir.AddFile(".hidden");
    m_dir.AddFile("README");
    m_dir.AddFolder("sub");
    m_dir.AddFile("sub/inner.zip");
    m_dir.AddFolder(".config");
    const std::string file = m_dir / "game.zip";
    const std::string hidden = m_dir / ".hidden";
    const std::string noDot = m_dir / "README";
    const std::string sub = m_dir / "sub";
    const std::string hiddenSub = m_dir / ".config";

    struct Case {
        const char* name;
        bool includeFiles;
        bool includeFolders;
        std::vector<std::string> expected;
    };
    // Dot-names are listed like any other, and nothing inside "sub" appears. Neither "." nor ".."
    // is listed, since each expected list holds only the created names.
    const Case cases[] = {
        {"files only: subfolders and their contents stay out", true, false, {hidden, file, noDot}},
        {"folders only", false, true, {hiddenSub, sub}},
        {"both", true, true, {hidden, hiddenSub, file, noDot, sub}},
        {"neither", false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CFileListing listing = List(c.includeFiles, c.includeFolders);
        auto expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(SortedPaths(listing), expected);
        for (const FileEntry& entry : listing.m_entries) {
            // Only the two created folders may be flagged as folders, both in isFolder and in the
            // attribute bit.
            const bool folder = entry.path == sub || entry.path == hiddenSub;
            EXPECT_EQ(entry.isFolder, folder) << entry.path;
            EXPECT_EQ((entry.attributes & kAttributeFolder) != 0, folder) << entry.path;
        }
    }
}

TEST_F(FileListingTest, NamesComeBackByteForByte) {
    // Every byte sequence the file system allows must come back unchanged: control bytes, invalid
    // UTF-8, backslash, blanks at either end, a leading '-', wildcard bytes, and 255-byte names
    // (251 'x' plus ".png" is also 255).
    const std::vector<std::string> names = {
        "with space.png",
        "tab\there.png",
        "new\nline.png",
        "carriage\rreturn.png",
        "Game [!].png",
        "Game (USA).png",
        "\xFF\xFE.png",    // not UTF-8
        "caf\xC3\xA9.png", // UTF-8
        "back\\slash.png", // an ordinary byte here
        "trailing blank ", // kept, not trimmed
        " leading blank.png",
        "-dash.png",
        "*.*",                 // wildcard bytes in a name are just bytes
        std::string(255, 'n'), // the longest name the file system allows
        std::string(251, 'x') + ".png",
    };
    std::vector<std::string> expected;
    for (const std::string& name : names) {
        m_dir.AddFile(name);
        // Each expected path is the folder and the name joined by one '/'.
        expected.push_back(m_dir.Path() + '/' + name);
    }
    std::sort(expected.begin(), expected.end());

    EXPECT_EQ(SortedPaths(List(true, false)), expected);
}

TEST_F(FileListingTest, PatternSelectsNames) {
    m_dir.AddFile("a.png");
    m_dir.AddFile("b.zip");
    m_dir.AddFile("no_dot");
    struct Case {
        const char* pattern;
        std::vector<std::string> expected; // sorted
    };
    // '?' matches one byte, so "n?_*" takes "no_dot". "*" and "*.*" list the same three names.
    const Case cases[] = {
        {"*.*", {m_dir / "a.png", m_dir / "b.zip", m_dir / "no_dot"}},
        {"*", {m_dir / "a.png", m_dir / "b.zip", m_dir / "no_dot"}},
        {"*.png", {m_dir / "a.png"}},
        {"n?_*", {m_dir / "no_dot"}},
        {"*.gif", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        CFileListing listing;
        listing.SetFolder(m_dir.Path(), false);
        EXPECT_TRUE(listing.Find(c.pattern, true, false));
        EXPECT_EQ(SortedPaths(listing), c.expected);
    }
}

TEST_F(FileListingTest, TrailingSeparatorsAreStrippedAndTheJointIsOneSlash) {
    m_dir.AddFile("a.zip");
    CFileListing listing;
    // The three trailing '/' are stripped on entry. m_strFolder and the folder list hold the bare
    // path, and the entry is joined to it with one '/'.
    listing.SetFolder(m_dir.Path() + "///", false);
    EXPECT_EQ(listing.m_strFolder, m_dir.Path());
    EXPECT_EQ(listing.m_folders, std::vector<std::string>{m_dir.Path()});
    listing.Find("*.*", true, false);
    EXPECT_EQ(PathsOf(listing), std::vector<std::string>{m_dir / "a.zip"});
}

// A folder named with blanks only is a folder of its own, not its parent.
TEST_F(FileListingTest, FolderNamedWithBlanksIsListedAsItself) {
    m_dir.AddFile("parent.zip");
    m_dir.AddFolder(" ");
    m_dir.AddFile(" /inside.zip");
    CFileListing listing;
    // The trailing '/' is stripped down to the folder " ", not past it to the parent, whose
    // "parent.zip" must not appear.
    RelistFolder(listing, m_dir / " /");
    EXPECT_EQ(PathsOf(listing), std::vector<std::string>{m_dir / " /inside.zip"});
    EXPECT_TRUE(listing.m_problems.empty());
}

TEST(FileListingRootTest, RootFolderIsListedWithASingleSlash) {
    CFileListing listing;
    listing.SetFolder("/", false);
    // The root keeps its '/', and entries below it are joined without doubling it, giving "/tmp"
    // rather than "//tmp".
    EXPECT_EQ(listing.m_folders, std::vector<std::string>{"/"});
    EXPECT_TRUE(listing.Find("*.*", false, true));
    // The test takes /tmp as a folder every run can expect to find under the root in a
    // folders-only listing.
    ASSERT_NE(FindEntry(listing, "/tmp"), nullptr);
    for (const FileEntry& entry : listing.m_entries) {
        EXPECT_NE(entry.path.substr(0, 2), "//") << entry.path;
    }
}

TEST(FileListingEmptyFolderTest, EmptyFolderStringListsNothing) {
    for (const bool includeSubfolders : {false, true}) {
        SCOPED_TRACE(includeSubfolders ? "with subfolders" : "without subfolders");
        CFileListing listing;
        listing.SetFolder("", includeSubfolders);
        // An empty path is kept as the one folder to list. Listing it succeeds and finds nothing
        // rather than failing.
        EXPECT_EQ(listing.m_folders, std::vector<std::string>{""});
        EXPECT_TRUE(listing.Find("*.*", true, true));
        EXPECT_TRUE(listing.m_entries.empty());
    }
    std::vector<std::string> folders;
    EXPECT_TRUE(CollectSubfolders(folders, ""));
    EXPECT_TRUE(folders.empty());
}

TEST_F(FileListingTest, UnreadableFoldersContributeNothing) {
    m_dir.AddFile("plain.txt");
    struct Case {
        const char* name;
        std::string folder;
        int error;
    };
    const Case cases[] = {
        {"missing", m_dir / "missing", ENOENT},
        {"a file, not a folder", m_dir / "plain.txt", ENOTDIR},
        // opendir fails with ENOTDIR here, for root too.
        {"below a file", m_dir / "plain.txt/sub", ENOTDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFileListing listing;
        // A pre-filled entry shows that Find appends, and that a failed folder removes nothing
        // already listed.
        listing.m_entries = {FileEntry{.path = "kept"}};
        listing.SetFolder(c.folder, true);
        // With subfolders asked for, the folder is still recorded even though it cannot be read.
        EXPECT_EQ(listing.m_folders, std::vector<std::string>{c.folder});
        EXPECT_TRUE(listing.Find("*.*", true, true));
        ASSERT_EQ(listing.m_entries.size(), 1U);
        EXPECT_EQ(listing.m_entries[0].path, "kept");
        // One problem is reported per unreadable folder, carrying the folder's path and the errno
        // opendir gave.
        ASSERT_EQ(listing.m_problems.size(), 1U);
        EXPECT_EQ(listing.m_problems[0].kind, ListingProblem::Kind::FolderNotListed);
        EXPECT_EQ(listing.m_problems[0].path, c.folder);
        EXPECT_EQ(listing.m_problems[0].error, c.error);
        EXPECT_TRUE(AnyFolderNotListed(listing.m_problems));
    }
}

// A folder that may be read but not searched gives its names, but no entry can be looked at:
// each is reported, none is dropped unsaid. As a user other than root, whom nothing stops.
TEST_F(FileListingTest, EntriesThatCannotBeExaminedAreReported) {
    const std::string shots = m_dir.AddFolder("shots");
    m_dir.AddFile("shots/a.png");
    m_dir.AddFile("shots/b.png");
    // Mode 0744 lets the owner do anything, while others may read names but not search. The child
    // runs as another user, so names come back but examining each entry fails with EACCES.
    ASSERT_EQ(chmod(shots.c_str(), 0744), 0);
    // The parent must be searchable for that other user to reach "shots" at all.
    ASSERT_EQ(chmod(m_dir.Path().c_str(), 0755), 0);

    for (const EntryDetail detail : {EntryDetail::All, EntryDetail::NamesAndTypes}) {
        SCOPED_TRACE(detail == EntryDetail::All ? "all details" : "names and types");
        const testing_support::ChildRun child =
            testing_support::RunInChild(testing_support::GiveUpRoot, [&] {
                CFileListing listing;
                RelistFolder(listing, shots + '/', detail);
                std::string seen = std::to_string(listing.m_entries.size()) + " entries";
                for (const ListingProblem& problem : listing.m_problems) {
                    seen += "; " + problem.path + ": " + problem.Reason();
                }
                return seen;
            });

        // prepared is false when the child could not drop root; the test then stops here instead
        // of checking nothing.
        ASSERT_TRUE(child.prepared) << "cannot give up root in a child process here";
        ASSERT_TRUE(child.finished);
        // In the order read, which is the file system's.
        const std::string a = "; " + shots + "/a.png: cannot examine the file: Permission denied";
        const std::string b = "; " + shots + "/b.png: cannot examine the file: Permission denied";
        // With either level of detail, no entry is kept and both files are reported.
        EXPECT_TRUE(child.text == "0 entries" + a + b || child.text == "0 entries" + b + a)
            << child.text;
    }
}

// The folder is opened as given, not with the '/' its entries' paths get, which would take it
// past the system's limit.
TEST_F(FileListingTest, FolderPathOneByteUnderTheLimitIsListed) {
    std::string folder = m_dir.Path();
    while (folder.size() < PATH_MAX - 1) {
        // Pieces of "/d..." up to 200 bytes long are added, and the last piece is cut so the path
        // ends at PATH_MAX - 1. With PATH_MAX at 4096 and a path of 4000 bytes, length is 94, and
        // the piece with its '/' is 95 bytes, giving 4095.
        const std::size_t length = std::min<std::size_t>(200, PATH_MAX - 2 - folder.size());
        folder += '/' + std::string(std::max<std::size_t>(length, 1), 'd');
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0) << folder.size();
    }
    // One byte under the limit leaves room for the NUL that open needs within PATH_MAX.
    ASSERT_EQ(folder.size(), static_cast<std::size_t>(PATH_MAX - 1));
    // The file's own path is too long for the system: it is reached through its folder.
    const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folderFd, 0);
    // openat with the folder's descriptor creates the file by its short name, so the too-long full
    // path is never passed to the system.
    const int file = openat(folderFd, "a.zip", O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(file, 0);
    close(file);

    CFileListing listing;
    // With the trailing '/', the given path is exactly PATH_MAX bytes, so the listing must strip
    // it before opening the folder.
    RelistFolder(listing, folder + '/');

    // The entry's path is five bytes over PATH_MAX, yet it is still kept whole as a string.
    EXPECT_EQ(PathsOf(listing), std::vector<std::string>{folder + "/a.zip"});
    EXPECT_TRUE(listing.m_problems.empty());
    unlinkat(folderFd, "a.zip", 0); // a path too long for the temporary folder's clean-up
    close(folderFd);
}

TEST_F(FileListingTest, FolderWithoutReadPermissionContributesNothing) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "permission bits do not stop root; the ENOTDIR cases cover the failure";
    }
    const std::string locked = m_dir.AddFolder("locked");
    m_dir.AddFile("locked/inside.txt");
    // Mode 0 denies every access to a user other than root.
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    CFileListing listing;
    listing.SetFolder(locked, true);
    EXPECT_TRUE(listing.Find("*.*", true, true));
    // Permissions are restored before the checks, so the temporary folder can be removed
    // afterwards.
    chmod(locked.c_str(), 0755);
    EXPECT_TRUE(listing.m_entries.empty());
    // The folder itself is still recorded; collecting subfolders simply found none to add.
    EXPECT_EQ(listing.m_folders, std::vector<std::string>{locked});
}

TEST_F(FileListingTest, SetFolderTwiceListsBoth) {
    const std::string first = m_dir.AddFolder("first");
    const std::string second = m_dir.AddFolder("second");
    m_dir.AddFile("first/one.zip");
    m_dir.AddFile("second/two.zip");
    CFileListing listing;
    listing.SetFolder(first, false);
    listing.SetFolder(second + "/", false);
    EXPECT_EQ(listing.m_strFolder, second);
    // Each SetFolder appends to m_folders in call order, while m_strFolder holds only the latest
    // folder, stripped of its '/'.
    EXPECT_EQ(listing.m_folders, (std::vector<std::string>{first, second}));
    listing.Find("*.*", true, false);
    EXPECT_EQ(PathsOf(listing),
              (std::vector<std::string>{first + "/one.zip", second + "/two.zip"}));

    // Find appends; the clear operations empty one list each.
    listing.Find("*.*", true, false);
    // A second Find over the same folders lists each file again: 2 files times 2 calls gives 4
    // entries.
    EXPECT_EQ(listing.m_entries.size(), 4U);
    // ClearEntries leaves the folder list alone. After ClearFolders, Find has nothing to search
    // yet still succeeds.
    EXPECT_TRUE(listing.ClearEntries());
    EXPECT_TRUE(listing.m_entries.empty());
    EXPECT_EQ(listing.m_folders.size(), 2U);
    EXPECT_TRUE(listing.ClearFolders());
    EXPECT_TRUE(listing.m_folders.empty());
    EXPECT_TRUE(listing.Find("*.*", true, false));
    EXPECT_TRUE(listing.m_entries.empty());
}

// True when every folder comes right after the whole of its own subtree: depth first, each
// folder after its subfolders.
bool IsDepthFirstPostOrder(const std::vector<std::string>& folders) {
    for (std::size_t i = 0; i < folders.size(); ++i) {
        // Folder i's subtree is every folder starting with its path plus '/'; the '/' keeps "A/B"
        // from claiming "A/BC".
        const std::string prefix = folders[i] + '/';
        const auto below = [&](const std::string& f) { return f.starts_with(prefix); };
        const auto count =
            static_cast<std::size_t>(std::count_if(folders.begin(), folders.end(), below));
        // With count folders below folder i, they must be exactly the count entries just before
        // it. For {"A/B/D", "A/B", "A/C"} at i = 1, count is 1 and entry 0 is below, so the list
        // passes.
        if (count > i || !std::all_of(folders.begin() + static_cast<std::ptrdiff_t>(i - count),
                                      folders.begin() + static_cast<std::ptrdiff_t>(i), below)) {
            return false;
        }
    }
    return true;
}

TEST_F(FileListingTest, CollectSubfoldersWalksDepthFirst) {
    for (const char* folder : {"A", "A/B", "A/B/D", "A/B/D/E", "A/C", "A/C/F", "A/G"}) {
        m_dir.AddFolder(folder);
    }
    m_dir.AddFile("A/B/file.zip");
    const std::string a = m_dir / "A";

    std::vector<std::string> folders;
    EXPECT_TRUE(CollectSubfolders(folders, a));
    auto sorted = folders;
    std::sort(sorted.begin(), sorted.end());
    // The walk yields every folder below A, but not A itself and no file.
    EXPECT_EQ(sorted, (std::vector<std::string>{a + "/B", a + "/B/D", a + "/B/D/E", a + "/C",
                                                a + "/C/F", a + "/G"}));
    EXPECT_TRUE(IsDepthFirstPostOrder(folders)) << testing::PrintToString(folders);

    CFileListing listing;
    listing.SetFolder(a + "/", true);
    ASSERT_FALSE(listing.m_folders.empty());
    // With subfolders asked for, SetFolder puts A last, after its whole subtree, so m_folders
    // holds the subfolders plus one.
    EXPECT_EQ(listing.m_folders.back(), a);
    EXPECT_EQ(listing.m_folders.size(), folders.size() + 1);
    EXPECT_TRUE(IsDepthFirstPostOrder(listing.m_folders));
    listing.Find("*.*", true, false);
    EXPECT_EQ(PathsOf(listing), std::vector<std::string>{a + "/B/file.zip"});
}

TEST(DepthFirstCheckTest, RejectsParentBeforeChildAndSplitSubtrees) {
    EXPECT_TRUE(IsDepthFirstPostOrder({"A/B/D", "A/B", "A/C"}));
    // Parent first: "A/B" at index 0 has one folder below it, and count 1 > i 0.
    EXPECT_FALSE(IsDepthFirstPostOrder({"A/B", "A/B/D", "A/C"}));
    // Split subtree: "A/B" at index 2 has "A/B/D" below it, but the entry just before it is "A/C".
    EXPECT_FALSE(IsDepthFirstPostOrder({"A/B/D", "A/C", "A/B"}));
}

TEST_F(FileListingTest, CollectSubfoldersOfAnUnreadableFolderAppendsNothing) {
    m_dir.AddFile("plain.txt");
    std::vector<std::string> folders = {"earlier"};
    // Both calls succeed and append nothing, leaving what was already in the list.
    EXPECT_TRUE(CollectSubfolders(folders, m_dir / "missing"));
    EXPECT_TRUE(CollectSubfolders(folders, m_dir / "plain.txt/sub"));
    EXPECT_EQ(folders, std::vector<std::string>{"earlier"});
}

// Declared here because the test below uses it before its definition further down.
void ExpectLinksAsWhatTheyPointTo(const CFileListing& listing, const TempDir& dir);

TEST_F(FileListingTest, LinksAreListedAsWhatTheyPointTo) {
    m_dir.AddFile("target.png", "12345");
    m_dir.AddFolder("folder");
    m_dir.AddLink("to-file.png", "target.png");
    m_dir.AddLink("to-folder", "folder");
    m_dir.AddLink("dangling.png", "nowhere.png");
    m_dir.AddLink("self", "self"); // a loop: resolving it fails with ELOOP

    for (const EntryDetail detail : {EntryDetail::All, EntryDetail::NamesAndTypes}) {
        SCOPED_TRACE(detail == EntryDetail::All ? "all details" : "names and types");
        CFileListing listing;
        listing.SetFolder(m_dir.Path(), false);
        // The fourth argument chooses the level of detail; both levels must resolve links the same
        // way.
        listing.Find("*.*", true, true, detail);
        ExpectLinksAsWhatTheyPointTo(listing, m_dir);
    }
}

// The names and types alone, as the lookup lists folders, give the same entries in the same
// order as a full listing; the other details come on request, and a sort by time or size asks.
TEST_F(FileListingTest, NamesAndTypesGiveTheSameEntriesAndTheRestOnRequest) {
    m_dir.AddFile("b.png", "12345");
    m_dir.AddFile("A.png", "1");
    m_dir.AddFolder("sub");
    m_dir.AddLink("link.png", "b.png");
    CFileListing full;
    CFileListing quick;
    RelistFolder(full, m_dir.Path());
    RelistFolder(quick, m_dir.Path(), EntryDetail::NamesAndTypes);
    // The paths must match in the same order, not merely as the same set.
    EXPECT_EQ(PathsOf(quick), PathsOf(full));
    const FileEntry* plain = FindEntry(quick, m_dir / "b.png");
    ASSERT_NE(plain, nullptr);
    // Without details, size stays 0 and detailsKnown stays false until they are asked for.
    EXPECT_FALSE(plain->detailsKnown);
    EXPECT_EQ(plain->size, 0U);
    // A link's details are filled at once, even at this level.
    EXPECT_TRUE(FindEntry(quick, m_dir / "link.png")->detailsKnown) << "a link is examined";

    // FillDetails brings every entry to what the full listing holds: the same size, attributes and
    // time.
    EXPECT_TRUE(quick.FillDetails());
    for (std::size_t i = 0; i < full.m_entries.size(); ++i) {
        SCOPED_TRACE(full.m_entries[i].path);
        EXPECT_TRUE(quick.m_entries[i].detailsKnown);
        EXPECT_EQ(quick.m_entries[i].size, full.m_entries[i].size);
        EXPECT_EQ(quick.m_entries[i].attributes, full.m_entries[i].attributes);
        EXPECT_EQ(quick.m_entries[i].lastWriteTime, full.m_entries[i].lastWriteTime);
    }

    CFileListing bySize;
    RelistFolder(bySize, m_dir.Path(), EntryDetail::NamesAndTypes);
    // The front entry's size of 5 shows that the sort fetched the sizes the names-only listing
    // lacked; with every size still 0, it would read 0.
    bySize.Sort(kSortBySize, true);
    EXPECT_EQ(bySize.m_entries.front().size, 5U);
}

void ExpectLinksAsWhatTheyPointTo(const CFileListing& listing, const TempDir& dir) {
    // Six entries: the target file, the folder and the four links.
    EXPECT_EQ(listing.m_entries.size(), 6U);
    struct Case {
        const char* name;
        bool isFolder;
    };
    const Case cases[] = {
        {"to-file.png", false},
        {"to-folder", true},
        {"dangling.png", false},
        {"self", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FileEntry* entry = FindEntry(listing, dir / c.name);
        ASSERT_NE(entry, nullptr);
        // A link takes the type of its target. A dangling link and a looping one, having nothing
        // to resolve to, are listed as files.
        EXPECT_EQ(entry->isFolder, c.isFolder);
        EXPECT_EQ((entry->attributes & kAttributeFolder) != 0, c.isFolder);
    }
    // The link's size is its target's 5 bytes, not the length of the link itself.
    EXPECT_EQ(FindEntry(listing, dir / "to-file.png")->size, 5U);
}

TEST_F(FileListingTest, SubfolderWalkDoesNotFollowLinks) {
    m_dir.AddFolder("top");
    m_dir.AddFolder("top/sub");
    m_dir.AddLink("top/sub/up", "..");  // back to top: following it would never end
    m_dir.AddLink("top/sub/here", "."); // to itself
    m_dir.AddLink("top/self", "self");
    m_dir.AddFile("top/sub/shot.png");
    const std::string top = m_dir / "top";

    CFileListing listing;
    listing.SetFolder(top, true);
    // Only the real subfolder is walked: the links up, here and self are not entered, and top
    // comes last, after its subtree.
    EXPECT_EQ(listing.m_folders, (std::vector<std::string>{top + "/sub", top}));
    EXPECT_TRUE(listing.Find("*.*", true, true));
    // The links still appear as entries of their folders, so refusing to walk them hides nothing.
    EXPECT_EQ(SortedPaths(listing),
              (std::vector<std::string>{top + "/self", top + "/sub", top + "/sub/here",
                                        top + "/sub/shot.png", top + "/sub/up"}));
}

} // namespace
} // namespace tallowick
