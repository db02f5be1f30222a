// SPDX-License-Identifier: MIT
// The layouts, systems and media types by the names a person knows them by, as the window's
// choices and its messages name them; the core's names are those of the command line.
#pragma once

#include "layouts/layout.h"
#include "layouts/media_type.h"

#include <QString>

namespace tallowick {
struct System;
}

/// "Plain folder", or the front end's name: "RetroArch", "ES-DE", "Pegasus", "Batocera",
/// "Attract-Mode".
QString LayoutShownName(tallowick::Layout layout);

/// "Screenshot", "Title screen", "Box front", ...
QString MediaShownName(tallowick::MediaType media);

/// The system by a name a person reads, with its id: the first of its other names ("Master
/// System (mastersystem)"), else RetroArch's name, else the id alone.
QString SystemShownName(const tallowick::System& system);
