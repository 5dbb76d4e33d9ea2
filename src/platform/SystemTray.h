#pragma once

#include <QColor>

#include <optional>

namespace tz {

// What the desktop's system tray tells about itself.
namespace SystemTray {

// The foreground colour the tray asks its icons to use (the tray manager's
// _NET_SYSTEM_TRAY_COLORS); none when no tray runs or it publishes none. Main thread.
std::optional<QColor> foreground();

}  // namespace SystemTray
}  // namespace tz
