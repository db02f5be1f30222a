// SPDX-License-Identifier: MIT
// The review's view of the rows as a whole: how far each row's match can be trusted (its band
// under the doubtful threshold), which New Names rows share, and the counts of both, kept as rows
// come, change and go, so that the counts line and the filters never walk the whole list.
#pragma once

#include "matching/match_band.h"
#include "ui/list/list_row.h"
#include "ui/list/new_name_uses.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

/// What the rows of the list hold, counted.
struct ListCounts {
    int rows = 0;
    int matched = 0;           ///< rows with a match, the doubtful ones included
    int doubtful = 0;          ///< matches proposed with a score below the doubtful threshold
    int unmatched = 0;         ///< rows without a match
    int newNamesUsedTwice = 0; ///< New Names that more than one matched row would copy to
    int rowsWithNewNameUsedTwice = 0; ///< the matched rows that copy to those
    int unusableNewNames = 0;         ///< matched rows whose New Name cannot be a file name
    int handMade = 0; ///< rows whose match the user chose or whose New Name the user edited
};

/// The band of the row's match in the review, when matches proposed below `doubtfulBelow` are
/// doubtful: a match the user chose is in a band of its own, never doubtful; the others as the
/// core bands a row (see tallowick::BandOf: a match by title is never doubtful either).
tallowick::MatchBand ReviewBandOf(const ListRow& row, double doubtfulBelow);
/// True when the row has a match and a New Name that cannot be a file name.
bool IsNewNameUnusable(const ListRow& row);
/// What the row copies to when its New Name is `newName`, as far as it can meet another row's
/// copy: the name itself, or in a collection's job "<system>/<media>/<name>", since each pair's
/// copies go to a folder of their own.
std::string CopiedName(const tallowick::ResultRow& row, std::string_view newName);

/// The counts of a list's rows and the New Names they copy to, told of every row as it comes
/// (Add) and goes (Remove); a changed row is removed as it was and added as it became.
class ListTally {
public:
    using RowId = NewNameUses::RowId;

    void Add(RowId id, const ListRow& row) { Count(id, row, +1); }
    void Remove(RowId id, const ListRow& row) { Count(id, row, -1); }
    void Clear();

    /// Matches proposed below `score` are doubtful from now on; `rows` are all the list's rows,
    /// counted again.
    void SetDoubtfulBelow(double score, std::span<const ListRow> rows);
    double DoubtfulBelow() const { return m_doubtfulBelow; }
    tallowick::MatchBand Band(const ListRow& row) const {
        return ReviewBandOf(row, m_doubtfulBelow);
    }

    /// True when the row's match would copy to the same New Name as another row's.
    bool IsNewNameUsedTwice(const ListRow& row) const;
    /// How many matched rows copy to `newName`.
    int RowsCopyingTo(std::string_view newName) const { return m_uses.RowsCopyingTo(newName); }
    /// The counts of a list of `rows` rows.
    ListCounts Counts(int rows) const;
    /// See NewNameUses::TakeCrossed.
    std::vector<RowId> TakeCrossed() { return m_uses.TakeCrossed(); }

private:
    /// Adds what the row holds to the counts (`sign` +1), or takes it away (-1).
    void Count(RowId id, const ListRow& row, int sign);

    double m_doubtfulBelow = tallowick::kDefaultDoubtfulBelow;
    NewNameUses m_uses;  ///< of the matched rows with a usable New Name
    ListCounts m_counts; ///< all but `rows`, `unmatched` and the names used twice
};
