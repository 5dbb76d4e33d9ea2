// A clipboard owner that misbehaves on purpose, for the X11 tests:
//   tz_hostile_owner trickle        INCR, one byte every 1.5 s, forever
//   tz_hostile_owner flood          INCR, 1 MB chunks without end
//   tz_hostile_owner refused-hint   lists the password hint but refuses to convert it
//   tz_hostile_owner hint-newline   the password hint is "secret\n"
// It prints "owning" once it owns CLIPBOARD, "ended <bytes>" when a requestor
// went away in the middle of a transfer, and exits when it loses the clipboard.
#include "SelectionRequests.h"

#include <xcb/xcb.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The shared connection is used by atom() and by every request in main.
xcb_connection_t* connection;

xcb_atom_t atom(const char* name) { return tz::SelectionRequests::atom(connection, name); }

// Holds the state of one INCR transfer, one entry per requestor window, and is kept in transfers
// until that window errors or is destroyed.
struct Transfer {
    xcb_atom_t property;
    xcb_atom_t type;
    // Counts the bytes written so far, which are printed in the "ended" line.
    long long sent = 0;
    // Starts true because under INCR the requestor must first delete the INCR property before any
    // chunk may be sent.
    bool waitingForDelete = true;
    // The earliest time the next chunk may go out, and it is only meaningful once waitingForDelete
    // is false.
    Clock::time_point due{};
};

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "trickle" && mode != "flood" && mode != "refused-hint" && mode != "hint-newline") {
        std::fprintf(stderr, "usage: tz_hostile_owner trickle|flood|refused-hint|hint-newline\n");
        return 2;
    }
    connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 1;
    const xcb_window_t window = tz::SelectionRequests::window(connection);
    const xcb_atom_t clipboard = atom("CLIPBOARD"), targets = atom("TARGETS"), incr = atom("INCR"),
                     utf8 = atom("UTF8_STRING"), hint = atom("x-kde-passwordManagerHint");
    // The incremental modes answer UTF8_STRING through INCR and never list the hint, while the
    // other two modes answer directly and list it.
    const bool incremental = mode == "trickle" || mode == "flood";
    const std::string password = "hunter2-" + mode;
    // 1 << 20 gives 1048576 bytes of 'x' for each flood chunk.
    const std::vector<char> floodChunk(1 << 20, 'x');

    xcb_set_selection_owner(connection, window, clipboard, XCB_CURRENT_TIME);
    // Waiting for a reply makes sure the server has handled the ownership request before "owning"
    // is printed.
    std::free(xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, clipboard), nullptr));
    std::printf("owning\n");
    std::fflush(stdout);

    std::map<xcb_window_t, Transfer> transfers;
    // Each call replaces the property with one byte "y" when trickling or with 1 MiB when
    // flooding, then waits for the next delete. No zero-length chunk is ever written, so a
    // transfer never finishes.
    const auto sendChunk = [&](xcb_window_t requestor, Transfer& transfer) {
        const bool trickle = mode == "trickle";
        const uint32_t size = trickle ? 1 : uint32_t(floodChunk.size());
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, requestor, transfer.property, transfer.type, 8, size,
                            trickle ? "y" : floodChunk.data());
        transfer.sent += size;
        transfer.waitingForDelete = true;
        xcb_flush(connection);
    };
    for (;;) {
        // A wait of -1 makes poll block until an event arrives when no chunk is due.
        int wait = -1;
        for (auto& [requestor, transfer] : transfers) {
            if (transfer.waitingForDelete)
                continue;
            // The remaining time is cut down to whole milliseconds, so anything under 1 ms is sent
            // now.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(transfer.due - Clock::now()).count();
            if (left <= 0)
                sendChunk(requestor, transfer);
            else
                wait = wait < 0 ? int(left) : std::min(wait, int(left));
        }
        xcb_generic_event_t* event = xcb_poll_for_event(connection);
        // When no event is queued, it checks for a broken connection, then sleeps until input
        // arrives or the nearest chunk is due.
        if (!event) {
            if (xcb_connection_has_error(connection))
                return 1;
            pollfd readable{xcb_get_file_descriptor(connection), POLLIN, 0};
            poll(&readable, 1, wait);
            continue;
        }
        // Masking with 0x7f clears the flag that marks events sent by other clients.
        const uint8_t type = event->response_type & 0x7f;
        // A requestor window that went away mid-transfer: an error, or its destruction.
        xcb_window_t gone = XCB_NONE;
        // Response type 0 is an X error, and its resource_id names the window that a property
        // write failed on, such as a requestor already gone.
        if (type == 0)
            gone = reinterpret_cast<xcb_generic_error_t*>(event)->resource_id;
        else if (type == XCB_DESTROY_NOTIFY)
            gone = reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window;
        if (gone != XCB_NONE) {
            // Only tracked requestors count, so errors about other windows are ignored.
            if (const auto found = transfers.find(gone); found != transfers.end()) {
                std::printf("ended %lld\n", found->second.sent);
                std::fflush(stdout);
                transfers.erase(found);
            }
        } else if (type == XCB_SELECTION_CLEAR) {
            // Losing CLIPBOARD ends the program, as the header describes.
            return 0;
        } else if (type == XCB_PROPERTY_NOTIFY) {
            const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
            const auto found = transfers.find(notify->window);
            // Only the deletion of this transfer's own property, while a delete is awaited,
            // releases the next chunk. For example, a trickle chunk becomes due 1500 ms later, and
            // a flood chunk is sent on the next pass of the loop.
            if (notify->state == XCB_PROPERTY_DELETE && found != transfers.end() && found->second.property == notify->atom
                && found->second.waitingForDelete) {
                found->second.waitingForDelete = false;
                found->second.due = Clock::now() + std::chrono::milliseconds(mode == "trickle" ? 1500 : 0);
            }
        } else if (type == XCB_SELECTION_REQUEST) {
            const auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
            // A request without a property gets its answer stored under the target atom.
            xcb_atom_t property = request->property ? request->property : request->target;
            if (request->target == targets) {
                std::vector<xcb_atom_t> list{targets, utf8};
                if (!incremental)
                    list.push_back(hint);
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, property, XCB_ATOM_ATOM, 32,
                                    uint32_t(list.size()), list.data());
            } else if (request->target == utf8 && incremental) {
                // Property and structure events on the requestor window report its deletions and
                // its destruction.
                const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                xcb_change_window_attributes(connection, request->requestor, XCB_CW_EVENT_MASK, &events);
                // 1u << 30, which is 1073741824, is given to the requestor as the INCR size
                // estimate.
                const uint32_t estimate = 1u << 30;
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, property, incr, 32, 1, &estimate);
                // A new request from the same requestor replaces its earlier transfer, and the
                // byte count starts again at 0.
                transfers[request->requestor] = Transfer{property, utf8};
            } else if (request->target == utf8) {
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, property, utf8, 8,
                                    uint32_t(password.size()), password.data());
            } else if (request->target == hint && mode == "hint-newline") {
                // The 7 bytes are the six letters plus the trailing newline.
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, property, utf8, 8, 7, "secret\n");
            } else {
                // In refused-hint mode the listed hint falls through to here, and so does any
                // target the incremental modes do not offer.
                property = XCB_NONE;  // refused, the hint among them
            }
            // The chosen property, or XCB_NONE for a refusal, goes to SelectionRequests::answer.
            tz::SelectionRequests::answer(connection, *request, property);
        }
        std::free(event);
    }
}
