#pragma once

// A clipboard owner of the X11 tests' own, on an xcb connection of its own.

#include "SelectionRequests.h"

#include <QByteArray>
#include <QList>

#include <xcb/xcb.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace tz {

// Another program on an xcb connection of its own that owns CLIPBOARD and serves
// it as a test needs: properly, not at all, slowly in INCR chunks, dying halfway,
// or holding every answer but the target list until released. It lists a target
// with null bytes but refuses to convert it.
class TestOwner {
public:
    enum class Behaviour { Answer, Silent, SlowIncrements, DiesMidTransfer, Held };

    TestOwner(std::vector<std::pair<QByteArray, QByteArray>> targets, Behaviour behaviour, std::chrono::milliseconds chunkDelay = std::chrono::milliseconds(0))
        : m_targets(std::move(targets)), m_behaviour(behaviour), m_chunkDelay(chunkDelay)
    {
        m_connection = xcb_connect(nullptr, nullptr);
        m_window = SelectionRequests::window(m_connection);
        m_clipboard = atom("CLIPBOARD");
        m_targetsAtom = atom("TARGETS");
        m_incr = atom("INCR");
        xcb_set_selection_owner(m_connection, m_window, m_clipboard, XCB_CURRENT_TIME);
        // The round trip makes the server apply the ownership before anyone reads.
        std::free(xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, m_clipboard), nullptr));
        m_thread = std::thread([this] { serve(); });
    }

    ~TestOwner()
    {
        m_stop = true;
        m_thread.join();
        if (m_connection)
            xcb_disconnect(m_connection);
    }

    QList<QByteArray> requested() const
    {
        std::lock_guard lock(m_mutex);
        return m_requested;
    }

    bool wasAskedFor(const QByteArray& target) const { return requested().contains(target); }

    // A held owner answers what it was asked and what it is asked from now on.
    void release() { m_released = true; }
    // True once the answers held until release() have reached the server, so the
    // requestors get them before anything another program sends later.
    bool answeredHeld() const { return m_answeredHeld; }

    // An incremental transfer announces `size` bytes, whatever it then sends.
    void announce(uint32_t size) { m_announced = size; }

private:
    using Event = std::unique_ptr<xcb_generic_event_t, decltype(&std::free)>;

    xcb_atom_t atom(const QByteArray& name) { return SelectionRequests::atom(m_connection, name.constData(), size_t(name.size())); }

    QByteArray atomName(xcb_atom_t value)
    {
        xcb_get_atom_name_reply_t* reply = xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, value), nullptr);
        const QByteArray name = reply ? QByteArray(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply)) : QByteArray();
        std::free(reply);
        return name;
    }

    Event nextEvent()
    {
        xcb_flush(m_connection);
        if (xcb_generic_event_t* event = xcb_poll_for_event(m_connection))
            return Event(event, &std::free);
        pollfd readable{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        poll(&readable, 1, 20);
        return Event(xcb_poll_for_event(m_connection), &std::free);
    }

    void serve()
    {
        while (!m_stop && m_connection) {
            if (m_released && !m_answeredHeld) {
                for (const xcb_selection_request_event_t& request : std::exchange(m_held, {}))
                    answer(request);
                std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
                m_answeredHeld = true;
            }
            const Event event = nextEvent();
            if (event && (event->response_type & 0x7f) == XCB_SELECTION_REQUEST)
                request(*reinterpret_cast<xcb_selection_request_event_t*>(event.get()));
        }
    }

    void request(const xcb_selection_request_event_t& request)
    {
        {
            std::lock_guard lock(m_mutex);
            m_requested.append(atomName(request.target));
        }
        if (m_behaviour == Behaviour::Held && !m_released && request.target != m_targetsAtom)
            m_held.push_back(request);
        else
            answer(request);
    }

    void answer(const xcb_selection_request_event_t& request)
    {
        const QByteArray target = atomName(request.target);
        if (m_behaviour == Behaviour::Silent)
            return;
        if (request.target == m_targetsAtom) {
            std::vector<xcb_atom_t> atoms{m_targetsAtom};
            for (const auto& [name, bytes] : m_targets)
                atoms.push_back(atom(name));
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property, XCB_ATOM_ATOM, 32,
                                uint32_t(atoms.size()), atoms.data());
            return notify(request, request.property);
        }
        for (const auto& [name, bytes] : m_targets) {
            if (name != target || bytes.isNull())
                continue;
            if (m_behaviour == Behaviour::Answer || m_behaviour == Behaviour::Held) {
                xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property, request.target, 8,
                                    uint32_t(bytes.size()), bytes.constData());
                return notify(request, request.property);
            }
            return sendIncrementally(request, bytes);
        }
        notify(request, XCB_ATOM_NONE);
    }

    void notify(const xcb_selection_request_event_t& request, xcb_atom_t property)
    {
        SelectionRequests::answer(m_connection, request, property);
    }

    // Five chunks and the empty one that ends the transfer, each after the reader
    // took the previous one and `m_chunkDelay` passed. A chunk goes in two appends,
    // so the reader also sees a notice about data it has already taken.
    void sendIncrementally(const xcb_selection_request_event_t& request, const QByteArray& bytes)
    {
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_connection, request.requestor, XCB_CW_EVENT_MASK, &events);
        const auto size = m_announced.load() >= 0 ? uint32_t(m_announced.load()) : uint32_t(bytes.size());
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property, m_incr, 32, 1, &size);
        notify(request, request.property);
        const qsizetype chunk = bytes.size() / 5 + 1;
        for (qsizetype offset = 0, sent = 0; offset <= bytes.size() && !m_stop; offset += chunk, ++sent) {
            if (!waitForDeletion(request))
                return;
            if (m_behaviour == Behaviour::DiesMidTransfer && sent == 1) {
                xcb_disconnect(m_connection);
                m_connection = nullptr;
                return;
            }
            std::this_thread::sleep_for(m_chunkDelay);
            for (const QByteArray& piece : {bytes.mid(offset, chunk / 2), bytes.mid(offset + chunk / 2, chunk - chunk / 2)})
                xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, request.requestor, request.property, request.target, 8,
                                    uint32_t(piece.size()), piece.constData());
        }
        if (waitForDeletion(request))
            xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, request.requestor, request.property, request.target, 8, 0, nullptr);
        xcb_flush(m_connection);
    }

    // A deletion notice can be about half a chunk: the reader took the first append
    // before the second arrived. The next chunk waits until all of it was taken.
    bool isGone(const xcb_selection_request_event_t& request)
    {
        const xcb_get_property_cookie_t cookie =
            xcb_get_property(m_connection, 0, request.requestor, request.property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(m_connection, cookie, nullptr);
        const bool gone = reply && reply->type == XCB_ATOM_NONE;
        std::free(reply);
        return gone;
    }

    bool waitForDeletion(const xcb_selection_request_event_t& request)
    {
        while (!m_stop) {
            const Event event = nextEvent();
            if (!event || (event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                continue;
            const auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event.get());
            if (change->window == request.requestor && change->atom == request.property && change->state == XCB_PROPERTY_DELETE
                && isGone(request))
                return true;
        }
        return false;
    }

    const std::vector<std::pair<QByteArray, QByteArray>> m_targets;
    const Behaviour m_behaviour;
    const std::chrono::milliseconds m_chunkDelay;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = 0;
    xcb_atom_t m_clipboard = 0;
    xcb_atom_t m_targetsAtom = 0;
    xcb_atom_t m_incr = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_released{false};
    std::atomic<bool> m_answeredHeld{false};
    std::atomic<qint64> m_announced{-1};
    std::vector<xcb_selection_request_event_t> m_held;
    mutable std::mutex m_mutex;
    QList<QByteArray> m_requested;
    std::thread m_thread;
};

}  // namespace tz
