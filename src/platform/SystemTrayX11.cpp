#include "PlatformX11.h"

#include "Xcb.h"

#include <QGuiApplication>
#include <QScreen>

#include <xcb/xcb.h>

#include <cmath>

namespace tz::SystemTrayX11 {
namespace {

// Qt keeps a screen's top left in the server's pixels and scales what lies
// beyond it by the screen's device pixel ratio.
QPointF toServer(QPointF point, const QScreen& screen)
{
    const QPointF origin = screen.geometry().topLeft();
    return origin + (point - origin) * screen.devicePixelRatio();
}

QRect fromServer(const QRect& rect, const QScreen& screen)
{
    const QPointF origin = screen.geometry().topLeft();
    const qreal ratio = screen.devicePixelRatio();
    const QPointF topLeft = origin + (QPointF(rect.topLeft()) - origin) / ratio;
    const QPointF bottomRight = origin + (QPointF(rect.topLeft() + QPoint(rect.width(), rect.height())) - origin) / ratio;
    return QRectF(topLeft, bottomRight).toAlignedRect();
}

}  // namespace

std::optional<QRect> panelAround(const QRect& icon)
{
    xcb_connection_t* c = Xcb::qtConnection();
    const QScreen* screen = QGuiApplication::screenAt(icon.center());
    if (!c || !screen)
        return std::nullopt;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const QPointF centre = toServer(QRectF(icon).center(), *screen);
    // The child of the root under the icon's centre: the panel (or the window
    // manager's frame around it), which holds the icon.
    const auto under = Xcb::reply(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, root, root, int16_t(std::lround(centre.x())), int16_t(std::lround(centre.y()))),
        nullptr));
    if (!under || under->child == XCB_NONE)
        return std::nullopt;
    const auto geometry = Xcb::reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, under->child), nullptr));
    if (!geometry)
        return std::nullopt;
    const int border = geometry->border_width;
    return fromServer(QRect(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border),
                      *screen);
}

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
