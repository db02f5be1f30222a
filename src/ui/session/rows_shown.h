// SPDX-License-Identifier: MIT
#pragma once

/// Which rows the result list shows; the others stay in the list, and "Go!" copies them too.
enum class RowsShown { All, Doubtful, WithoutMatch, NewNameUsedTwice, UnusableNewName };
