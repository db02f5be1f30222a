// SPDX-License-Identifier: MIT
// A row made from a match, and the words for how it matched; see result_row.h.
#include "rows/result_row.h"

#include "rows/name_parts.h"

namespace tallowick {

ResultRow MakeResultRow(std::string_view romName, std::string_view closestMatch, float score) {
    // Without a match the row has no New Name and a score of 0, whatever score is given.
    ResultRow row{std::string(romName), std::string(closestMatch), {}, 0.0F};
    if (!closestMatch.empty()) {
        row.newName = std::string(BaseNameOf(romName)).append(ExtensionOf(closestMatch));
        row.score = score;
        // Exact needs the match's base name byte for byte, case included, equal to the ROM's
        // trimmed base name: "Game .zip" and "Game.sfc" are exact. Title is never chosen here.
        row.matchedBy = BaseNameOf(closestMatch) == Trim(BaseNameOf(romName)) ? MatchKind::Exact
                                                                              : MatchKind::Fuzzy;
    }
    return row;
}

std::string_view MatchKindText(MatchKind kind) {
    switch (kind) {
    case MatchKind::Exact:
        return "exact";
    case MatchKind::Title:
        return "title";
    case MatchKind::Fuzzy:
        return "fuzzy";
    case MatchKind::None:
        // None has no word, so it falls through to the empty view.
        break;
    }
    return {};
}

std::optional<MatchKind> MatchKindNamed(std::string_view text) {
    for (const MatchKind kind : kMatchKinds) {
        // None is passed over, so an empty text names no kind.
        if (kind != MatchKind::None && text == MatchKindText(kind)) {
            return kind;
        }
    }
    return std::nullopt;
}

} // namespace tallowick
