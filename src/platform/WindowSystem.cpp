/*
 * Forwards each window-system call to the function installed in the current platform backends,
 * with a fallback when none is installed. Actions then do nothing, capability queries answer
 * false, compositing answers true, and focus falls back to Qt's focus window.
 */
#include "WindowSystem.h"

#include "PlatformBackends.h"

#include <QGuiApplication>

namespace tz::WindowSystem {

// Without a window-system backend the platform composes itself (offscreen).
bool hasCompositor()
{
    const auto& backend = PlatformBackends::current().hasCompositor;
    return backend ? backend() : true;
}

void placeBelow(QWindow* window, QWindow* sibling)
{
    // The backend is looked up on every call, so one installed later takes effect at once.
    if (const auto& backend = PlatformBackends::current().placeBelow)
        backend(window, sibling);
}

bool canSetWindowOpacity()
{
    const auto& backend = PlatformBackends::current().canSetWindowOpacity;
    // True needs both an installed backend and a true answer from it.
    return backend && backend();
}

bool canBypassWindowManager()
{
    const auto& backend = PlatformBackends::current().canBypassWindowManager;
    return backend && backend();
}

void setSkipTaskbar(QWindow* window, bool skip)
{
    if (const auto& backend = PlatformBackends::current().setSkipTaskbar)
        backend(window, skip);
}

bool skipsTaskbar(QWindow* window)
{
    const auto& backend = PlatformBackends::current().skipsTaskbar;
    return backend && backend(window);
}

void moveToCurrentDesktop(QWindow* window)
{
    if (const auto& backend = PlatformBackends::current().moveToCurrentDesktop)
        backend(window);
}

bool holdsInputFocus()
{
    if (const auto& backend = PlatformBackends::current().holdsInputFocus)
        return backend();
    return QGuiApplication::focusWindow() != nullptr;
}

}  // namespace tz::WindowSystem
