// SPDX-License-Identifier: MIT
// The layouts' shown names; see layout_names.h.
#include "ui/session/layout_names.h"

#include "layouts/front_ends.h"
#include "layouts/systems.h"
#include "ui/base/byte_names.h"

#include <QCoreApplication>

namespace {

// Looks the text up under the "LayoutNames" context; a text with no translation comes back as
// given.
QString Tr(const char* text) {
    return QCoreApplication::translate("LayoutNames", text);
}

} // namespace

QString LayoutShownName(tallowick::Layout layout) {
    // Translated for the plain layout's name; a front end's own name comes back as it is.
    return Tr(std::string(tallowick::FrontEndOf(layout).shownName).c_str());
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
    // Reached only by a value that matches no case above, which gets an empty name.
    return {};
}

QString SystemShownName(const tallowick::System& system) {
    // Prefers the first other name. With none, it falls back to the folder the RetroArch layout
    // gives the system, which may itself be empty.
    const std::string_view name =
        system.otherNames.empty()
            ? tallowick::SystemFolderOf(tallowick::FrontEndOf(tallowick::Layout::RetroArch), system)
            : std::string_view(system.otherNames.front());
    const QString id = ShownName(system.id);
    // An empty name gives the id alone, so no empty parentheses are built; otherwise both parts go
    // through ShownName.
    return name.empty() ? id : QStringLiteral("%1 (%2)").arg(ShownName(name), id);
}
