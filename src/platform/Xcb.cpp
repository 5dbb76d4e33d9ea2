/*
 * Wraps the xcb calls the program needs: Qt's own X connection when Qt runs on xcb, a fresh
 * connection with one input-only window, a connection's client id range, and atom interning.
 * Window ids come from one atomic counter shared by every connection this process opens, so
 * connections that receive the same id range still make distinct windows.
 */
#include "Xcb.h"

#include <QGuiApplication>

#include <atomic>
#include <cstring>

namespace tz::Xcb {

xcb_connection_t* qtConnection()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

namespace {

// The next id of the process-wide sequence within the connection's range, stepping
// as xcb does: by the lowest bit of the mask.
xcb_window_t unusedWindowId(const xcb_setup_t& setup)
{
    static std::atomic<uint32_t> made{0};
    // x & (~x + 1) isolates the lowest set bit of the mask: a mask of 0x001FFFFF gives a step of
    // 1, and 0x00FFFFE0 gives 32.
    const uint32_t step = setup.resource_id_mask & (~setup.resource_id_mask + 1);
    xcb_window_t id = XCB_WINDOW_NONE;
    // Repeats only when the base and the masked value are both zero, so the none id is skipped.
    while (id == XCB_WINDOW_NONE)
        id = setup.resource_id_base | ((made.fetch_add(1) * step) & setup.resource_id_mask);
    return id;
}

}  // namespace

OwnConnection connectWithWindow(uint32_t events)
{
    int screenNumber = 0;
    OwnConnection own{xcb_connect(nullptr, &screenNumber)};
    if (xcb_connection_has_error(own.connection))
        return own;
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(own.connection));
    // Walks to the screen that xcb_connect reported; a number past the last screen leaves rem at
    // zero, and no window is made.
    for (int i = 0; i < screenNumber && screen.rem > 0; ++i)
        xcb_screen_next(&screen);
    if (screen.rem <= 0)
        return own;
    own.window = unusedWindowId(*xcb_get_setup(own.connection));
    xcb_create_window(own.connection, XCB_COPY_FROM_PARENT, own.window, screen.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    return own;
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
