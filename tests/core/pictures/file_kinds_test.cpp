// SPDX-License-Identifier: MIT
// Pictures and videos told by the extension after a name's last dot, case aside.
#include "pictures/file_kinds.h"

#include <gtest/gtest.h>

namespace tallowick {
namespace {

TEST(FileKindsTest, TellsPicturesAndVideosByTheExtensionAfterTheLastDot) {
    const struct {
        std::string_view name;
        bool picture;
        bool video;
    } cases[] = {
        {"Game (USA).png", true, false}, {"Game (USA).JPEG", true, false},
        {"Game.Tga", true, false},       {"Game.mp4", false, true},
        {"Game.OGV", false, true},       {"Game.png.mp4", false, true},
        {"Game.mp4.txt", false, false},  {".png", true, false},
        {"png", false, false},           {"Game.", false, false},
        {"Game.pdf", false, false},      {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsPictureName(c.name), c.picture) << c.name;
        EXPECT_EQ(IsVideoName(c.name), c.video) << c.name;
    }
    EXPECT_EQ(LowerExtensionOf("Box.Front.WebP"), "webp");
    EXPECT_EQ(LowerExtensionOf("Game"), "");
}

} // namespace
} // namespace tallowick
