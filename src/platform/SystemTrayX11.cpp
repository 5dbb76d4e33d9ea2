#include "PlatformX11.h"

#include "Xcb.h"

#include <xcb/xcb.h>

namespace tz::SystemTrayX11 {

std::optional<QColor> foreground()
{
    xcb_connection_t* c = Xcb::qtConnection();
    if (!c)
        return std::nullopt;
    // The tray of screen 0, where our windows live.
    const xcb_atom_t trayAtom = Xcb::atom(c, "_NET_SYSTEM_TRAY_S0");
    const xcb_atom_t colorsAtom = Xcb::atom(c, "_NET_SYSTEM_TRAY_COLORS");
    if (trayAtom == XCB_ATOM_NONE || colorsAtom == XCB_ATOM_NONE)
        return std::nullopt;
    const auto owner = Xcb::reply(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, trayAtom), nullptr));
    if (!owner || owner->owner == XCB_NONE)
        return std::nullopt;
    // Twelve CARDINALs: red, green, blue (16 bits each) of the foreground, then
    // of the error, warning and success colours.
    const auto colors = Xcb::reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, owner->owner, colorsAtom, XCB_ATOM_CARDINAL, 0, 12), nullptr));
    if (!colors || colors->format != 32 || xcb_get_property_value_length(colors.get()) < 12)
        return std::nullopt;
    const auto* value = static_cast<const uint32_t*>(xcb_get_property_value(colors.get()));
    return QColor::fromRgba64(quint16(value[0]), quint16(value[1]), quint16(value[2]));
}

}  // namespace tz::SystemTrayX11
