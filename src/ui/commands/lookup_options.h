// SPDX-License-Identifier: MIT
// How the desktop program's lookups are run, a job of two folders or of a whole collection.
#pragma once

#include "matching/lookup_pass.h"

#include <QCheckBox>

/// The options of a lookup pass: the ranked candidates kept per row, as many as the number keys
/// can pick, and the names matched by title where "Match by title" is checked.
inline tallowick::LookupOptions LookupOptionsOf(const QCheckBox& matchByTitle) {
    constexpr std::size_t kCandidatesKept = 9;
    return {.candidates = kCandidatesKept,
            .mode = matchByTitle.isChecked() ? tallowick::MatchMode::Title
                                             : tallowick::MatchMode::Name};
}
