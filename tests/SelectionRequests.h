#pragma once

// What the tests' clipboard owners share, on plain xcb: a window to own the
// selection with, atoms by name, and the notice that answers a request.

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace tz::SelectionRequests {

// The atom of `name`, made when the server does not know it; none on failure.
inline xcb_atom_t atom(xcb_connection_t* connection, const char* name, size_t length)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(length), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

inline xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    return atom(connection, name, std::strlen(name));
}

// An unmapped input-only window on the first screen, to own the selection with.
inline xcb_window_t window(xcb_connection_t* connection)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    return window;
}

// Tells the requestor that its conversion is in `property`, or refused when that is none.
inline void answer(xcb_connection_t* connection, const xcb_selection_request_event_t& request, xcb_atom_t property)
{
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    xcb_send_event(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
    xcb_flush(connection);
}

}  // namespace tz::SelectionRequests
