// SPDX-License-Identifier: MIT
// The rows that copy to each New Name; see new_name_uses.h.
#include "ui/list/new_name_uses.h"

#include <algorithm>
#include <iterator>

namespace {

/// A key to look a name up with, without a copy of it; valid while `name` is.
QByteArray KeyOf(std::string_view name) {
    return QByteArray::fromRawData(name.data(), static_cast<qsizetype>(name.size()));
}

} // namespace

void NewNameUses::Add(RowId id, std::string_view name) {
    auto found = m_rows.find(KeyOf(name));
    if (found == m_rows.end()) {
        found = m_rows.insert(QByteArray(name.data(), static_cast<qsizetype>(name.size())), {});
    }
    std::vector<RowId>& rows = *found;
    const std::size_t before = rows.size();
    rows.push_back(id);
    Count(rows, id, before);
}

void NewNameUses::Remove(RowId id, std::string_view name) {
    // The name keeps its entry once no row uses it: rows deleted are often put back by an
    // undo, and an entry taken out and made anew for each of them would cost most of the time
    // they take to count.
    std::vector<RowId>& rows = *m_rows.find(KeyOf(name));
    const std::size_t before = rows.size();
    rows.erase(std::find(rows.begin(), rows.end(), id));
    Count(rows, id, before);
}

void NewNameUses::Clear() {
    m_rows.clear();
    m_namesUsedTwice = 0;
    m_rowsWithNameUsedTwice = 0;
    m_crossed.clear();
}

int NewNameUses::RowsCopyingTo(std::string_view name) const {
    const auto rows = m_rows.constFind(KeyOf(name));
    return rows == m_rows.cend() ? 0 : static_cast<int>(rows->size());
}

void NewNameUses::Count(std::vector<RowId>& rows, RowId id, std::size_t before) {
    const std::size_t after = rows.size();
    const auto usedTwice = [](std::size_t uses) { return uses > 1 ? 1 : 0; };
    m_namesUsedTwice += usedTwice(after) - usedTwice(before);
    m_rowsWithNameUsedTwice +=
        static_cast<int>(usedTwice(after) * after) - static_cast<int>(usedTwice(before) * before);
    if (usedTwice(after) != usedTwice(before)) {
        // The one other row of the name now shares it, or no longer does.
        std::copy_if(rows.begin(), rows.end(), std::back_inserter(m_crossed),
                     [id](RowId other) { return other != id; });
    }
}
