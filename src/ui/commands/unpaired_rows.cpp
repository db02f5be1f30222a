// SPDX-License-Identifier: MIT
// What the window says of a collection's rows without their pairs; see unpaired_rows.h.
#include "ui/commands/unpaired_rows.h"

#include <QCoreApplication>

QString RowsWithoutTheirPairsText() {
    return QCoreApplication::translate(
        "UnpairedRows",
        "the rows of this list belong to a collection, and the folders of their systems and "
        "media types are not known here. Start its job with Collection... on the same roots to "
        "work on them, or open the list again once that job has looked them up.");
}
