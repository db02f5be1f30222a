// SPDX-License-Identifier: MIT
#include "matching/source_index.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tallowick::detail {
namespace {

using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAreArray;
using ::testing::StartsWith;

// "S007": the letter, then the number in three digits.
std::string NameOf(char letter, int number) {
    std::string digits = std::to_string(number);
    return letter + std::string(3 - digits.size(), '0') + digits;
}

// Forty sources of one first byte, "S000" to "S039", five of another ("T000" to "T004"), and the
// scored names of the candidates NearestByName gives for a ROM name.
class NearestByNameTest : public ::testing::Test {
protected:
    static std::vector<std::string> Paths() {
        std::vector<std::string> paths;
        for (int i = 0; i < 40; ++i) {
            paths.push_back("/images/" + NameOf('S', i) + ".png");
        }
        for (int i = 0; i < 5; ++i) {
            paths.push_back("/images/" + NameOf('T', i) + ".png");
        }
        return paths;
    }

    std::vector<std::string> Nearest(std::string_view rom, std::size_t count) const {
        std::vector<std::string> names;
        for (const std::uint32_t candidate : m_index.NearestByName(rom, rom, count)) {
            names.emplace_back(m_index.ScoredName(m_index.Candidate(candidate)));
        }
        return names;
    }

    static std::vector<std::string> Range(char letter, int first, int count) {
        std::vector<std::string> names;
        for (int i = first; i < first + count; ++i) {
            names.push_back(NameOf(letter, i));
        }
        return names;
    }

    std::vector<std::string> m_paths = Paths();
    SourceIndex m_index{m_paths, false};
};

// The names around the ROM's place in byte order, as many as asked for, never past the ends of
// its group.
TEST_F(NearestByNameTest, GivesTheNamesAroundTheRomsPlaceWithinItsGroup) {
    struct Case {
        std::string_view rom;
        std::size_t count;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"S020 (USA)", 4, Range('S', 19, 4)}, // two before its place, two after
        {"S", 16, Range('S', 0, 16)},         // before the whole group
        {"Szz", 16, Range('S', 24, 16)},      // after it
        {"S039", 3, Range('S', 37, 3)},
        {"T002", 16, Range('T', 0, 5)}, // a group smaller than asked for: all of it
        {"U", 16, {}},                  // no group
    };
    for (const Case& c : cases) {
        EXPECT_THAT(Nearest(c.rom, c.count), ElementsAreArray(c.expected)) << c.rom;
    }
}

TEST_F(NearestByNameTest, IncludesTheNamesThatBeginAsTheRomsDoes) {
    const std::vector<std::string> nearest = Nearest("S031 (Europe)", 16);
    EXPECT_THAT(nearest, Contains("S031"));
    EXPECT_THAT(nearest, Each(StartsWith("S")));
}

} // namespace
} // namespace tallowick::detail
