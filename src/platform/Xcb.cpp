#include "Xcb.h"

#include <QGuiApplication>

#include <cstring>

namespace tz::Xcb {

xcb_connection_t* qtConnection()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

ClientIds clientIds(xcb_connection_t* connection)
{
    if (!connection)
        return {};
    const xcb_setup_t* setup = xcb_get_setup(connection);
    return setup ? ClientIds{setup->resource_id_base, setup->resource_id_mask} : ClientIds{};
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    const auto interned = reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr));
    return interned ? interned->atom : xcb_atom_t(XCB_ATOM_NONE);
}

}  // namespace tz::Xcb
