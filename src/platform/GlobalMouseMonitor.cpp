#include "GlobalMouseMonitor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace tz {
namespace {

xcb_connection_t* connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t* c)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return screen ? screen->root : xcb_window_t(XCB_WINDOW_NONE);
}

// Over one of our own windows the application sees the press itself.
bool overOwnWindow()
{
    const QPoint at = QCursor::pos();
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->isVisible() && window->frameGeometry().contains(at))
            return true;
    return false;
}

// The raw-press selection on the root window is one per connection, shared by
// every monitor: the first one in selects it, the last one out clears it, so a
// monitor replaced by a newer one never takes the newer one's presses away.
int selectionUsers = 0;

}  // namespace

GlobalMouseMonitor::GlobalMouseMonitor(std::function<void()> pressed, QObject* parent)
    : QObject(parent), m_pressed(std::move(pressed))
{
    xcb_connection_t* c = connection();
    if (!c)
        return;
    const xcb_query_extension_reply_t* xi = xcb_get_extension_data(c, &xcb_input_id);
    if (!xi || !xi->present)
        return;
    m_opcode = xi->major_opcode;
    if (selectionUsers++ == 0)
        select(true);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

GlobalMouseMonitor::~GlobalMouseMonitor()
{
    if (!isAvailable())
        return;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    if (--selectionUsers == 0)
        select(false);
}

void GlobalMouseMonitor::select(bool on)
{
    xcb_connection_t* c = connection();
    if (!c)
        return;
    struct {
        xcb_input_event_mask_t head;
        quint32 mask;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, on ? quint32(XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS) : 0u};
    xcb_input_xi_select_events(c, rootWindow(c), 1, &mask.head);
    xcb_flush(c);
}

bool GlobalMouseMonitor::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_GE_GENERIC)
        return false;
    const auto* generic = static_cast<const xcb_ge_generic_event_t*>(message);
    if (generic->extension != m_opcode || generic->event_type != XCB_INPUT_RAW_BUTTON_PRESS)
        return false;
    const auto* press = static_cast<const xcb_input_raw_button_press_event_t*>(message);
    // Wheel turns arrive as buttons 4 to 7: they are no clicks.
    if (press->detail >= 4 && press->detail <= 7)
        return false;
    QPointer<GlobalMouseMonitor> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self && self->m_pressed && !overOwnWindow())
                self->m_pressed();
        },
        Qt::QueuedConnection);
    return false;
}

}  // namespace tz
