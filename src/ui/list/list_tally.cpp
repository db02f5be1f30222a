// SPDX-License-Identifier: MIT
// The counts of the review and the rules they count by; see list_tally.h.
#include "ui/list/list_tally.h"

#include "rows/plain_name.h"

tallowick::MatchBand ReviewBandOf(const ListRow& row, double doubtfulBelow) {
    if (row.matchOrigin == MatchOrigin::Chosen && row.HasMatch()) {
        return tallowick::MatchBand::Chosen;
    }
    return tallowick::BandOf(row.result, doubtfulBelow);
}

bool IsNewNameUnusable(const ListRow& row) {
    return row.HasMatch() && tallowick::PlainFileNameError(row.result.newName).has_value();
}

std::string CopiedName(const tallowick::ResultRow& row, std::string_view newName) {
    if (row.system.empty()) {
        return std::string(newName);
    }
    // A New Name with a '/' in it is unusable, never counted: no two rows' keys meet by chance.
    return row.system + '/' + row.media + '/' + std::string(newName);
}

void ListTally::Clear() {
    m_uses.Clear();
    m_counts = {};
}

void ListTally::SetDoubtfulBelow(double score, std::span<const ListRow> rows) {
    m_doubtfulBelow = score;
    m_counts.doubtful = 0;
    for (const ListRow& row : rows) {
        m_counts.doubtful += Band(row) == tallowick::MatchBand::Doubtful ? 1 : 0;
    }
}

bool ListTally::IsNewNameUsedTwice(const ListRow& row) const {
    return row.HasMatch() && RowsCopyingTo(CopiedName(row.result, row.result.newName)) > 1;
}

ListCounts ListTally::Counts(int rows) const {
    ListCounts counts = m_counts;
    counts.rows = rows;
    counts.unmatched = rows - counts.matched;
    counts.newNamesUsedTwice = m_uses.NamesUsedTwice();
    counts.rowsWithNewNameUsedTwice = m_uses.RowsWithNameUsedTwice();
    return counts;
}

void ListTally::Count(RowId id, const ListRow& row, int sign) {
    const tallowick::MatchBand band = Band(row);
    const bool unusable = IsNewNameUnusable(row);
    m_counts.matched += tallowick::IsMatched(band) ? sign : 0;
    m_counts.doubtful += band == tallowick::MatchBand::Doubtful ? sign : 0;
    m_counts.unusableNewNames += unusable ? sign : 0;
    const bool handMade =
        row.matchOrigin == MatchOrigin::Chosen || row.newNameOrigin == NewNameOrigin::Edited;
    m_counts.handMade += handMade ? sign : 0;
    // Only a matched row is copied, so only its New Name can be in the way of another's; a name
    // that cannot be a file name is never copied to.
    if (row.HasMatch() && !unusable) {
        if (sign > 0) {
            m_uses.Add(id, CopiedName(row.result, row.result.newName));
        } else {
            m_uses.Remove(id, CopiedName(row.result, row.result.newName));
        }
    }
}
