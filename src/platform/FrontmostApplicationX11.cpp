#include "PlatformX11.h"

#include "X11ConnectionHolder.h"
#include "Xcb.h"

#include <QByteArray>
#include <QList>

#include <QFile>

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace tz::FrontmostApplicationX11 {
namespace {

using Xcb::Reply;

xcb_window_t rootWindow(xcb_connection_t* connection)
{
    int screenNumber = 0;
    char* host = nullptr;
    int display = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screenNumber))
        std::free(host);
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screen.rem > 1; ++i)
        xcb_screen_next(&screen);
    return screen.rem > 0 ? screen.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

Reply<xcb_get_property_reply_t> property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, name, type, 0, 256);
    return Reply<xcb_get_property_reply_t>(xcb_get_property_reply(connection, cookie, nullptr));
}

xcb_window_t activeWindow(xcb_connection_t* connection, xcb_window_t root)
{
    // Asked of the server once it exists: every capture needs it.
    static std::atomic<xcb_atom_t> known{XCB_ATOM_NONE};
    xcb_atom_t atom = known.load();
    if (atom == XCB_ATOM_NONE) {
        static constexpr char atomName[] = "_NET_ACTIVE_WINDOW";
        const Reply<xcb_intern_atom_reply_t> interned(
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof atomName - 1, atomName), nullptr));
        if (!interned || interned->atom == XCB_ATOM_NONE)
            return XCB_WINDOW_NONE;  // no window manager ever announced one
        atom = interned->atom;
        known.store(atom);
    }
    const auto reply = property(connection, root, atom, XCB_ATOM_WINDOW);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return XCB_WINDOW_NONE;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

// The class part of WM_CLASS ("instance\0class\0"); empty when absent.
QString wmClass(xcb_connection_t* connection, xcb_window_t window)
{
    const auto reply = property(connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    if (!reply)
        return {};
    const QByteArray value(static_cast<const char*>(xcb_get_property_value(reply.get())), xcb_get_property_value_length(reply.get()));
    return QString::fromLatin1(value.split('\0').value(1));
}

// Some window managers report their frame: the client window is below it.
QString clientClass(xcb_connection_t* connection, xcb_window_t window, int depth)
{
    const QString found = wmClass(connection, window);
    if (!found.isEmpty() || depth == 0)
        return found;
    const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
    if (!tree)
        return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
        if (const QString child = clientClass(connection, children[i], depth - 1); !child.isEmpty())
            return child;
    return {};
}

// A selection owner is often a widget inside the application's top-level
// window (xterm's text area): the class is on the window or one of its parents.
QString ancestorClass(xcb_connection_t* connection, xcb_window_t window)
{
    for (int depth = 0; depth < 4 && window != XCB_WINDOW_NONE; ++depth) {
        if (const QString found = wmClass(connection, window); !found.isEmpty())
            return found;
        const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
        if (!tree || tree->parent == tree->root)
            return {};
        window = tree->parent;
    }
    return {};
}

QString localHostName()
{
    char host[256] = {};
    return ::gethostname(host, sizeof host - 1) == 0 ? QString::fromLocal8Bit(host) : QString();
}

// The window's _NET_WM_PID when the window says it runs on this machine.
std::optional<uint32_t> declaredProcess(xcb_connection_t* connection, xcb_window_t window)
{
    const auto pid = property(connection, window, Xcb::atom(connection, "_NET_WM_PID"), XCB_ATOM_CARDINAL);
    if (!pid || pid->format != 32 || xcb_get_property_value_length(pid.get()) < 4)
        return std::nullopt;
    const auto machine = property(connection, window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING);
    const QString host = machine ? QString::fromLocal8Bit(static_cast<const char*>(xcb_get_property_value(machine.get())),
                                                          xcb_get_property_value_length(machine.get()))
                                 : QString();
    if (!host.isEmpty() && host != localHostName())
        return std::nullopt;
    return *static_cast<const uint32_t*>(xcb_get_property_value(pid.get()));
}

// The processes of local clients as the X server knows them (X-Resource): of
// the client that made `window`, or of every client for none; empty for remote
// clients or without the extension.
std::vector<uint32_t> clientProcesses(xcb_connection_t* connection, xcb_window_t window)
{
    std::vector<uint32_t> processes;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_res_id);
    if (!extension || !extension->present)
        return processes;
    xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    const Reply<xcb_res_query_client_ids_reply_t> ids(
        xcb_res_query_client_ids_reply(connection, xcb_res_query_client_ids(connection, 1, &spec), nullptr));
    if (!ids)
        return processes;
    for (auto it = xcb_res_query_client_ids_ids_iterator(ids.get()); it.rem > 0; xcb_res_client_id_value_next(&it))
        if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID)
            && xcb_res_client_id_value_value_length(it.data) >= 1)
            processes.push_back(*xcb_res_client_id_value_value(it.data));
    return processes;
}

std::optional<uint32_t> clientProcess(xcb_connection_t* connection, xcb_window_t window)
{
    const std::vector<uint32_t> processes = clientProcesses(connection, window);
    return processes.empty() ? std::nullopt : std::optional<uint32_t>(processes.front());
}

// The program a process runs ("xclip"); empty when the process is gone or not ours to read.
QString programOf(uint32_t pid)
{
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    if (!exe.isEmpty())
        return exe.section(QLatin1Char('/'), -1);
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    return comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed() : QString();
}

// Made by Qt for this process: a window of ours or Qt's clipboard owner. Asks
// the connection, not Qt's window list, so that any thread may ask.
bool ownWindow(xcb_connection_t* connection, xcb_window_t window)
{
    return Xcb::clientIds(connection).contains(window);
}

// What a window tells of its application: its class, else its program; empty
// when nothing can be told or the window is one of ours (ours never name a change).

enum class WindowRole { clipboardOwner, active };

QString applicationOf(xcb_connection_t* connection, xcb_window_t window, WindowRole role)
{
    if (window == XCB_WINDOW_NONE)
        return {};
    const uint32_t self = uint32_t(::getpid());
    const std::optional<uint32_t> declared = declaredProcess(connection, window);
    if (ownWindow(connection, window) || declared == self)
        return {};
    const QString windowClass =
        role == WindowRole::clipboardOwner ? ancestorClass(connection, window) : clientClass(connection, window, 2);
    if (!windowClass.isEmpty())
        return windowClass;
    // A bare window (xclip's): the program of the process behind it.
    const std::optional<uint32_t> pid = declared ? declared : clientProcess(connection, window);
    if (!pid || pid == self)
        return {};
    if (const QString program = programOf(*pid); !program.isEmpty() || declared)
        return program;
    // The process that connected is gone: a fork of it may still hold the connection.
    const std::optional<uint32_t> holder = X11ConnectionHolder::find(
        xcb_get_file_descriptor(connection), *pid, clientProcesses(connection, XCB_WINDOW_NONE));
    return holder ? programOf(*holder) : QString();
}

xcb_window_t clipboardOwner(xcb_connection_t* connection)
{
    const xcb_atom_t clipboard = Xcb::atom(connection, "CLIPBOARD");
    if (clipboard == XCB_ATOM_NONE)
        return XCB_WINDOW_NONE;
    const Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, clipboard), nullptr));
    return owner ? owner->owner : xcb_window_t(XCB_WINDOW_NONE);
}

}  // namespace

QString activeWindowClass()
{
    xcb_connection_t* connection = Xcb::qtConnection();
    if (!connection)
        return {};
    return applicationOf(connection, activeWindow(connection, rootWindow(connection)), WindowRole::active);
}

QString clipboardOwnerClass()
{
    xcb_connection_t* connection = Xcb::qtConnection();
    if (!connection)
        return {};
    return applicationOf(connection, clipboardOwner(connection), WindowRole::clipboardOwner);
}

}  // namespace tz::FrontmostApplicationX11
