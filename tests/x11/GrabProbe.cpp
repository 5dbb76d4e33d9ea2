// Plays another program that wants a key combination on the root window.
//   tz_grab_probe <X keycode> <X modifiers>         exit 0 when the grab was free (released again), 1 when held
//   tz_grab_probe <X keycode> <X modifiers> hold    grabs it, prints "held", keeps it until ended
#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const auto keycode = xcb_keycode_t(std::atoi(argv[1]));
    const auto modifiers = uint16_t(std::atoi(argv[2]));
    const bool hold = argc > 3 && std::strcmp(argv[3], "hold") == 0;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 2;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_generic_error_t* error = xcb_request_check(
        c, xcb_grab_key_checked(c, 1, root, modifiers, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    if (error) {
        std::free(error);
        std::puts("refused");
        return 1;
    }
    if (!hold)
        return 0;  // disconnecting releases the grab
    std::puts("held");
    std::fflush(stdout);
    pause();
    return 0;
}
