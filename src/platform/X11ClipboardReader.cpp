#include "X11ClipboardReader.h"

#include "Xcb.h"

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <poll.h>

#include <algorithm>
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

// The first event that `matches`, waiting until `deadline` without busy-waiting;
// none on timeout, when `abandons` an event, or when the connection broke.
template<typename Predicate, typename Abandon>
Event waitFor(xcb_connection_t* connection, Clock::time_point deadline, Predicate matches, Abandon abandons)
{
    const int descriptor = xcb_get_file_descriptor(connection);
    for (;;) {
        // Events that xcb already queued come first; poll() only sees the socket.
        while (xcb_generic_event_t* raw = xcb_poll_for_event(connection)) {
            Event event(raw);
            if (abandons(event.get()))
                return nullptr;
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

X11ClipboardReader::X11ClipboardReader(std::chrono::milliseconds timeout, std::chrono::milliseconds timeLimit,
                                       qint64 byteLimit)
    : m_timeout(timeout), m_deadline(Clock::now() + timeLimit), m_byteLimit(byteLimit)
{
    m_failed = !connect() || !watchOwner();
}

X11ClipboardReader::~X11ClipboardReader()
{
    // Disconnecting destroys our window with its property.
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool X11ClipboardReader::connect()
{
    // The window receives the properties that owners write the bytes to.
    const Xcb::OwnConnection own = Xcb::connectWithWindow(XCB_EVENT_MASK_PROPERTY_CHANGE);
    m_connection = own.connection;
    m_window = own.window;
    if (m_window == XCB_WINDOW_NONE)
        return false;
    m_clipboard = atom(QStringLiteral("CLIPBOARD"));
    m_property = atom(QString::fromLatin1(propertyName));
    m_incr = atom(QStringLiteral("INCR"));
    return m_clipboard && m_property && m_incr;
}

// Asks XFixes to tell this connection when the clipboard gets a new owner or its
// owner goes away: the read is abandoned then.
bool X11ClipboardReader::watchOwner()
{
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(m_connection, &xcb_xfixes_id);
    if (!extension || !extension->present)
        return true;  // no notice of changes; the time and byte limits still hold
    const Reply<xcb_xfixes_query_version_reply_t> version(
        xcb_xfixes_query_version_reply(m_connection, xcb_xfixes_query_version(m_connection, 1, 0), nullptr));
    if (!version)
        return true;
    m_xfixesEvent = uint8_t(extension->first_event + XCB_XFIXES_SELECTION_NOTIFY);
    xcb_xfixes_select_selection_input(m_connection, m_window, m_clipboard,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    return true;
}

bool X11ClipboardReader::ownerChanged(const void* event) const
{
    const auto* notify = static_cast<const xcb_xfixes_selection_notify_event_t*>(event);
    return m_xfixesEvent != 0 && (notify->response_type & 0x7f) == m_xfixesEvent && notify->selection == m_clipboard;
}

// Each wait ends at the conversion's timeout or the read's time limit, whichever comes first.
std::chrono::steady_clock::time_point X11ClipboardReader::nextDeadline() const
{
    return std::min(Clock::now() + m_timeout, m_deadline);
}

// Counts bytes against the read's budget; false (the read is void) once they pass it.
bool X11ClipboardReader::spend(qint64 bytes)
{
    m_bytes += bytes;
    if (m_bytes <= m_byteLimit)
        return true;
    m_failed = true;
    return false;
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
    const Event event = waitFor(m_connection, nextDeadline(), [&](xcb_generic_event_t* e) {
        if ((e->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
            return false;
        const auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(e);
        return notify->requestor == m_window && notify->selection == m_clipboard && notify->target == target;
    }, [this](const xcb_generic_event_t* e) { return ownerChanged(e); });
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
        return readIncremental(property->bytes.size() >= 4 ? *reinterpret_cast<const uint32_t*>(property->bytes.constData()) : 0);
    return std::move(property->bytes);
}

// ICCCM 2.7.2: each deletion of the property asks the owner for the next chunk;
// a chunk of zero length ends the transfer. The owner announced at least `size`
// bytes: room for them is made at once (within the budget, and not past
// `announcedRoomLimit`, since an owner may lie), so the bytes are not moved as
// they grow.
std::optional<QByteArray> X11ClipboardReader::readIncremental(qint64 size)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(std::min({size, m_byteLimit - m_bytes, announcedRoomLimit})));
    for (;;) {
        const Event event = waitFor(m_connection, nextDeadline(), [&](xcb_generic_event_t* e) {
            if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                return false;
            const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(e);
            return notify->window == m_window && notify->atom == m_property && notify->state == XCB_PROPERTY_NEW_VALUE;
        }, [this](const xcb_generic_event_t* e) { return ownerChanged(e); });
        if (!event) {
            m_failed = true;
            return std::nullopt;
        }
        const qsizetype before = bytes.size();
        const std::optional<uint32_t> type = takeProperty(bytes);
        if (!type)
            return std::nullopt;
        if (*type == XCB_NONE)
            continue;  // a notification about a chunk already taken
        if (bytes.size() == before) {
            bytes.squeeze();  // no room kept for more than was sent
            return bytes;
        }
    }
}

std::optional<X11ClipboardReader::Property> X11ClipboardReader::takeProperty()
{
    Property property;
    const std::optional<uint32_t> type = takeProperty(property.bytes);
    if (!type)
        return std::nullopt;
    property.type = *type;
    return property;
}

// Reads the whole property and deletes it in the same request; a property larger
// than what is left of the budget voids the read without being fetched. Its bytes
// go to the end of `into`; its type, XCB_NONE when there is no such property.
std::optional<uint32_t> X11ClipboardReader::takeProperty(QByteArray& into)
{
    const qint64 left = std::max<qint64>(0, m_byteLimit - m_bytes);
    const uint32_t longs = uint32_t(std::min<qint64>(left / 4 + 1, UINT32_MAX / 4));
    const xcb_get_property_cookie_t cookie = xcb_get_property(m_connection, 1, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, longs);
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection, cookie, nullptr));
    if (!reply) {
        m_failed = true;
        return std::nullopt;
    }
    const int length = xcb_get_property_value_length(reply.get());
    if (reply->bytes_after > 0 || !spend(length))
        return std::nullopt;
    into.append(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
    return reply->type;
}

}  // namespace tz
