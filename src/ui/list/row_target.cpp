// SPDX-License-Identifier: MIT
// A row's target in a layout; see row_target.h.
#include "ui/list/row_target.h"

#include "ui/list/byte_names.h"

#include <QCoreApplication>

QString TargetText(const ListRow& row, const tallowick::LayoutChoice& choice) {
    // The row laid out alone: a layout places each row by its own names.
    const tallowick::CopyRow copy{row.result.closestMatch, row.result.newName};
    const tallowick::LaidOutRows laidOut(choice, {&copy, 1});
    if (const std::string_view skipped = laidOut.Rows().front().skipped; !skipped.empty()) {
        return QCoreApplication::translate("TargetText", "skipped: %1").arg(ShownName(skipped));
    }
    return ShownName(laidOut.Target(0));
}
