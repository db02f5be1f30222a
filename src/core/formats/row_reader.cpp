// SPDX-License-Identifier: MIT
// What the readers share to read a row's score and what was decided by hand; see row_reader.h.
#include "formats/row_reader.h"

#include "output/text_encoders.h"

#include <charconv>

namespace tallowick {

// from_chars must take the whole text, and it skips no whitespace: "0.85" gives 0.85, while
// "0.85x", " 0.85", "" or a value out of a float's range give nothing.
std::optional<float> ParseScore(std::string_view text) {
    float score = 0.0F;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), score);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return score;
}

std::string NotAScore(std::string_view text) {
    return "the score '" + MessageText(text) + "' is no number";
}

std::string NotADecision(std::string_view text) {
    return "Decided by hand '" + MessageText(text) + "' is none of match, name, both or nothing";
}

std::optional<std::string> ReadScoreAndDecision(std::string_view score, std::string_view decided,
                                                ListedRow& row) {
    // An empty score leaves `row.row.score` as it was. The score is checked before the decision,
    // so a row where both are bad reports only the score. When the decision then fails, the score
    // has already been written into `row`.
    if (!score.empty()) {
        const auto value = ParseScore(score);
        if (!value) {
            return NotAScore(score);
        }
        row.row.score = *value;
    }
    const auto decision = ParseDecidedByHand(decided);
    if (!decision) {
        return NotADecision(decided);
    }
    row.decided = *decision;
    return std::nullopt;
}

} // namespace tallowick
