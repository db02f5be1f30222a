// SPDX-License-Identifier: MIT
// See laid_out_rows.h.
#include "layouts/laid_out_rows.h"

#include "pictures/file_kinds.h"
#include "rows/name_parts.h"
#include "rows/plain_name.h"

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
    // A New Name that is no plain file name (one edited to hold a '/') is left as it is, for
    // the copy to refuse: a layout must not read its '/' as a folder of its own.
    if (choice.layout == Layout::Plain || PlainFileNameError(row.newName)) {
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
            // Only a layout's own folders are folders: a plain New Name is one name.
            const bool placedInFolders =
                choice.layout != Layout::Plain && !PlainFileNameError(rows[i].newName);
            const std::size_t slash = placedInFolders ? target.rfind('/') : std::string_view::npos;
            laidOut.folder =
                slash == std::string_view::npos ? std::string_view{} : target.substr(0, slash);
            laidOut.newName = slash == std::string_view::npos ? target : target.substr(slash + 1);
            laidOut.convertToPng = placement.convertToPng;
            // A front end's layout promises the front end a picture it shows: one kept as it
            // is is checked before it is copied. The plain job copies files, whatever they hold.
            laidOut.keptPicture = placedInFolders && placement.skipped.empty() &&
                                  !placement.convertToPng && IsPictureName(rows[i].source);
            // A row skipped before it is laid out stays skipped, for its own reason.
            laidOut.skipped = rows[i].skipped.empty() ? placement.skipped : rows[i].skipped;
        }
        m_rows.push_back(laidOut);
    }
}

std::string LaidOutRows::Target(std::size_t row) const {
    return m_rows[row].skipped.empty() ? m_placements[row].target : std::string();
}

std::string GamelistFolder(const LayoutChoice& choice) {
    const FrontEnd& frontEnd = FrontEndOf(choice.layout);
    if (frontEnd.metadata != MetadataFile::Gamelist || choice.system == nullptr) {
        return {};
    }
    return std::string(SystemFolderOf(frontEnd, *choice.system));
}

} // namespace tallowick
