// SPDX-License-Identifier: MIT
// What the tests of each format share: the text rows are written as, and the rows a plan read
// from a text holds, with their lines, to compare whole.
#pragma once

#include "formats/row_writer.h"
#include "plan/plan_reader.h"

#include <cstddef>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace tallowick {

inline std::string Written(const std::vector<ResultRow>& rows, RowFormat format) {
    std::ostringstream out;
    WriteRows(out, rows, format);
    return out.str();
}

struct Names {
    std::size_t line;
    std::string romName;
    std::string closestMatch;
    std::string newName;
    bool operator==(const Names&) const = default;
};

inline void PrintTo(const Names& n, std::ostream* out) {
    *out << n.line << ": " << n.romName << " | " << n.closestMatch << " | " << n.newName;
}

inline std::vector<Names> RowsOf(const Plan& plan) {
    std::vector<Names> rows;
    for (std::size_t i = 0; i < plan.RowCount(); ++i) {
        rows.push_back({plan.lines[i], std::string(plan.romNames[i]),
                        std::string(plan.copies[i].source), std::string(plan.copies[i].newName)});
    }
    return rows;
}

inline std::vector<std::size_t> ProblemLines(const Plan& plan) {
    std::vector<std::size_t> lines;
    for (const PlanProblem& p : plan.problems) {
        lines.push_back(p.line);
    }
    return lines;
}

} // namespace tallowick
