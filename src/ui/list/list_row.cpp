// SPDX-License-Identifier: MIT
// The rows of the result list and the rules that change one row; see list_row.h.
#include "ui/list/list_row.h"

#include "matching/match_score.h"
#include "ui/base/byte_names.h"

#include <algorithm>

#include <QCoreApplication>

namespace {

const std::string kNoText;

/// The New Name the lookup pass proposes for the ROM with `match` (none without a match).
std::string ProposedNewName(std::string_view romName, std::string_view match) {
    return tallowick::MakeResultRow(romName, match, 0.0F).newName;
}

QString Tr(const char* text) {
    return QCoreApplication::translate("ListRow", text);
}

// The text of a text column of `row`, const or not; nullptr when there is none.
template <typename Row> auto* TextOf(Row& row, int column) {
    switch (column) {
    case kColumnRomName:
        return &row.result.romName;
    case kColumnClosestMatch:
        return &row.result.closestMatch;
    case kColumnNewName:
        return &row.result.newName;
    default:
        break;
    }
    const int more = column - kColumnNewName - 1;
    return more >= 0 && more < static_cast<int>(row.moreTexts.size())
               ? &row.moreTexts[static_cast<std::size_t>(more)]
               : nullptr;
}

// The row's candidate named `fileName`, or nullptr.
const tallowick::Candidate* CandidateNamed(const ListRow& row, std::string_view fileName) {
    const auto found =
        std::ranges::find(row.result.candidates, fileName, &tallowick::Candidate::fileName);
    return found == row.result.candidates.end() ? nullptr : &*found;
}

/// The bytes of a text besides the string itself: none while it fits in the string.
std::size_t HeapBytes(const std::string& text) {
    return text.capacity() > std::string().capacity() ? text.capacity() + 1 : 0;
}

} // namespace

const std::string& ListRow::Text(int column) const {
    const std::string* text = TextOf(*this, column);
    return text != nullptr ? *text : kNoText;
}

std::string* ListRow::TextToChange(int column) {
    return TextOf(*this, column);
}

int ListRow::MatchRank() const {
    const tallowick::Candidate* match =
        HasMatch() ? CandidateNamed(*this, result.closestMatch) : nullptr;
    return match == nullptr ? 0 : static_cast<int>(match - result.candidates.data()) + 1;
}

ListRow MakeListRow(tallowick::ResultRow row, int romFolder, tallowick::DecidedByHand decided) {
    ListRow made{.result = std::move(row), .romFolder = romFolder};
    SetDecidedByHand(made, decided);
    return made;
}

QString MatchedByText(const ListRow& row) {
    if (!row.HasMatch()) {
        return {};
    }
    if (row.matchOrigin == MatchOrigin::Chosen) {
        return Tr("hand");
    }
    switch (row.result.matchedBy) {
    case tallowick::MatchKind::Exact:
        return Tr("exact name");
    case tallowick::MatchKind::Title:
        return Tr("title");
    case tallowick::MatchKind::Fuzzy:
    case tallowick::MatchKind::None:
        break;
    }
    return Tr("similar name");
}

tallowick::DecidedByHand DecidedByHandOf(const ListRow& row) {
    const bool match = row.matchOrigin == MatchOrigin::Chosen;
    const bool name = row.newNameOrigin == NewNameOrigin::Edited;
    using enum tallowick::DecidedByHand;
    return match && name ? Both : match ? Match : name ? Name : Nothing;
}

void SetDecidedByHand(ListRow& row, tallowick::DecidedByHand decided) {
    using enum tallowick::DecidedByHand;
    row.matchOrigin =
        decided == Match || decided == Both ? MatchOrigin::Chosen : MatchOrigin::Proposed;
    row.newNameOrigin =
        decided == Name || decided == Both ? NewNameOrigin::Edited : NewNameOrigin::Proposed;
}

float ScoreOfChoice(const ListRow& row, const QByteArray& fileName, bool ignoreBrackets) {
    if (const tallowick::Candidate* candidate = CandidateNamed(row, BytesView(fileName))) {
        return candidate->score;
    }
    return tallowick::ScoreOf(row.result.romName, BytesView(fileName), ignoreBrackets);
}

void ChooseMatch(ListRow& row, std::string_view fileName, float score) {
    row.result.closestMatch = fileName;
    row.result.score = fileName.empty() ? 0.0F : score;
    row.matchOrigin = MatchOrigin::Chosen;
    row.result.matchedBy = tallowick::MatchKind::None;
    if (row.newNameOrigin == NewNameOrigin::Proposed) {
        row.result.newName = ProposedNewName(row.result.romName, fileName);
    }
}

void Repropose(ListRow& row, const tallowick::ResultRow& proposal) {
    row.result.candidates = proposal.candidates;
    if (row.matchOrigin == MatchOrigin::Proposed) {
        row.result.closestMatch = proposal.closestMatch;
        row.result.score = proposal.score;
        row.result.matchedBy = proposal.matchedBy;
    }
    if (row.newNameOrigin == NewNameOrigin::Proposed) {
        row.result.newName = ProposedNewName(row.result.romName, row.result.closestMatch);
    }
}

bool SetText(ListRow& row, int column, std::string_view text) {
    std::string* now = row.TextToChange(column);
    if (now == nullptr) {
        return false;
    }
    if (column == kColumnNewName && *now != text) {
        row.newNameOrigin = NewNameOrigin::Edited;
    }
    *now = text;
    return true;
}

std::size_t ApproximateBytes(const ListRow& row) {
    const tallowick::ResultRow& result = row.result;
    std::size_t bytes = sizeof(ListRow) + HeapBytes(result.romName) +
                        HeapBytes(result.closestMatch) + HeapBytes(result.newName) +
                        result.candidates.capacity() * sizeof(tallowick::Candidate) +
                        row.moreTexts.capacity() * sizeof(std::string);
    for (const tallowick::Candidate& candidate : result.candidates) {
        bytes += HeapBytes(candidate.fileName);
    }
    for (const std::string& text : row.moreTexts) {
        bytes += HeapBytes(text);
    }
    return bytes;
}
