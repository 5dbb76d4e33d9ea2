#include "PlatformX11.h"

#include "Xcb.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace tz::WindowSystemX11 {
namespace {

xcb_connection_t* connection() { return Xcb::qtConnection(); }

using Xcb::atom;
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

std::vector<xcb_atom_t> netWmState(xcb_connection_t* c, xcb_window_t window, xcb_atom_t state)
{
    auto property = reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, state, XCB_ATOM_ATOM, 0, 1024), nullptr));
    if (!property || property->format != 32 || property->type != XCB_ATOM_ATOM)
        return {};
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(property.get()));
    return std::vector<xcb_atom_t>(atoms, atoms + xcb_get_property_value_length(property.get()) / 4);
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

void setSkipTaskbar(QWindow* window, bool skip)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return;
    const xcb_window_t id = xcb_window_t(window->winId());
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE)
        return;
    if (window->isVisible()) {
        // A mapped window's state belongs to the window manager: ask it.
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = state;
        event.data.data32[0] = skip ? 1 : 0;  // _NET_WM_STATE_ADD, _NET_WM_STATE_REMOVE
        event.data.data32[1] = skipTaskbar;
        event.data.data32[3] = 1;  // a normal application
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    }
    // Also the property itself, which the window manager reads when it maps the
    // window and which Qt keeps when it adds states of its own.
    std::vector<xcb_atom_t> atoms = netWmState(c, id, state);
    const auto found = std::find(atoms.begin(), atoms.end(), skipTaskbar);
    if (skip == (found != atoms.end())) {
        xcb_flush(c);
        return;
    }
    if (skip)
        atoms.push_back(skipTaskbar);
    else
        atoms.erase(found);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, uint32_t(atoms.size()),
                        atoms.data());
    xcb_flush(c);
}

bool skipsTaskbar(QWindow* window)
{
    xcb_connection_t* c = connection();
    if (!c || !window || !window->handle())
        return false;
    const std::vector<xcb_atom_t> atoms = netWmState(c, xcb_window_t(window->winId()), atom(c, "_NET_WM_STATE"));
    return std::find(atoms.begin(), atoms.end(), atom(c, "_NET_WM_STATE_SKIP_TASKBAR")) != atoms.end();
}

}  // namespace tz::WindowSystemX11
