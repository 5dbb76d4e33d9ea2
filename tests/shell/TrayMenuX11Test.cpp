// The tray icon's menu on a real X server under a window manager (openbox): a
// right click that reaches a busy application just as its window loses the focus
// still gives a menu that stays up. Skips without an X display.
#include "DelegateFixture.h"
#include "ShellPrinters.h"
#include "shell/AppDelegate.h"
#include "shell/ClipWindow.h"
#include "shell/StatusItem.h"

#include <gtest/gtest.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QWindow>

#include <xcb/xcb.h>

#include <chrono>
#include <thread>

namespace tz {
namespace {

constexpr int limitMs = 15000;  // a bound for a loaded machine, not a speed requirement

// Sees the X server tell `window` that it lost the focus, just before Qt handles it.
class FocusOutWatch final : public QAbstractNativeEventFilter {
public:
    explicit FocusOutWatch(xcb_window_t window) : m_window(window) { QCoreApplication::instance()->installNativeEventFilter(this); }
    ~FocusOutWatch() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_focus_out_event_t*>(message);
        if ((event->response_type & 0x7F) == XCB_FOCUS_OUT && event->event == m_window
            && event->detail != XCB_NOTIFY_DETAIL_POINTER)
            seen = true;
        return false;
    }

    bool seen = false;

private:
    xcb_window_t m_window;
};

// The open popup menu once it holds the application's focus; null before.
QMenu* focusedMenu()
{
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu && menu->isVisible() && QGuiApplication::focusWindow() == menu->windowHandle() ? menu : nullptr;
}

TEST(TrayMenuX11, MenuOpenedAsTheFocusLeavesStaysUp)
{
    if (!qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        GTEST_SKIP() << "needs an X display";
    DelegateFixture launched("TrayMenu.");
    AppDelegate& delegate = launched.launch();
    ClipWindow& main = *delegate.mainWindow();
    ASSERT_TRUE(waitUntil([&] { return main.isVisible(); }, limitMs));
    main.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == main.windowHandle(); }, limitMs));

    FocusOutWatch watch(xcb_window_t(main.winId()));
    delegate.hide();
    ASSERT_TRUE(waitUntil([&] { return watch.seen; }, limitMs));
    // The application is busy for a moment, as on a loaded desktop, while the
    // user right-clicks the tray icon: the click is handled only afterwards.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    delegate.statusItem()->click(true);

    ASSERT_TRUE(waitUntil([] { return focusedMenu() != nullptr; }, limitMs)) << "the menu closed at once";
    QMenu* menu = focusedMenu();
    EXPECT_EQ(menu->actions().value(0)->text(), QStringLiteral("Open Tezmorin"));
    menu->close();
}

}  // namespace
}  // namespace tz
