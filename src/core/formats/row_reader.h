// SPDX-License-Identifier: MIT
// What the reader of every format gives what it reads to: the names of each row for a plan, or
// each row read whole for a saved list, and the lines it cannot read. The readers know the
// formats; what a plan or a list makes of the rows (which it refuses, which names it proposes)
// is theirs, behind these sinks.
#pragma once

#include "rows/listed_row.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tallowick {

/// A part of a plan or a list that could not be read.
struct PlanProblem {
    std::size_t line = 0;
    std::string reason;
};

/// Takes the lines a reader cannot read.
class ProblemSink {
public:
    virtual void Problem(std::size_t line, std::string reason) = 0;

protected:
    ~ProblemSink() = default;
};

/// What a row of a listing laid out for a front end says it was laid out by (see LayoutExtras),
/// as the text holds it; all empty for a row that says nothing of it.
struct LayoutFields {
    std::string_view layout;
    std::string_view system;
    std::string_view media;

    bool Empty() const { return layout.empty() && system.empty() && media.empty(); }
};

/// Takes the three names of each row of a plan, in the order of the text.
class NameRowSink : public ProblemSink {
public:
    /// The names of the row on `line`, and what it says it was laid out by: views that stay
    /// valid while the sink lives, of the text it was given or of what Keep kept. A row's
    /// target is never read: it follows from the New Name and the layout.
    virtual void Row(std::size_t line, std::string_view romName, std::string_view closestMatch,
                     std::string_view newName, const LayoutFields& layout) = 0;
    /// Keeps a name that the text does not hold as it is (a decoded JSON string) for as long as
    /// the sink lives, and gives a view of it.
    virtual std::string_view Keep(std::string_view name) = 0;

protected:
    ~NameRowSink() = default;
};

/// Takes each row of a saved list, read whole, in the order of the text.
class ListRowSink : public ProblemSink {
public:
    /// The row on `line`, or what of it could not be read (`problem`).
    virtual void Row(std::size_t line, ListedRow row, std::optional<std::string> problem) = 0;

protected:
    ~ListRowSink() = default;
};

/// A score as the writers write it (see ScoreText), or nothing for text that is no number.
std::optional<float> ParseScore(std::string_view text);

/// Why `text` is no score.
std::string NotAScore(std::string_view text);

/// Why `text` says nothing of what was decided by hand.
std::string NotADecision(std::string_view text);

/// Reads a row's score (none when empty) and what was decided by hand into `row`, as TSV and
/// CSV hold them; gives why they cannot be read.
std::optional<std::string> ReadScoreAndDecision(std::string_view score, std::string_view decided,
                                                ListedRow& row);

} // namespace tallowick
