#include "SystemTray.h"

#include "PlatformBackends.h"

namespace tz::SystemTray {

std::optional<QColor> foreground()
{
    const auto& backend = PlatformBackends::current().trayForeground;
    return backend ? backend() : std::nullopt;
}

}  // namespace tz::SystemTray
