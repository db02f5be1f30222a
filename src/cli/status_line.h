// SPDX-License-Identifier: MIT
// A line of progress on standard error, for the long steps of the command line (the lookups of a
// collection, a copy): at a terminal one line redrawn in place and wiped before other text is
// written; elsewhere a line every few seconds, so that a log is not flooded.
#pragma once

#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>

namespace tallowick::cli {

class StatusLine {
public:
    using Clock = std::chrono::steady_clock;

    StatusLine(std::ostream& err, bool terminal) : m_err(err), m_terminal(terminal) {}

    /// Whether a new line is to be shown now: at a terminal every 100 ms, elsewhere every 5 s.
    bool Due() const;
    /// Shows `line` in place of the one shown, or below it away from a terminal.
    void Show(const std::string& line);
    /// Wipes the line shown at a terminal, if any.
    void Clear();

private:
    static constexpr std::chrono::milliseconds kRedrawEvery{100};
    static constexpr std::chrono::seconds kLineEvery{5};

    std::ostream& m_err;
    bool m_terminal;
    Clock::time_point m_lastShown;
    std::size_t m_shownWidth = 0; ///< columns of the line on screen; 0 when none is
};

} // namespace tallowick::cli
