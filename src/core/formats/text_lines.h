// SPDX-License-Identifier: MIT
// What the readers of every format share about text: its lines, blank lines, the byte order mark
// some editors put first, and the names of the name columns. Apart so that each format's reader
// and the detection of formats take them from one place.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tallowick {

/// The name columns, as the headers of TSV and CSV name them.
inline constexpr std::array<std::string_view, 3> kColumnNames = {"ROM Name", "Closest Match",
                                                                 "New Name"};

/// The columns a listing laid out for a front end adds (see LayoutExtras): the target after the
/// New Name, and what the rows were laid out by at the end.
inline constexpr std::string_view kTargetColumn = "Target";
inline constexpr std::array<std::string_view, 3> kLayoutColumnNames = {"Layout", "System", "Media"};

/// What spreadsheets and editors on some systems put before the text of a UTF-8 file.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

inline std::string_view WithoutByteOrderMark(std::string_view text) {
    return text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size()) : text;
}

/// Takes away the byte order mark at the start of `text`, if there is one.
inline void DropByteOrderMark(std::string& text) {
    if (std::string_view(text).starts_with(kByteOrderMark)) {
        text.erase(0, kByteOrderMark.size());
    }
}

/// A line with no more than blanks; one with a tab is a row of TSV, if of names of blanks only.
inline bool IsBlank(std::string_view line) {
    return line.find_first_not_of(" \r") == std::string_view::npos;
}

/// Gives the lines of `text` one by one, with their numbers from 1; a line's end ("\n", or
/// "\r\n" from an editor) is not part of it.
class Lines {
public:
    explicit Lines(std::string_view text) : m_rest(text) {}

    bool Next(std::string_view& line) {
        if (m_rest.empty()) {
            return false;
        }
        const std::size_t end = std::min(m_rest.find('\n'), m_rest.size());
        line = m_rest.substr(0, end);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        m_rest.remove_prefix(std::min(end + 1, m_rest.size()));
        ++m_number;
        return true;
    }
    std::size_t Number() const { return m_number; }

private:
    std::string_view m_rest;
    std::size_t m_number = 0;
};

} // namespace tallowick
