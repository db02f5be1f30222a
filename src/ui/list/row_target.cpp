// SPDX-License-Identifier: MIT
// A row's target in a layout; see row_target.h.
#include "ui/list/row_target.h"

#include "layouts/systems.h"
#include "ui/base/byte_names.h"

#include <string_view>
#include <vector>

#include <QCoreApplication>
#include <QStringList>

QString TargetText(const ListRow& row, const tallowick::LayoutChoice& choice) {
    // A collection's row is laid out by its own pair's system and media type.
    tallowick::LayoutChoice own = choice;
    if (!row.result.system.empty()) {
        own.system = tallowick::BuiltInSystems().WithId(row.result.system);
        own.media = tallowick::MediaTypeNamed(row.result.media);
    }
    if (const std::vector<std::string_view> missing = tallowick::MissingForLayout(own);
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
    const tallowick::LaidOutRows laidOut(own, {&copy, 1});
    if (const std::string_view skipped = laidOut.Rows().front().skipped; !skipped.empty()) {
        return QCoreApplication::translate("TargetText", "skipped: %1").arg(ShownName(skipped));
    }
    return ShownName(laidOut.Target(0));
}
