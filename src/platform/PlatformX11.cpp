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
    backends.hasCompositor = WindowSystemX11::hasCompositor;
    backends.watchCompositor = WindowSystemX11::watchCompositor;
    backends.placeBelow = WindowSystemX11::placeBelow;
    backends.canSetWindowOpacity = WindowSystemX11::canSetWindowOpacity;
    backends.canBypassWindowManager = WindowSystemX11::canBypassWindowManager;
    backends.clipboardOwnerClass = FrontmostApplicationX11::clipboardOwnerClass;
    backends.setSkipTaskbar = WindowSystemX11::setSkipTaskbar;
    backends.skipsTaskbar = WindowSystemX11::skipsTaskbar;
    backends.moveToCurrentDesktop = WindowSystemX11::moveToCurrentDesktop;
    backends.trayForeground = SystemTrayX11::foreground;
    backends.hotKeys = []() -> std::shared_ptr<HotKeyService> { return HotKeyXcb::open(); };
    PlatformBackends::install(std::move(backends));
}

}  // namespace tz::PlatformX11
