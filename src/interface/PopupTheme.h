#pragma once

#include <QColor>

namespace tz {

struct Palette;

// What the window's popups (menus, tooltips, sheets) draw with, beyond the
// card's palette.
namespace PopupTheme {

// Commands that delete something for good: a red that keeps its contrast on the
// panel in both appearances.
QColor destructive(const Palette& palette);

}  // namespace PopupTheme
}  // namespace tz
