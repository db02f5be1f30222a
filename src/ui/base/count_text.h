// SPDX-License-Identifier: MIT
// Every count the user reads (in a message, a caption, a table) is written one way: in the
// user's digits, grouped as the locale groups them, so that "12,345 rows" reads the same in the
// counts line, a warning and the coverage table.
#pragma once

#include <concepts>
#include <type_traits>

#include <QLocale>
#include <QString>

/// `count` as the user reads a number: "12,345" in English.
template <std::integral Count> QString CountText(Count count) {
    if constexpr (std::is_signed_v<Count>) {
        return QLocale().toString(static_cast<qlonglong>(count));
    } else {
        return QLocale().toString(static_cast<qulonglong>(count));
    }
}
