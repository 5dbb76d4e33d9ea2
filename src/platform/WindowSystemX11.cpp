#include "PlatformX11.h"

#include "Xcb.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace tz::WindowSystemX11 {
namespace {

xcb_connection_t* connection() { return Xcb::qtConnection(); }

using Xcb::reply;

// The child of the root window that holds `window`: the window manager's frame
// when it reparents, else the window itself. Stacking happens among those.
xcb_window_t topLevelAncestor(xcb_connection_t* c, xcb_window_t window)
{
    for (;;) {
        auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree)
            return XCB_NONE;
        if (tree->parent == tree->root || tree->parent == XCB_NONE)
            return window;
        window = tree->parent;
    }
}

}  // namespace

bool hasCompositor()
{
    xcb_connection_t* c = connection();
    if (!c)
        return true;
    // A compositing manager owns this selection for the screen it composes; our
    // windows live on the default screen 0.
    static constexpr char name[] = "_NET_WM_CM_S0";
    auto atom = reply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    auto owner = reply(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr));
    return owner && owner->owner != XCB_NONE;
}

void placeBelow(QWindow* window, QWindow* sibling)
{
    xcb_connection_t* c = connection();
    if (!c || !window || !sibling || !window->handle() || !sibling->handle())
        return;
    const xcb_window_t frame = topLevelAncestor(c, xcb_window_t(sibling->winId()));
    if (frame == XCB_NONE)
        return;
    const uint32_t values[] = {frame, XCB_STACK_MODE_BELOW};
    xcb_configure_window(c, xcb_window_t(window->winId()), XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
                         values);
    xcb_flush(c);
}

bool canSetWindowOpacity() { return connection() != nullptr; }

bool canBypassWindowManager() { return connection() != nullptr; }

}  // namespace tz::WindowSystemX11
