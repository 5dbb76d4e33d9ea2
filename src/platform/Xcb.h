#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

// Small helpers for talking to the X server through xcb.
namespace tz::Xcb {

// xcb hands out replies and events that the caller frees with free().
struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
template<typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

template<typename T>
Reply<T> reply(T* raw)
{
    return Reply<T>(raw);
}

// A connection of our own to $DISPLAY (never null; the caller disconnects it) with
// an unmapped input-only window on its screen's root that gets `events`, enough
// to take part in selection transfers. The window is none when that failed.
// Its id is one that no window made here before had: the server gives a new
// connection the id range of the last one it closed, so the first window of each
// short-lived connection would otherwise carry the same id, and another program's
// late answer to an earlier one would reach it. Make no other id on the connection:
// xcb would hand out ids from the start of the range.
struct OwnConnection {
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = XCB_WINDOW_NONE;
};
OwnConnection connectWithWindow(uint32_t events);

// The atom of `name`, created when the server does not know it yet; none on failure.
xcb_atom_t atom(xcb_connection_t* connection, const char* name);

// Qt's own X connection when Qt runs on X11; null on any other platform.
// Any thread while the application lives.
xcb_connection_t* qtConnection();

// The ids a connection gives the windows it makes: every window that Qt made
// for this process (the clipboard's owner among them) is within Qt's range.
struct ClientIds {
    uint32_t base = 0;
    uint32_t mask = 0;

    bool contains(uint32_t id) const { return id != 0 && mask != 0 && (id & ~mask) == base; }
};
// None for a null connection. Any thread.
ClientIds clientIds(xcb_connection_t* connection);

}  // namespace tz::Xcb
