// Asks a window whether its program is answering, as a window manager does.
//   tz_ping_probe <window id> <limit in ms>
// Sends _NET_WM_PING and waits for the program's answer on the root window.
// Prints the time the answer took in ms and exits 0, or exits 1 when none
// came within the limit (or the window does not take pings).
//   tz_ping_probe <window id> <limit in ms> <watch in ms>
// Pings again as soon as each answer comes, for as long as the watch, and prints
// the longest answer in ms (to the microsecond) and the number of pings: how long
// the program held its event loop at most meanwhile. Exits 1 when a ping went
// unanswered within the limit.
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>

namespace {

using Clock = std::chrono::steady_clock;

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

struct Pinger {
    xcb_connection_t* c;
    xcb_window_t window;
    xcb_atom_t protocols;
    xcb_atom_t ping;
};

// The answer's time in microseconds; -1 when none came within `limit` ms.
long pingOnce(const Pinger& p, uint32_t stamp, long limit)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = p.window;
    message.type = p.protocols;
    message.data.data32[0] = p.ping;
    message.data.data32[1] = stamp;
    message.data.data32[2] = p.window;
    const auto start = Clock::now();
    xcb_send_event(p.c, 0, p.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(p.c);
    for (;;) {
        const long elapsed = long(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
        if (elapsed > limit * 1000 || xcb_connection_has_error(p.c))
            return -1;
        pollfd fd{xcb_get_file_descriptor(p.c), POLLIN, 0};
        poll(&fd, 1, int(limit - elapsed / 1000) + 1);
        while (xcb_generic_event_t* event = xcb_poll_for_event(p.c)) {
            const auto* answer = reinterpret_cast<xcb_client_message_event_t*>(event);
            const bool answered = (event->response_type & 0x7f) == XCB_CLIENT_MESSAGE && answer->type == p.protocols &&
                                  answer->data.data32[0] == p.ping && answer->data.data32[1] == stamp;
            std::free(event);
            if (answered)
                return long(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
        }
    }
}

// Pings one after the other for `watch` ms: prints the longest answer and the count.
int watchPings(const Pinger& p, uint32_t stamp, long limit, long watch)
{
    const auto end = Clock::now() + std::chrono::milliseconds(watch);
    long longest = 0;
    long pings = 0;
    while (Clock::now() < end) {
        const long answer = pingOnce(p, stamp + uint32_t(pings), limit);
        if (answer < 0)
            return 1;
        longest = std::max(longest, answer);
        ++pings;
    }
    std::printf("%.3f %ld\n", double(longest) / 1000, pings);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4)
        return 2;
    const auto window = xcb_window_t(std::strtoul(argv[1], nullptr, 0));
    const long limit = std::strtol(argv[2], nullptr, 10);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 2;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const Pinger pinger{c, window, atom(c, "WM_PROTOCOLS"), atom(c, "_NET_WM_PING")};
    // The answer goes to the root window, for its structure (or substructure) listeners.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);

    const uint32_t stamp = uint32_t(Clock::now().time_since_epoch().count() & 0x3fffffff);
    int status = 1;
    if (argc == 4) {
        status = watchPings(pinger, stamp, limit, std::strtol(argv[3], nullptr, 10));
    } else if (const long answer = pingOnce(pinger, stamp, limit); answer >= 0) {
        std::printf("%ld\n", answer / 1000);
        status = 0;
    }
    xcb_disconnect(c);
    return status;
}
