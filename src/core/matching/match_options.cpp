// SPDX-License-Identifier: MIT
// The match modes' names; see match_options.h.
#include "matching/match_options.h"

#include <algorithm>
#include <array>

namespace tallowick {

namespace {

// The order here is the order AllMatchModes gives, Name first, and the order in which
// MatchModeNamed searches.
constexpr std::array kAllMatchModes = {MatchMode::Name, MatchMode::Title};

} // namespace

std::span<const MatchMode> AllMatchModes() {
    return kAllMatchModes;
}

std::string_view MatchModeName(MatchMode mode) {
    switch (mode) {
    case MatchMode::Name:
        return "name";
    case MatchMode::Title:
        return "title";
    }
    return {};
}

std::optional<MatchMode> MatchModeNamed(std::string_view name) {
    // The projection compares each mode's name with `name` for plain byte equality, so the lookup
    // is case-sensitive and any other name gives nullopt.
    const auto found = std::ranges::find(kAllMatchModes, name, MatchModeName);
    return found == kAllMatchModes.end() ? std::nullopt : std::optional(*found);
}

bool SaysHowRowsMatched(MatchMode mode) {
    return mode != MatchMode::Name;
}

} // namespace tallowick
