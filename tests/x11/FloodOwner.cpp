// A clipboard owner that takes CLIPBOARD over and over, for the X11 tests:
//   tz_flood_owner <name> <takes> <microseconds between takes> [microseconds late]
// Each take offers a new text, "<name> <n>", as UTF8_STRING. Between takes it
// answers every request with the text of its latest take, as a program that
// copies again and again does, each answer the given time after the request
// came (a busy program answers late, even after it lost the clipboard). It
// prints "done" after its last take and serves until it is ended.
#include "SelectionRequests.h"

#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

xcb_connection_t* connection;

struct Atoms {
    xcb_atom_t targets, utf8;
};

void answer(const xcb_selection_request_event_t& request, const Atoms& atoms, const std::string& text)
{
    xcb_atom_t property = request.property ? request.property : request.target;
    if (request.target == atoms.targets) {
        const xcb_atom_t list[] = {atoms.targets, atoms.utf8};
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32, 2, list);
    } else if (request.target == atoms.utf8) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property, atoms.utf8, 8,
                            uint32_t(text.size()), text.data());
    } else {
        property = XCB_NONE;
    }
    tz::SelectionRequests::answer(connection, request, property);
}

struct Pending {
    xcb_selection_request_event_t request;
    Clock::time_point due;
};

std::deque<Pending> pending;
Clock::duration late{};

int millisecondsUntil(Clock::time_point when)
{
    if (when == Clock::time_point::max())
        return -1;
    return int(std::max<long long>(0, std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now()).count()));
}

// Answers requests until `until`; errors about requestors already gone are dropped.
void serve(Clock::time_point until, const Atoms& atoms, const std::string& text)
{
    for (;;) {
        xcb_flush(connection);
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST)
                pending.push_back({*reinterpret_cast<xcb_selection_request_event_t*>(event), Clock::now() + late});
            std::free(event);
        }
        while (!pending.empty() && pending.front().due <= Clock::now()) {
            answer(pending.front().request, atoms, text);
            pending.pop_front();
        }
        xcb_flush(connection);
        if (xcb_connection_has_error(connection))
            std::exit(1);
        if (until <= Clock::now())
            return;
        pollfd readable{xcb_get_file_descriptor(connection), POLLIN, 0};
        poll(&readable, 1, millisecondsUntil(pending.empty() ? until : std::min(until, pending.front().due)));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: tz_flood_owner <name> <takes> <microseconds between takes> [microseconds late]\n");
        return 2;
    }
    late = std::chrono::microseconds(argc == 5 ? std::atol(argv[4]) : 0);
    const std::string name = argv[1];
    const long takes = std::atol(argv[2]);
    const auto interval = std::chrono::microseconds(std::atol(argv[3]));
    connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 1;
    const xcb_window_t window = tz::SelectionRequests::window(connection);
    const xcb_atom_t clipboard = tz::SelectionRequests::atom(connection, "CLIPBOARD");
    const Atoms atoms{tz::SelectionRequests::atom(connection, "TARGETS"), tz::SelectionRequests::atom(connection, "UTF8_STRING")};

    std::string text;
    Clock::time_point next = Clock::now();
    for (long take = 1; take <= takes; ++take) {
        text = name + " " + std::to_string(take);
        xcb_set_selection_owner(connection, window, clipboard, XCB_CURRENT_TIME);
        next += interval;
        serve(next, atoms, text);
    }
    std::free(xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, clipboard), nullptr));
    std::printf("done\n");
    std::fflush(stdout);
    serve(Clock::time_point::max(), atoms, text);
}
