/*
 * Runs a thread that waits on the X connection, a stop eventfd and a catch-up eventfd, and passes
 * each XFixes clipboard-owner notice whose owner `isOurs` rejects on to `changed`. The constructor
 * makes both eventfds and the connection, and starts the thread only if all of them succeed. The
 * destructor signals the stop eventfd and joins the thread before it disconnects, since the thread
 * uses the connection. catchUp and answerCatchUps meet under m_mutex: callers take numbered
 * tickets, and the thread marks tickets done once a server round trip has brought in every earlier
 * notice.
 */
#include "X11ClipboardWatcher.h"

#include "Xcb.h"

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace tz {
namespace {

// Adds one to the eventfd's counter, which makes it readable for poll(). Several wakes before a
// read merge into one count; the write is retried only when a signal interrupts it.
void wake(int eventDescriptor)
{
    const uint64_t one = 1;
    while (::write(eventDescriptor, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

}  // namespace

X11ClipboardWatcher::X11ClipboardWatcher(std::function<bool(uint32_t owner)> isOurs, std::function<void()> changed)
    : m_isOurs(std::move(isOurs)), m_changed(std::move(changed))
{
    m_stop = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_catchUpAsked = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Without both descriptors and a confirmed selection no thread starts, and isWatching reports
    // false.
    if (m_stop >= 0 && m_catchUpAsked >= 0 && connect())
        m_thread = std::thread([this] { run(); });
}

X11ClipboardWatcher::~X11ClipboardWatcher()
{
    // Only a started thread is woken and joined. The join must come before the disconnect below,
    // which would pull the connection out from under run().
    if (m_thread.joinable()) {
        wake(m_stop);
        m_thread.join();
    }
    if (m_connection)
        xcb_disconnect(m_connection);
    for (const int descriptor : {m_stop, m_catchUpAsked})
        if (descriptor >= 0)
            ::close(descriptor);
}

bool X11ClipboardWatcher::catchUp(std::chrono::milliseconds limit)
{
    // A call from the watching thread would wait on itself, since only that thread answers
    // tickets.
    if (!m_thread.joinable() || std::this_thread::get_id() == m_thread.get_id())
        return false;
    std::unique_lock lock(m_mutex);
    // Tickets count up under the mutex. Ticket 3 is answered by any round whose snapshot of
    // m_catchUpsAsked saw at least 3.
    const uint64_t ticket = ++m_catchUpsAsked;
    wake(m_catchUpAsked);
    // The wait also ends when run() stops, so a broken connection returns false without waiting
    // out `limit`.
    m_caughtUp.wait_for(lock, limit, [&] { return m_catchUpsDone >= ticket || m_stopped; });
    return m_catchUpsDone >= ticket;
}

// Selects the owner notices on a window of our own; true once the server has
// applied that, so no change made after the constructor goes unseen.
bool X11ClipboardWatcher::connect()
{
    const Xcb::OwnConnection own = Xcb::connectWithWindow(0);
    m_connection = own.connection;
    if (own.window == XCB_WINDOW_NONE)
        return false;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(m_connection, &xcb_xfixes_id);
    if (!extension || !extension->present)
        return false;
    const Xcb::Reply<xcb_xfixes_query_version_reply_t> version(
        xcb_xfixes_query_version_reply(m_connection, xcb_xfixes_query_version(m_connection, 1, 0), nullptr));
    m_clipboard = Xcb::atom(m_connection, "CLIPBOARD");
    if (!version || m_clipboard == XCB_ATOM_NONE)
        return false;
    m_notifyEvent = uint8_t(extension->first_event + XCB_XFIXES_SELECTION_NOTIFY);
    const xcb_void_cookie_t selected = xcb_xfixes_select_selection_input_checked(
        m_connection, own.window, m_clipboard,
        XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
            | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    const Xcb::Reply<xcb_generic_error_t> error(xcb_request_check(m_connection, selected));
    return !error;
}

void X11ClipboardWatcher::run()
{
    const int descriptor = xcb_get_file_descriptor(m_connection);
    for (;;) {
        // Queued events are drained before each poll(), because poll() sees only the socket while
        // xcb may already hold events it has read.
        handleNotices();
        if (xcb_connection_has_error(m_connection))
            break;
        pollfd waits[3] = {{descriptor, POLLIN, 0}, {m_stop, POLLIN, 0}, {m_catchUpAsked, POLLIN, 0}};
        if (::poll(waits, 3, -1) < 0 && errno != EINTR)
            break;
        // The stop descriptor wins over a catch-up request that became readable in the same
        // wake-up.
        if (waits[1].revents != 0)
            break;
        if (waits[2].revents != 0)
            answerCatchUps();
    }
    {
        // Setting m_stopped under the mutex and waking every waiter lets any pending catchUp
        // return false at once.
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_caughtUp.notify_all();
}

void X11ClipboardWatcher::handleNotices()
{
    while (xcb_generic_event_t* raw = xcb_poll_for_event(m_connection)) {
        const Xcb::Reply<xcb_generic_event_t> event(raw);
        // The high bit marks an event sent by a client; masking it off leaves the plain event code
        // to compare.
        if ((event->response_type & 0x7f) != m_notifyEvent)
            continue;
        const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event.get());
        // A notice names the owner it is about, so one of our own writes is told
        // apart however late its notice comes.
        if (notify->selection == m_clipboard && !m_isOurs(notify->owner))
            m_changed();
    }
}

// The server sends its answer to a request after every notice it sent before the
// request: once the answer is in, those notices are too.
void X11ClipboardWatcher::answerCatchUps()
{
    uint64_t wakes = 0;
    // The counter is drained before the snapshot below. A ticket taken after the snapshot writes
    // to the eventfd again, so it brings another round instead of being left unanswered.
    while (::read(m_catchUpAsked, &wakes, sizeof wakes) < 0 && errno == EINTR) {
    }
    uint64_t asked = 0;
    {
        std::lock_guard lock(m_mutex);
        asked = m_catchUpsAsked;
    }
    // The request serves only as a round trip, and its answer is not used.
    const Xcb::Reply<xcb_get_input_focus_reply_t> answer(
        xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    // Notices that arrived ahead of the answer are passed on before the tickets are marked done,
    // so a caller that returns true finds `changed` already called.
    handleNotices();
    if (!answer)
        return;  // the connection broke: the thread stops without catching up
    {
        std::lock_guard lock(m_mutex);
        // Marking tickets done up to the snapshot, rather than up to the latest ticket, leaves
        // later tickets for the next round.
        m_catchUpsDone = asked;
    }
    m_caughtUp.notify_all();
}

}  // namespace tz
