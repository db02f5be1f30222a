// SPDX-License-Identifier: MIT
// See laid_out_rows.h.
#include "layouts/laid_out_rows.h"

#include "layouts/systems.h"
#include "rows/name_parts.h"

namespace tallowick {

namespace {

/// The placement of a row in the Plain layout: its New Name, or with a maximum width, a
/// picture's conversion to PNG.
Placement PlainPlacement(const LayoutChoice& choice, const CopyRow& row) {
    Placement placement{.target = std::string(row.newName), .convertToPng = false, .skipped = {}};
    if (choice.maxWidth > 0 && IsPictureName(row.source)) {
        placement.target = std::string(BaseNameOf(row.newName)) + ".png";
        placement.convertToPng = true;
    }
    return placement;
}

Placement PlacementOf(const LayoutChoice& choice, const CopyRow& row) {
    if (row.source.empty()) {
        return {};
    }
    if (choice.layout == Layout::Plain) {
        return PlainPlacement(choice, row);
    }
    Placement placement =
        PlaceCopy(choice.layout, choice.system, choice.media, row.newName, row.source);
    if (choice.maxWidth > 0 && placement.skipped.empty() && IsPictureName(row.source) &&
        !placement.convertToPng) {
        const std::string_view target = placement.target;
        placement.target =
            std::string(target.substr(0, target.size() - ExtensionOf(target).size())) + ".png";
        placement.convertToPng = true;
    }
    return placement;
}

} // namespace

std::vector<std::string_view> MissingForLayout(const LayoutChoice& choice) {
    std::vector<std::string_view> missing;
    if (LayoutNeedsSystem(choice.layout) && choice.system == nullptr) {
        missing.push_back("the system");
    }
    if (LayoutNeedsMediaType(choice.layout) && !choice.media) {
        missing.push_back("the media type");
    }
    return missing;
}

LaidOutRows::LaidOutRows(const LayoutChoice& choice, std::span<const CopyRow> rows) {
    m_placements.reserve(rows.size());
    for (const CopyRow& row : rows) {
        m_placements.push_back(PlacementOf(choice, row));
    }
    // Views are taken once every placement is in place, so none moves under them.
    m_rows.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Placement& placement = m_placements[i];
        CopyRow laidOut = rows[i];
        if (!laidOut.source.empty()) {
            const std::string_view target = placement.target;
            const std::size_t slash = target.rfind('/');
            laidOut.folder =
                slash == std::string_view::npos ? std::string_view{} : target.substr(0, slash);
            laidOut.newName = slash == std::string_view::npos ? target : target.substr(slash + 1);
            laidOut.convertToPng = placement.convertToPng;
            laidOut.skipped = placement.skipped;
        }
        m_rows.push_back(laidOut);
    }
}

std::string LaidOutRows::Target(std::size_t row) const {
    return m_placements[row].target;
}

std::string GamelistFolder(const LayoutChoice& choice) {
    if (choice.layout != Layout::Batocera || choice.system == nullptr) {
        return {};
    }
    return choice.system->batocera;
}

} // namespace tallowick
