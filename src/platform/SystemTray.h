#pragma once

#include <QColor>
#include <QRect>

#include <optional>

namespace tz {

// What the desktop's system tray tells about itself.
namespace SystemTray {

// The foreground colour the tray asks its icons to use (the tray manager's
// _NET_SYSTEM_TRAY_COLORS); none when no tray runs or it publishes none. Main thread.
std::optional<QColor> foreground();
// The panel that holds the tray icon at `icon` (global coordinates, as Qt
// gives the icon's geometry): the desktop's top-level window at the icon's
// centre. None when it cannot be told. Main thread.
std::optional<QRect> panelAround(const QRect& icon);

}  // namespace SystemTray
}  // namespace tz
