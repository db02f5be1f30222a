// SPDX-License-Identifier: MIT
// Where a copy goes for the front end that is to show it: each layout's folders below the
// destination, its rule for names, the formats it reads and what it converts to, as the front
// ends' records (front_ends.h) say them. Only names are worked out here; the copy run makes the
// folders and the files.
#pragma once

#include "layouts/front_ends.h"
#include "layouts/media_type.h"

#include <optional>
#include <string>
#include <string_view>

namespace tallowick {

struct System;

/// The layout's name on the command line: "plain", "retroarch", "es-de", "pegasus",
/// "batocera", "attract-mode".
std::string_view LayoutName(Layout layout);

/// The layout of a command-line name (case aside), or nothing.
std::optional<Layout> LayoutNamed(std::string_view name);

/// What the destination is for the layout, and where a screenshot of a Master System game goes
/// in it, as --layouts tells it.
std::string LayoutDescription(Layout layout);

/// Whether the layout puts copies in a folder of the system's, and in a folder (or under a
/// name) of the media type's. Plain needs neither.
bool LayoutNeedsSystem(Layout layout);
bool LayoutNeedsMediaType(Layout layout);

/// Where a layout puts one copy, or why it has no place for it.
struct Placement {
    /// Relative to the destination, its folders separated by '/'; empty when skipped.
    std::string target;
    /// The source is a picture the front end does not read: the copy is the picture as PNG.
    bool convertToPng = false;
    /// Why the layout has no place for the source; empty when placed.
    std::string skipped;
};

/// Where `layout` puts the copy of the source file `sourceName` for the row whose New Name is
/// `newName` (its base name names the copy), for `system` and `media`, which a layout that
/// needs them must be given (see LayoutNeedsSystem and LayoutNeedsMediaType).
Placement PlaceCopy(Layout layout, const System* system, std::optional<MediaType> media,
                    std::string_view newName, std::string_view sourceName);

} // namespace tallowick
