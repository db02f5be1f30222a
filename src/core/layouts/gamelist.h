// SPDX-License-Identifier: MIT
// The elements of a game in a system's gamelist.xml, as the front ends that read one (Batocera,
// RetroBat, EmulationStation forks) name them: they show media only when the gamelist points at
// them. The gamelist's text itself is edited by gamelists/.
#pragma once

#include "layouts/media_type.h"

#include <string_view>

namespace tallowick {

/// The element of a game that points at its media of the type ("image", "thumbnail", "video",
/// ...); empty for a media type the gamelists have no element for.
std::string_view GamelistElement(MediaType media);

} // namespace tallowick
