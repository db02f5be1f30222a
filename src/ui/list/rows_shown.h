// SPDX-License-Identifier: MIT
// The filters of the Show menu by name, each with the rule that picks its rows: apart from the
// proxy, which takes any filter, and from the menu, which only names one.
#pragma once

#include "ui/list/row_filter_proxy.h"

class ResultListModel;

/// Which rows the result list shows; the others stay in the list, and "Go!" copies them too.
enum class RowsShown { All, Doubtful, WithoutMatch, NewNameUsedTwice, UnusableNewName };

/// The filter that shows `rows` of `model`; empty for all rows.
RowFilterProxy::RowFilter RowFilterFor(RowsShown rows, const ResultListModel& model);
