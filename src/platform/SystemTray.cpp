/*
 * Forwards tray queries to the current platform backend. It answers none when no backend is
 * installed or, for panelAround(), when the icon rectangle is invalid.
 */
#include "SystemTray.h"

#include "PlatformBackends.h"

namespace tz::SystemTray {

std::optional<QColor> foreground()
{
    const auto& backend = PlatformBackends::current().trayForeground;
    return backend ? backend() : std::nullopt;
}

std::optional<QRect> panelAround(const QRect& icon)
{
    const auto& backend = PlatformBackends::current().trayPanel;
    return backend && icon.isValid() ? backend(icon) : std::nullopt;
}

}  // namespace tz::SystemTray
