// SPDX-License-Identifier: MIT
#include "match_quality.h"

#include "matching/title_key.h"
#include "rows/name_parts.h"

#include <cctype>

namespace tallowick::accuracy {

namespace {

// Whether the folder holds an image named after the ROM.
bool HasImageOf(std::string_view romName, const std::unordered_set<std::string>& imageBaseNames) {
    // Checking both the thumbnail form and the plain base name lets one test serve folders that
    // rewrite the special characters and folders that keep them.
    return imageBaseNames.contains(ImageBaseNameFor(romName)) ||
           imageBaseNames.contains(std::string(BaseNameOf(romName)));
}

} // namespace

std::string ImageBaseNameFor(std::string_view romName) {
    return ThumbnailFormOf(BaseNameOf(romName));
}

std::string LooseTitleOf(std::string_view baseName) {
    std::string title;
    // Casting to unsigned char keeps isalnum and tolower defined for bytes above 127. Every
    // character that is not a letter or digit is dropped, so spaces and dots no longer tell two
    // spellings apart.
    for (const char c : WithoutTags(baseName)) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
            title += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return title;
}

Verdict JudgeRow(const ResultRow& row, const std::unordered_set<std::string>& imageBaseNames) {
    const std::string wanted = ImageBaseNameFor(row.romName);
    // With no match, the verdict only asks whether the folder has an image named after the ROM:
    // Missed if it has, else CorrectlyUnmatched.
    if (row.closestMatch.empty()) {
        return HasImageOf(row.romName, imageBaseNames) ? Verdict::Missed
                                                       : Verdict::CorrectlyUnmatched;
    }
    const std::string_view picked = BaseNameOf(row.closestMatch);
    if (picked == wanted || picked == BaseNameOf(row.romName)) {
        return Verdict::Right;
    }
    // Tags are stripped from the pick and from the thumbnail form of the ROM's name. A pick that
    // differs only in its tags is SameTitle; anything else is Wrong.
    return WithoutTags(picked) == WithoutTags(wanted) ? Verdict::SameTitle : Verdict::Wrong;
}

Tally Judge(const std::vector<ResultRow>& rows,
            const std::unordered_set<std::string>& imageBaseNames) {
    Tally tally;
    for (const ResultRow& row : rows) {
        const Verdict verdict = JudgeRow(row, imageBaseNames);
        switch (verdict) {
        case Verdict::Right:
            ++tally.right;
            break;
        case Verdict::SameTitle:
            ++tally.sameTitle;
            break;
        case Verdict::Wrong:
            ++tally.wrong;
            break;
        case Verdict::CorrectlyUnmatched:
            ++tally.correctlyUnmatched;
            break;
        case Verdict::Missed:
            ++tally.missed;
            break;
        }
        // This counts SameTitle and Wrong picks made while the ROM's own image was in the folder.
        const bool pickedAnother = verdict == Verdict::SameTitle || verdict == Verdict::Wrong;
        if (pickedAnother && HasImageOf(row.romName, imageBaseNames)) {
            ++tally.wrongWhereRightExists;
        }
        // Any matched row counts here, Right ones included, when the loose titles agree.
        if (!row.closestMatch.empty() &&
            LooseTitleOf(BaseNameOf(row.closestMatch)) == LooseTitleOf(BaseNameOf(row.romName))) {
            ++tally.looseTitleRight;
        }
    }
    return tally;
}

} // namespace tallowick::accuracy
