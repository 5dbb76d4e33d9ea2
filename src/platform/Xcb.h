#pragma once

#include <xcb/xcb.h>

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

// The atom of `name`, created when the server does not know it yet; none on failure.
xcb_atom_t atom(xcb_connection_t* connection, const char* name);

// Qt's own X connection when Qt runs on X11; null on any other platform.
xcb_connection_t* qtConnection();

}  // namespace tz::Xcb
