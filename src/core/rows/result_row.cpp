// SPDX-License-Identifier: MIT
#include "rows/result_row.h"

#include "rows/name_parts.h"

namespace tallowick {

ResultRow MakeResultRow(std::string_view romName, std::string_view closestMatch, float score) {
    ResultRow row{std::string(romName), std::string(closestMatch), {}, 0.0F};
    if (!closestMatch.empty()) {
        row.newName = std::string(BaseNameOf(romName)).append(ExtensionOf(closestMatch));
        row.score = score;
    }
    return row;
}

} // namespace tallowick
