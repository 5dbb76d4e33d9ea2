/*
 * Computes the top-left corner of the tray menu from the icon, the panel holding it, the menu's
 * size and the screen; both axes go through the same clamping helper, so the menu is pushed back
 * onto the screen whenever it would overhang.
 */
#include "TrayMenuPlacement.h"

#include <algorithm>

namespace tz::TrayMenuPlacement {
namespace {

// `start` moved so that [start, start + length) lies within [low, high), the low end first when it cannot.
int within(int start, int length, int low, int high) { return std::max(low, std::min(start, high - length)); }

}  // namespace

QPoint topLeft(const QRect& icon, const QRect& panel, const QSize& menu, const QRect& screen)
{
    // A panel that does not contain the icon is ignored, and the icon itself serves as the holder.
    const QRect holder = panel.contains(icon) ? panel : icon;
    const int screenRight = screen.x() + screen.width(), screenBottom = screen.y() + screen.height();
    // A holder at least as wide as it is tall counts as horizontal, so the menu opens above or
    // below it; a square icon counts as horizontal too.
    if (holder.width() >= holder.height()) {
        const bool below = holder.center().y() < screen.center().y();
        const int y = below ? holder.y() + holder.height() : holder.y() - menu.height();
        // Example: icon at x 1900, menu 300 wide, screen from 0 to 1920: within gives max(0,
        // min(1900, 1620)) = 1620, so the menu's right edge meets the screen's.
        return QPoint(within(icon.x(), menu.width(), screen.x(), screenRight),
                      within(y, menu.height(), screen.y(), screenBottom));
    }
    const bool right = holder.center().x() < screen.center().x();
    const int x = right ? holder.x() + holder.width() : holder.x() - menu.width();
    return QPoint(within(x, menu.width(), screen.x(), screenRight),
                  within(icon.y(), menu.height(), screen.y(), screenBottom));
}

}  // namespace tz::TrayMenuPlacement
