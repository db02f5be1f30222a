// SPDX-License-Identifier: MIT
// The shortest text of a score; see score_text.h.
#include "rows/score_text.h"

#include <array>
#include <charconv>

namespace tallowick {

std::string ScoreText(float score) {
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), score);
    return {buffer.data(), result.ptr};
}

} // namespace tallowick
