// SPDX-License-Identifier: MIT
// The words a saved list writes for what was decided by hand; see listed_row.h.
#include "rows/listed_row.h"

#include <array>

namespace tallowick {

namespace {

constexpr std::array<std::string_view, 4> kWords = {"", "match", "name", "both"};

} // namespace

std::string_view DecidedByHandWord(DecidedByHand decided) {
    return kWords[static_cast<std::size_t>(decided)];
}

std::optional<DecidedByHand> ParseDecidedByHand(std::string_view word) {
    for (std::size_t i = 0; i < kWords.size(); ++i) {
        if (word == kWords[i]) {
            return static_cast<DecidedByHand>(i);
        }
    }
    return std::nullopt;
}

} // namespace tallowick
