// SPDX-License-Identifier: MIT
// Which rows copy to each New Name, so that the list can tell at once the names that more than
// one row would copy to: a rule of the review kept apart from the rows' storage.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QHash>

/// The rows that copy to each New Name, known by their own numbers, and how many names and rows
/// share a name with another row. Only names given to it count: the caller gives those of rows
/// that are copied.
class NewNameUses {
public:
    using RowId = std::uint32_t;

    /// Row `id` copies to `name` from now on.
    void Add(RowId id, std::string_view name);
    /// Row `id`, which copied to `name`, no longer does.
    void Remove(RowId id, std::string_view name);
    void Clear();

    /// How many rows copy to `name`.
    int RowsCopyingTo(std::string_view name) const;
    /// New Names that more than one row copies to.
    int NamesUsedTwice() const { return m_namesUsedTwice; }
    /// The rows that copy to those names.
    int RowsWithNameUsedTwice() const { return m_rowsWithNameUsedTwice; }
    /// The rows, other than those added or removed, whose name came to be shared or no longer
    /// is since this was last called: they show differently.
    std::vector<RowId> TakeCrossed() { return std::exchange(m_crossed, {}); }

private:
    void Count(std::vector<RowId>& rows, RowId id, std::size_t before);

    /// The rows of each name; a name keeps its entry once no row uses it (see Remove). Qt's
    /// open-addressed table: with a name per row, std::unordered_map's chains of nodes made a
    /// delete of many rows a fifth slower.
    QHash<QByteArray, std::vector<RowId>> m_rows;
    int m_namesUsedTwice = 0;
    int m_rowsWithNameUsedTwice = 0;
    std::vector<RowId> m_crossed;
};
