// SPDX-License-Identifier: MIT
// A row's target in a layout; see row_target.h.
#include "ui/list/row_target.h"

#include "ui/list/byte_names.h"

#include <string_view>
#include <vector>

#include <QCoreApplication>
#include <QStringList>

QString TargetText(const ListRow& row, const tallowick::LayoutChoice& choice) {
    if (const std::vector<std::string_view> missing = tallowick::MissingForLayout(choice);
        !missing.empty() && row.HasMatch()) {
        QStringList what;
        for (const std::string_view thing : missing) {
            what << ShownName(thing);
        }
        return QCoreApplication::translate("TargetText", "needs %1")
            .arg(what.join(QCoreApplication::translate("TargetText", " and ")));
    }
    // The row laid out alone: a layout places each row by its own names.
    const tallowick::CopyRow copy{row.result.closestMatch, row.result.newName};
    const tallowick::LaidOutRows laidOut(choice, {&copy, 1});
    if (const std::string_view skipped = laidOut.Rows().front().skipped; !skipped.empty()) {
        return QCoreApplication::translate("TargetText", "skipped: %1").arg(ShownName(skipped));
    }
    return ShownName(laidOut.Target(0));
}
