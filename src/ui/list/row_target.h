// SPDX-License-Identifier: MIT
// Where a row of the result list is copied to in a front end's layout, as the Target column and
// the row's tooltip say it. Apart from the model, so that the list shows what the copy run is
// handed: the rows laid out by the core.
#pragma once

#include "layouts/laid_out_rows.h"
#include "ui/list/list_row.h"

#include <QString>

/// The row's copy in `choice`'s layout, relative to the destination and its folders separated by
/// '/' ("Sega - Master System - Mark III/Named_Snaps/Game.png"); "skipped: REASON" for a row
/// the layout has no place for; "needs the system and the media type" (or either) while the
/// choice lacks what its layout needs (see MissingForLayout); empty for a row without a match.
QString TargetText(const ListRow& row, const tallowick::LayoutChoice& choice);
