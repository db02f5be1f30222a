// SPDX-License-Identifier: MIT
// What the window says of rows of a collection whose pairs of folders it does not know, as when
// a collection's list is opened before its job was run: their art cannot be found, so nothing
// is done with them.
#pragma once

#include <QString>

/// Why nothing is done with such rows, and what to do: to follow "Nothing was copied: ".
QString RowsWithoutTheirPairsText();
