// SPDX-License-Identifier: MIT
// The layouts' shown names; see layout_names.h.
#include "ui/session/layout_names.h"

#include "layouts/systems.h"
#include "ui/base/byte_names.h"

#include <QCoreApplication>

namespace {

QString Tr(const char* text) {
    return QCoreApplication::translate("LayoutNames", text);
}

} // namespace

QString LayoutShownName(tallowick::Layout layout) {
    switch (layout) {
    case tallowick::Layout::Plain:
        return Tr("Plain folder");
    case tallowick::Layout::RetroArch:
        return QStringLiteral("RetroArch");
    case tallowick::Layout::EsDe:
        return QStringLiteral("ES-DE");
    case tallowick::Layout::Pegasus:
        return QStringLiteral("Pegasus");
    case tallowick::Layout::Batocera:
        return QStringLiteral("Batocera");
    case tallowick::Layout::AttractMode:
        return QStringLiteral("Attract-Mode");
    }
    return {};
}

QString MediaShownName(tallowick::MediaType media) {
    using enum tallowick::MediaType;
    switch (media) {
    case Screenshot:
        return Tr("Screenshot");
    case TitleScreen:
        return Tr("Title screen");
    case BoxFront:
        return Tr("Box front");
    case BoxBack:
        return Tr("Box back");
    case Box3D:
        return Tr("3D box");
    case Logo:
        return Tr("Logo");
    case Marquee:
        return Tr("Marquee");
    case FanArt:
        return Tr("Fan art");
    case PhysicalMedia:
        return Tr("Cartridge or disc");
    case Video:
        return Tr("Video");
    case Manual:
        return Tr("Manual");
    }
    return {};
}

QString SystemShownName(const tallowick::System& system) {
    std::string_view name = system.otherNames.empty() ? std::string_view(system.retroArch)
                                                      : std::string_view(system.otherNames.front());
    const QString id = ShownName(system.id);
    return name.empty() ? id : QStringLiteral("%1 (%2)").arg(ShownName(name), id);
}
