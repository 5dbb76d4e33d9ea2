/*
 * Fills a PlatformBackends with the X11 implementations and installs it, but only when Qt runs on
 * the xcb platform; elsewhere the installed set is left as it was.
 */
#include "PlatformX11.h"

#include "HotKeyXcb.h"
#include "PasteboardX11.h"
#include "PlatformBackends.h"

#include <QGuiApplication>

namespace tz::PlatformX11 {

void installWhenOnX11()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    PlatformBackends backends;
    backends.generalPasteboard = [] { return std::make_shared<PasteboardX11>(); };
    backends.displayIdentity = randrDisplayIdentity;
    backends.activeWindowClass = FrontmostApplicationX11::activeWindowClass;
    backends.clipboardOwnerClass = FrontmostApplicationX11::clipboardOwnerClass;
    // Adds the window-system members to the same struct before it is installed, so they go in
    // together with the rest.
    WindowSystemX11::install(backends);
    backends.trayForeground = SystemTrayX11::foreground;
    backends.trayPanel = SystemTrayX11::panelAround;
    backends.hotKeys = []() -> std::shared_ptr<HotKeyService> { return HotKeyXcb::open(); };
    PlatformBackends::install(std::move(backends));
}

}  // namespace tz::PlatformX11
