#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace tz {

// Where the tray icon's menu opens: beside the panel that holds the icon, on
// the side towards the middle of the screen (below a panel at the top, above
// one at the bottom, beside one at a side), lined up with the icon along the
// panel and kept on the screen. All rectangles in global coordinates; a panel
// that cannot be told is the icon itself.
namespace TrayMenuPlacement {

QPoint topLeft(const QRect& icon, const QRect& panel, const QSize& menu, const QRect& screen);

}  // namespace TrayMenuPlacement
}  // namespace tz
