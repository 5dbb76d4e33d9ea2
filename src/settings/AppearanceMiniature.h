#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QRectF>
#include <QString>

class QPainter;

namespace tz {

// The small desktop with two windows that pictures an appearance choice
// ("light", "dark" or "system"), and the swatch that pictures a window theme.
namespace AppearanceMiniature {

constexpr qreal height = 62;
constexpr qreal cornerRadius = 9;
constexpr qreal swatchHeight = 53;

// The front window's paint across `rect`: light f5f5f5 / dark 242424, with a
// hard edge at 48 % of the width. "light" is all light, "dark" all dark, any
// other value light on the left and dark on the right.
QLinearGradient windowPaint(const QString& appearance, const QRectF& rect);

// The miniature fills `rect` (clipped to its rounded corners) and casts its
// shadow below it; the system colours in it follow `dark`.
void paint(QPainter& painter, const QRectF& rect, const QString& appearance, bool dark);

// A theme's swatch with its white plate, filling `rect`.
void paintSwatch(QPainter& painter, const QRectF& rect, const QColor& swatch);

}  // namespace AppearanceMiniature
}  // namespace tz
