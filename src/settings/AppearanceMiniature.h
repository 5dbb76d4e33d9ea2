#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QRectF>
#include "core/Preferences.h"

class QPainter;

namespace tz {

// The small desktop with two windows that pictures an appearance choice
// (light, dark or the system's), and the swatch that pictures a window theme.
namespace AppearanceMiniature {

constexpr qreal height = 62;
constexpr qreal cornerRadius = 9;
constexpr qreal swatchHeight = 53;

// The front window's paint across `rect`: light f5f5f5 / dark 242424, with a
// hard edge at 48 % of the width. Light is all light, dark all dark, the
// system's light on the left and dark on the right.
QLinearGradient windowPaint(Appearance appearance, const QRectF& rect);

// The miniature fills `rect` (clipped to its rounded corners) and casts its
// shadow below it; the system colours in it follow `dark`.
void paint(QPainter& painter, const QRectF& rect, Appearance appearance, bool dark);

// A theme's swatch with its white plate, filling `rect`.
void paintSwatch(QPainter& painter, const QRectF& rect, const QColor& swatch);

}  // namespace AppearanceMiniature
}  // namespace tz
