/*
 * Implements the window-system backend over Qt's own XCB connection and installs it into
 * PlatformBackends. Each call fetches the connection anew; without one it gives up quietly or
 * answers as the non-X11 fallback. Reads are synchronous request-reply round trips. Changes are
 * written straight into window properties or, for a window already shown, also sent to the window
 * manager as EWMH client messages, and each change is flushed before returning. Compositor changes
 * arrive as XFixes selection events, which one application-wide native event filter turns into
 * queued listener calls.
 */
#include "PlatformX11.h"

#include "PlatformBackends.h"

#include "Xcb.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace tz::WindowSystemX11 {
namespace {

xcb_connection_t* connection() { return Xcb::qtConnection(); }

using Xcb::atom;
using Xcb::reply;

// The child of the root window that holds `window`: the window manager's frame
// when it reparents, else the window itself. Stacking happens among those.
xcb_window_t topLevelAncestor(xcb_connection_t* c, xcb_window_t window)
{
    // Walks up one parent per round trip until the parent is the root; a failed query, as for a
    // destroyed window, yields XCB_NONE.
    for (;;) {
        auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree)
            return XCB_NONE;
        if (tree->parent == tree->root || tree->parent == XCB_NONE)
            return window;
        window = tree->parent;
    }
}

std::vector<xcb_atom_t> netWmState(xcb_connection_t* c, xcb_window_t window, xcb_atom_t state)
{
    // Asks for up to 1024 32-bit units from offset 0, so a longer list is cut there.
    auto property = reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, state, XCB_ATOM_ATOM, 0, 1024), nullptr));
    if (!property || property->format != 32 || property->type != XCB_ATOM_ATOM)
        return {};
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(property.get()));
    // The value length is in bytes: three atoms come back as 12 bytes, which divide by 4 into
    // three entries.
    return std::vector<xcb_atom_t>(atoms, atoms + xcb_get_property_value_length(property.get()) / 4);
}

// A 32-bit CARDINAL property of `window`; none when it is not set.
std::optional<uint32_t> cardinal(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property)
{
    auto value = reply(xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_CARDINAL, 0, 1),
                                              nullptr));
    // A property that is not set comes back with format 0 and no value, and is told apart here
    // from one that is set.
    if (!value || value->format != 32 || xcb_get_property_value_length(value.get()) < 4)
        return std::nullopt;
    return *static_cast<const uint32_t*>(xcb_get_property_value(value.get()));
}

// Asks the window manager to change `type` of the mapped `window`: the state of
// a mapped window belongs to it.
void askWindowManager(xcb_connection_t* c, xcb_window_t window, xcb_atom_t type, std::initializer_list<uint32_t> data)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    // The data words follow EWMH. For _NET_WM_STATE they are the action (1 add, 0 remove), the
    // first and second property, and the source indication (1 for a normal application); for
    // _NET_WM_DESKTOP they are the desktop and the source. Unused words stay zero from the
    // initialisation.
    std::copy(data.begin(), data.end(), event.data.data32);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // Sent to the root with the substructure masks, so the window manager, which selects
    // substructure redirect there, receives it.
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

// A compositing manager owns this selection for the screen it composes; our
// windows live on the default screen 0.
xcb_atom_t compositorSelection(xcb_connection_t* c) { return atom(c, "_NET_WM_CM_S0"); }

// Hears the owner of the compositor's selection change on Qt's own connection.
class CompositorFilter : public QAbstractNativeEventFilter {
public:
    // Installs itself on construction; from then on it sees every native event of the application.
    CompositorFilter() { QCoreApplication::instance()->installNativeEventFilter(this); }

    void watch(uint8_t eventType, xcb_atom_t selection, std::function<void()> changed)
    {
        // Each call records the event type and selection and appends the listener; all listeners
        // run on every matching event.
        m_eventType = eventType;
        m_selection = selection;
        m_changed.push_back(std::move(changed));
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* notify = static_cast<const xcb_xfixes_selection_notify_event_t*>(message);
        // The top bit of response_type marks an event sent by another client, so it is masked off
        // before comparing with the XFixes event code.
        if ((notify->response_type & 0x7f) != m_eventType || notify->selection != m_selection)
            return false;
        // Handled after the event: the listeners may ask the server again.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this] {
                for (const auto& changed : m_changed)
                    changed();
            },
            Qt::QueuedConnection);
        // Returning false lets Qt process the event as it would without the filter.
        return false;
    }

private:
    uint8_t m_eventType = 0;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    std::vector<std::function<void()>> m_changed;
};

bool hasCompositor()
{
    xcb_connection_t* c = connection();
    // No X connection means another platform, which composes itself.
    if (!c)
        return true;
    const xcb_atom_t selection = compositorSelection(c);
    // When the atom cannot be obtained, no compositor is reported.
    if (selection == XCB_ATOM_NONE)
        return false;
    auto owner = reply(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    return owner && owner->owner != XCB_NONE;
}

void watchCompositor(std::function<void()> changed)
{
    xcb_connection_t* c = connection();
    const xcb_atom_t selection = c ? compositorSelection(c) : xcb_atom_t(XCB_ATOM_NONE);
    const xcb_query_extension_reply_t* extension = c ? xcb_get_extension_data(c, &xcb_xfixes_id) : nullptr;
    // Without the connection, the atom or the XFixes extension, the listener is dropped and never
    // called.
    if (selection == XCB_ATOM_NONE || !extension || !extension->present)
        return;
    // Qt has negotiated XFixes on its connection already (for the clipboard); asking again is harmless.
    std::free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 1, 0), nullptr));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_xfixes_select_selection_input(c, root, selection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_flush(c);
    // One filter for the whole process, created on the first call and never deleted; later calls
    // add their listeners to it.
    static auto* filter = new CompositorFilter;
    // XFixes event codes are offset by the extension's first event number on this connection.
    filter->watch(uint8_t(extension->first_event + XCB_XFIXES_SELECTION_NOTIFY), selection, std::move(changed));
}

void placeBelow(QWindow* window, QWindow* sibling)
{
    xcb_connection_t* c = connection();
    // Both windows need native handles, since winId() below would otherwise create them.
    if (!c || !window || !sibling || !window->handle() || !sibling->handle())
        return;
    const xcb_window_t frame = topLevelAncestor(c, xcb_window_t(sibling->winId()));
    if (frame == XCB_NONE)
        return;
    // XCB takes the values in the order of the mask bits, the sibling before the stack mode.
    const uint32_t values[] = {frame, XCB_STACK_MODE_BELOW};
    xcb_configure_window(c, xcb_window_t(window->winId()), XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
                         values);
    xcb_flush(c);
}

bool canSetWindowOpacity() { return connection() != nullptr; }

bool canBypassWindowManager() { return connection() != nullptr; }

void setSkipTaskbar(QWindow* window, bool skip)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return;
    // winId() creates the native window when there is none, so the state can be written before the
    // first show.
    const xcb_window_t id = xcb_window_t(window->winId());
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE)
        return;
    // _NET_WM_STATE_ADD or _NET_WM_STATE_REMOVE, from a normal application.
    if (window->isVisible())
        askWindowManager(c, id, state, {skip ? 1u : 0u, skipTaskbar, 0, 1});
    // Also the property itself, which the window manager reads when it maps the
    // window and which Qt keeps when it adds states of its own.
    std::vector<xcb_atom_t> atoms = netWmState(c, id, state);
    const auto found = std::find(atoms.begin(), atoms.end(), skipTaskbar);
    // The property already agrees: it holds the atom when skipping, or lacks it when not. Only the
    // client message, if any, is flushed.
    if (skip == (found != atoms.end())) {
        xcb_flush(c);
        return;
    }
    if (skip)
        atoms.push_back(skipTaskbar);
    else
        atoms.erase(found);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, uint32_t(atoms.size()),
                        atoms.data());
    xcb_flush(c);
}

bool skipsTaskbar(QWindow* window)
{
    xcb_connection_t* c = connection();
    if (!c || !window || !window->handle())
        return false;
    const std::vector<xcb_atom_t> atoms = netWmState(c, xcb_window_t(window->winId()), atom(c, "_NET_WM_STATE"));
    return std::find(atoms.begin(), atoms.end(), atom(c, "_NET_WM_STATE_SKIP_TASKBAR")) != atoms.end();
}

void moveToCurrentDesktop(QWindow* window)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t desktop = atom(c, "_NET_WM_DESKTOP");
    // Read from the root, where the window manager publishes it; without it, or without the
    // _NET_WM_DESKTOP atom, nothing changes.
    const std::optional<uint32_t> current = cardinal(c, root, atom(c, "_NET_CURRENT_DESKTOP"));
    if (desktop == XCB_ATOM_NONE || !current)
        return;
    const xcb_window_t id = xcb_window_t(window->winId());
    constexpr uint32_t everyDesktop = 0xFFFFFFFF;
    const std::optional<uint32_t> now = cardinal(c, id, desktop);
    // A window on every desktop, or already on the current one, is left alone; an unset desktop
    // compares unequal to both and is moved.
    if (now == everyDesktop || now == current)
        return;
    if (window->isVisible())
        askWindowManager(c, id, desktop, {*current, 1});  // from a normal application
    else
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, &*current);
    xcb_flush(c);
}

bool holdsInputFocus()
{
    xcb_connection_t* c = connection();
    if (!c)
        return QGuiApplication::focusWindow() != nullptr;
    const auto focus = reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    // A failed focus query counts as not holding focus.
    if (!focus)
        return false;
    const QWindowList windows = QGuiApplication::allWindows();
    // Only windows with native handles are compared, and the server's focus window must equal one
    // of their ids exactly.
    return std::any_of(windows.begin(), windows.end(), [&](const QWindow* window) {
        return window->handle() && xcb_window_t(window->winId()) == focus->focus;
    });
}

}  // namespace

// Fills the entries of `backends` with this file's functions, watchCompositor included.
void install(PlatformBackends& backends)
{
    backends.hasCompositor = hasCompositor;
    backends.watchCompositor = watchCompositor;
    backends.placeBelow = placeBelow;
    backends.canSetWindowOpacity = canSetWindowOpacity;
    backends.canBypassWindowManager = canBypassWindowManager;
    backends.setSkipTaskbar = setSkipTaskbar;
    backends.skipsTaskbar = skipsTaskbar;
    backends.moveToCurrentDesktop = moveToCurrentDesktop;
    backends.holdsInputFocus = holdsInputFocus;
}

}  // namespace tz::WindowSystemX11
