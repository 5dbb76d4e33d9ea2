#pragma once

#include "platform/ScreenRect.h"

namespace tz {

enum class ShelfSide { Left, Right };

// Where a shelf sits beside the main window, in y-up screen coordinates. The
// delegate lays the shelves out with it and the window checks test it.
namespace ShelfGeometry {

constexpr double width = 225;
constexpr double height = 460;
// The shelf's top edge lies 27 points below the main window's top, its bottom 487.
constexpr double dropFromTop = 487;
// Shown, a shelf overlaps the main window's edge by one point.
constexpr double leftOffset = -224;
constexpr double rightOffset = -1;
// Hidden, it slides this far behind the main window.
constexpr double tuck = 70;

// The frame of a shown shelf.
ScreenRect target(const ScreenRect& main, ShelfSide side);
// The target moved `tuck` points toward the main window.
ScreenRect tucked(const ScreenRect& main, ShelfSide side);

}  // namespace ShelfGeometry
}  // namespace tz
