#include "PlatformX11.h"

#include "Xcb.h"

#include <QByteArray>
#include <QList>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>

namespace tz::FrontmostApplicationX11 {
namespace {

using Xcb::Reply;

xcb_window_t rootWindow(xcb_connection_t* connection)
{
    int screenNumber = 0;
    char* host = nullptr;
    int display = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screenNumber))
        std::free(host);
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screen.rem > 1; ++i)
        xcb_screen_next(&screen);
    return screen.rem > 0 ? screen.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

Reply<xcb_get_property_reply_t> property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, name, type, 0, 256);
    return Reply<xcb_get_property_reply_t>(xcb_get_property_reply(connection, cookie, nullptr));
}

xcb_window_t activeWindow(xcb_connection_t* connection, xcb_window_t root)
{
    // Asked of the server once it exists: every capture needs it.
    static std::atomic<xcb_atom_t> known{XCB_ATOM_NONE};
    xcb_atom_t atom = known.load();
    if (atom == XCB_ATOM_NONE) {
        static constexpr char atomName[] = "_NET_ACTIVE_WINDOW";
        const Reply<xcb_intern_atom_reply_t> interned(
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof atomName - 1, atomName), nullptr));
        if (!interned || interned->atom == XCB_ATOM_NONE)
            return XCB_WINDOW_NONE;  // no window manager ever announced one
        atom = interned->atom;
        known.store(atom);
    }
    const auto reply = property(connection, root, atom, XCB_ATOM_WINDOW);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return XCB_WINDOW_NONE;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

// The class part of WM_CLASS ("instance\0class\0"); empty when absent.
QString wmClass(xcb_connection_t* connection, xcb_window_t window)
{
    const auto reply = property(connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    if (!reply)
        return {};
    const QByteArray value(static_cast<const char*>(xcb_get_property_value(reply.get())), xcb_get_property_value_length(reply.get()));
    return QString::fromLatin1(value.split('\0').value(1));
}

// Some window managers report their frame: the client window is below it.
QString clientClass(xcb_connection_t* connection, xcb_window_t window, int depth)
{
    const QString found = wmClass(connection, window);
    if (!found.isEmpty() || depth == 0)
        return found;
    const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
    if (!tree)
        return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
        if (const QString child = clientClass(connection, children[i], depth - 1); !child.isEmpty())
            return child;
    return {};
}

}  // namespace

QString activeWindowClass()
{
    xcb_connection_t* connection = Xcb::qtConnection();
    if (!connection)
        return {};
    const xcb_window_t window = activeWindow(connection, rootWindow(connection));
    if (window == XCB_WINDOW_NONE)
        return {};
    return clientClass(connection, window, 2);
}

}  // namespace tz::FrontmostApplicationX11
