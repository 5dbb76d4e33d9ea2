#include "X11ClipboardReader.h"

#include "Xcb.h"

#include <xcb/xcb.h>

#include <poll.h>

#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

namespace tz {
namespace {

using Clock = std::chrono::steady_clock;

using Xcb::Reply;
using Event = Reply<xcb_generic_event_t>;

// The property on our window that owners write the converted bytes to.
constexpr char propertyName[] = "_TEZMORIN_SELECTION";

// The first event that `matches`, waiting at most `timeout` without busy-waiting;
// none on timeout or when the connection broke.
template<typename Predicate>
Event waitFor(xcb_connection_t* connection, std::chrono::milliseconds timeout, Predicate matches)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    const int descriptor = xcb_get_file_descriptor(connection);
    for (;;) {
        // Events that xcb already queued come first; poll() only sees the socket.
        while (xcb_generic_event_t* raw = xcb_poll_for_event(connection)) {
            Event event(raw);
            if (matches(event.get()))
                return event;
        }
        if (xcb_connection_has_error(connection))
            break;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            break;
        pollfd readable{descriptor, POLLIN, 0};
        if (poll(&readable, 1, int(left.count())) < 0 && errno != EINTR)
            break;
    }
    return nullptr;
}

}  // namespace

X11ClipboardReader::X11ClipboardReader(std::chrono::milliseconds timeout) : m_timeout(timeout)
{
    m_failed = !connect();
}

X11ClipboardReader::~X11ClipboardReader()
{
    // Disconnecting destroys our window with its property.
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool X11ClipboardReader::connect()
{
    int screenNumber = 0;
    m_connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(m_connection))
        return false;
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screenNumber && screen.rem > 0; ++i)
        xcb_screen_next(&screen);
    if (screen.rem <= 0)
        return false;
    // An unmapped input-only window is enough to receive properties.
    m_window = xcb_generate_id(m_connection);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    m_clipboard = atom(QStringLiteral("CLIPBOARD"));
    m_property = atom(QString::fromLatin1(propertyName));
    m_incr = atom(QStringLiteral("INCR"));
    return m_clipboard && m_property && m_incr;
}

uint32_t X11ClipboardReader::atom(const QString& name)
{
    if (const auto found = m_atoms.constFind(name); found != m_atoms.constEnd())
        return found.value();
    const QByteArray bytes = name.toLatin1();
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(bytes.size()), bytes.constData()), nullptr));
    if (!reply) {
        m_failed = true;
        return XCB_ATOM_NONE;
    }
    m_atoms.insert(name, reply->atom);
    return reply->atom;
}

std::optional<QStringList> X11ClipboardReader::targets()
{
    if (m_failed)
        return std::nullopt;
    const Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, m_clipboard), nullptr));
    if (!owner) {
        m_failed = true;
        return std::nullopt;
    }
    m_owner = owner->owner;
    if (owner->owner == XCB_NONE)
        return QStringList();
    const std::optional<QByteArray> list = data(QStringLiteral("TARGETS"));
    if (m_failed)
        return std::nullopt;
    return list ? atomNames(*list) : QStringList();
}

bool X11ClipboardReader::hasOwnerChanged()
{
    if (m_failed)
        return true;
    // Requests run in order: every conversion above went to the owner seen here or earlier.
    const Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, m_clipboard), nullptr));
    return !owner || owner->owner != m_owner;
}

std::optional<QByteArray> X11ClipboardReader::data(const QString& target)
{
    if (m_failed)
        return std::nullopt;
    const uint32_t targetAtom = atom(target);
    if (targetAtom == XCB_ATOM_NONE)
        return std::nullopt;
    return convert(targetAtom);
}

QStringList X11ClipboardReader::atomNames(const QByteArray& atoms)
{
    // TARGETS comes as 32-bit atoms; ask for all names before waiting for any.
    std::vector<std::pair<uint32_t, xcb_get_atom_name_cookie_t>> requests;
    const auto* values = reinterpret_cast<const uint32_t*>(atoms.constData());
    for (qsizetype i = 0; i < atoms.size() / qsizetype(sizeof(uint32_t)); ++i)
        if (values[i] != XCB_ATOM_NONE)
            requests.emplace_back(values[i], xcb_get_atom_name(m_connection, values[i]));
    QStringList names;
    for (const auto& [value, cookie] : requests) {
        const Reply<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(m_connection, cookie, nullptr));
        if (!reply)
            continue;  // an atom the server does not know names nothing
        const QString name = QString::fromLatin1(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
        m_atoms.insert(name, value);
        names.append(name);
    }
    return names;
}

std::optional<QByteArray> X11ClipboardReader::convert(uint32_t target)
{
    xcb_convert_selection(m_connection, m_window, m_clipboard, target, m_property, XCB_CURRENT_TIME);
    xcb_flush(m_connection);
    const Event event = waitFor(m_connection, m_timeout, [&](xcb_generic_event_t* e) {
        if ((e->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
            return false;
        const auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(e);
        return notify->requestor == m_window && notify->selection == m_clipboard && notify->target == target;
    });
    if (!event) {
        m_failed = true;
        return std::nullopt;
    }
    if (reinterpret_cast<xcb_selection_notify_event_t*>(event.get())->property == XCB_NONE)
        return std::nullopt;  // refused
    std::optional<Property> property = takeProperty();
    if (!property || property->type == XCB_NONE)
        return std::nullopt;
    if (property->type == m_incr)
        return readIncremental();
    return std::move(property->bytes);
}

// ICCCM 2.7.2: each deletion of the property asks the owner for the next chunk;
// a chunk of zero length ends the transfer.
std::optional<QByteArray> X11ClipboardReader::readIncremental()
{
    QByteArray bytes;
    for (;;) {
        const Event event = waitFor(m_connection, m_timeout, [&](xcb_generic_event_t* e) {
            if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                return false;
            const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(e);
            return notify->window == m_window && notify->atom == m_property && notify->state == XCB_PROPERTY_NEW_VALUE;
        });
        if (!event) {
            m_failed = true;
            return std::nullopt;
        }
        std::optional<Property> chunk = takeProperty();
        if (!chunk)
            return std::nullopt;
        if (chunk->type == XCB_NONE)
            continue;  // a notification about a chunk already taken
        if (chunk->bytes.isEmpty())
            return bytes;
        bytes += chunk->bytes;
    }
}

// Reads the whole property and deletes it in the same request.
std::optional<X11ClipboardReader::Property> X11ClipboardReader::takeProperty()
{
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(m_connection, 1, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4);
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection, cookie, nullptr));
    if (!reply) {
        m_failed = true;
        return std::nullopt;
    }
    const auto* value = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return Property{reply->type, QByteArray(value, xcb_get_property_value_length(reply.get()))};
}

}  // namespace tz
