// SPDX-License-Identifier: MIT
// See gamelist.h.
#include "layouts/gamelist.h"

namespace tallowick {

std::string_view GamelistElement(MediaType media) {
    switch (media) {
    case MediaType::Screenshot:
        return "image";
    case MediaType::TitleScreen:
        return "titleshot";
    case MediaType::BoxFront:
        return "thumbnail";
    case MediaType::BoxBack:
        return "boxback";
    case MediaType::Logo:
        return "wheel";
    case MediaType::Marquee:
        return "marquee";
    case MediaType::FanArt:
        return "fanart";
    case MediaType::Video:
        return "video";
    case MediaType::Manual:
        return "manual";
    case MediaType::Box3D:
    case MediaType::PhysicalMedia:
        break;
    }
    return {};
}

} // namespace tallowick
