// SPDX-License-Identifier: MIT
#include "rows/score_text.h"

#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

namespace tallowick {
namespace {

// Each score must print as the fewest digits that read back as the same float: 2.0F prints without
// a point, and the float one step above 1.25F needs all eight digits, "1.2500001".
TEST(ScoreTextTest, ShortestTextThatReadsBackAsTheStoredScore) {
    struct Case {
        float score;
        const char* expected;
    };
    const Case cases[] = {
        {2.0F, "2"},
        {1.25F, "1.25"},
        {1.625F, "1.625"},
        {1.7142857F, "1.7142857"},
        {1.6800001F, "1.6800001"},
        {std::nextafter(1.25F, 2.0F), "1.2500001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const std::string text = ScoreText(c.score);
        EXPECT_EQ(text, c.expected);
        // Reading the text back with strtof must give the stored float exactly, not just a value
        // close to it.
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), c.score);
    }
}

} // namespace
} // namespace tallowick
