#pragma once

#include <QColor>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWindow;

namespace tz {

class DisplayIdentity;
class HotKeyService;
class Pasteboard;

// The services of the desktop that have a real backend besides the headless one.
// An empty member keeps the headless answer: the in-process general pasteboard,
// Qt's own facts about displays, no active window, a window system that
// composes and does no stacking, and no hot keys. The X11 backends live in tz_platform_x11, so
// that only the programs that talk to an X server link xcb.
struct PlatformBackends {
    std::function<std::shared_ptr<Pasteboard>()> generalPasteboard;
    std::function<std::shared_ptr<DisplayIdentity>()> displayIdentity;
    // The WM_CLASS class of the application that owns the active window; empty for
    // none and for a window of our own. Any thread.
    std::function<QString()> activeWindowClass;
    // The class, else the program name, of the application that owns the
    // clipboard; empty when it cannot be told or the owner is ourselves. Any thread.
    std::function<QString()> clipboardOwnerClass;
    std::function<bool()> hasCompositor;
    // Calls `changed` on the main thread each time a compositing manager starts or stops.
    std::function<void(std::function<void()> changed)> watchCompositor;
    std::function<void(QWindow* window, QWindow* sibling)> placeBelow;
    std::function<bool()> canSetWindowOpacity;
    std::function<bool()> canBypassWindowManager;
    std::function<void(QWindow* window, bool skip)> setSkipTaskbar;
    std::function<bool(QWindow* window)> skipsTaskbar;
    std::function<void(QWindow* window)> moveToCurrentDesktop;
    std::function<bool()> holdsInputFocus;
    // The foreground colour the system tray publishes; none without one.
    std::function<std::optional<QColor>()> trayForeground;
    // The panel around a tray icon's rectangle (global coordinates); none when unknown.
    std::function<std::optional<QRect>(const QRect& icon)> trayPanel;
    // The desktop's hot keys; null when none can be had.
    std::function<std::shared_ptr<HotKeyService>()> hotKeys;

    // The backends in use. Main thread: install before the first use of any service.
    static const PlatformBackends& current();
    static void install(PlatformBackends backends);
};

}  // namespace tz
