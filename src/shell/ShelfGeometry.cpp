/*
 * Computes shelf frames from the main window's frame: target places a 225 by 460 shelf at either
 * side, and tucked shifts it 70 points toward the main window.
 */
#include "ShelfGeometry.h"

namespace tz::ShelfGeometry {

ScreenRect target(const ScreenRect& main, ShelfSide side)
{
    const double x = side == ShelfSide::Left ? main.minX() + leftOffset : main.maxX() + rightOffset;
    return {x, main.maxY() - dropFromTop, width, height};
}

ScreenRect tucked(const ScreenRect& main, ShelfSide side)
{
    return target(main, side).translated(side == ShelfSide::Left ? tuck : -tuck, 0);
}

}  // namespace tz::ShelfGeometry
