// SPDX-License-Identifier: MIT
#include "rows/name_parts.h"

#include <gtest/gtest.h>

namespace tallowick {
namespace {

// One row of the table: a file name and the base and extension it must split into, so that base
// followed by extension gives the file name back in every case listed.
struct NamePartsCase {
    std::string_view fileName;
    std::string_view base;
    std::string_view extension;
};

// Lets gtest name a failing parameter by its file name rather than dumping the struct's bytes.
void PrintTo(const NamePartsCase& c, std::ostream* os) {
    *os << c.fileName;
}

class NamePartsTest : public testing::TestWithParam<NamePartsCase> {};

TEST_P(NamePartsTest, SplitsAtTheLastDot) {
    const auto& c = GetParam();
    EXPECT_EQ(BaseNameOf(c.fileName), c.base);
    EXPECT_EQ(ExtensionOf(c.fileName), c.extension);
}

// "Game Rev 1.1.zip" keeps its earlier dots in the base, ".hidden" is all extension because its
// only dot comes first, and "name." leaves "." as the extension.
INSTANTIATE_TEST_SUITE_P(Names, NamePartsTest,
                         testing::Values(NamePartsCase{"Game Rev 1.1.zip", "Game Rev 1.1", ".zip"},
                                         NamePartsCase{"README", "README", ""},
                                         NamePartsCase{".hidden", "", ".hidden"},
                                         NamePartsCase{"name.", "name", "."},
                                         NamePartsCase{"", "", ""}));

struct TagCase {
    std::string_view name;
    std::string_view withoutTags;
};

void PrintTo(const TagCase& c, std::ostream* os) {
    *os << c.name;
}

class WithoutTagsTest : public testing::TestWithParam<TagCase> {};

// A bracket cuts the name only when text comes before it: "(Proto) Foo" and "  [BIOS] x" come back
// untouched, untrimmed too, while the other names lose their tags and are then trimmed at both
// ends.
TEST_P(WithoutTagsTest, CutsAtTheFirstBracketAndTrims) {
    EXPECT_EQ(WithoutTags(GetParam().name), GetParam().withoutTags);
}

INSTANTIATE_TEST_SUITE_P(Names, WithoutTagsTest,
                         testing::Values(TagCase{"Game (USA) [!]", "Game"},
                                         TagCase{"Game [b1] (USA)", "Game"},
                                         TagCase{" Game \t", "Game"}, TagCase{"Game", "Game"},
                                         TagCase{"(Proto) Foo", "(Proto) Foo"},
                                         TagCase{"  [BIOS] x", "  [BIOS] x"}, TagCase{"", ""}));

// Only the ASCII white space characters are cut, so the byte \xA0 at either end stays.
TEST(TrimTest, TrimsOnlyAsciiWhiteSpace) {
    EXPECT_EQ(Trim("\t\n\v\f\r a b \r"), "a b");
    EXPECT_EQ(Trim("\xA0x\xA0"), "\xA0x\xA0");
}

// Only '/' separates, so a backslash stays part of the name, and a path ending in a slash has an
// empty file name.
TEST(FileNameOfTest, TakesTheTextAfterTheLastSlash) {
    EXPECT_EQ(FileNameOf("/roms/snes/Game.sfc"), "Game.sfc");
    EXPECT_EQ(FileNameOf("Game.sfc"), "Game.sfc");
    EXPECT_EQ(FileNameOf("a\\b.png"), "a\\b.png");
    EXPECT_EQ(FileNameOf("/roms/"), "");
}

// Trailing slashes are dropped before the last part is taken, but a path that is only "/" keeps
// its one slash and so has no folder name.
TEST(FolderNameOfTest, TakesTheLastPartWhateverSlashesEndThePath) {
    EXPECT_EQ(FolderNameOf("/roms/snes"), "snes");
    EXPECT_EQ(FolderNameOf("/roms/snes//"), "snes");
    EXPECT_EQ(FolderNameOf("snes/"), "snes");
    EXPECT_EQ(FolderNameOf("/"), "");
    EXPECT_EQ(WithoutTrailingSlashes("/"), "/");
}

} // namespace
} // namespace tallowick
