// SPDX-License-Identifier: MIT
// See status_line.h.
#include "cli/status_line.h"

#include <algorithm>

namespace tallowick::cli {

// At a terminal, redraws may come every 100 ms; in a log, a line only every 5 s. The time is
// measured from the last Show, not from the last call to Due.
bool StatusLine::Due() const {
    return Clock::now() - m_lastShown >=
           (m_terminal ? Clock::duration(kRedrawEvery) : Clock::duration(kLineEvery));
}

void StatusLine::Show(const std::string& line) {
    m_lastShown = Clock::now();
    if (m_terminal) {
        // '\r' returns to the start of the line. Spaces cover what remains of a wider earlier
        // line: 10 spaces when a 40-byte line is followed by a 30-byte one. Widths are counted in
        // bytes.
        m_err << '\r' << line
              << std::string(m_shownWidth > line.size() ? m_shownWidth - line.size() : 0, ' ')
              << std::flush;
        // The widest line so far is kept, so Clear wipes every column that was ever written.
        m_shownWidth = std::max(m_shownWidth, line.size());
    } else {
        m_err << line << '\n' << std::flush;
    }
}

// Away from a terminal m_shownWidth stays 0, so this writes nothing; lines already given their own
// newline need no wiping.
void StatusLine::Clear() {
    if (m_shownWidth > 0) {
        m_err << '\r' << std::string(m_shownWidth, ' ') << '\r' << std::flush;
        m_shownWidth = 0;
    }
}

} // namespace tallowick::cli
