// SPDX-License-Identifier: MIT
// What the tooltip of a row of the result list says: the row in full, however narrow its
// columns, with how its match was found and how far it can be trusted.
#pragma once

#include "matching/match_band.h"
#include "ui/list/list_row.h"

#include <QString>

/// The tooltip of `row`, as plain text made safe for a tooltip's rich text: its names, its ROM
/// folder (none when empty), its system and media type (in a collection's job), its match's score
/// in `band` with the doubtful threshold in force, and where its match stands among its candidates;
/// after its New Name, its `target` in the layout chosen (none when empty).
QString RowToolTip(const ListRow& row, const QString& romFolder, tallowick::MatchBand band,
                   double doubtfulBelow, const QString& target = {});
