#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>

class QPainter;

namespace tz {

// A blurred shadow of `shape` in `color`, offset by `offset`. `radius` is the
// shadow's blur radius, taken as the Gaussian's standard deviation. Painted at
// the painter's device pixel ratio; the shape itself is not drawn.
void paintSoftShadow(QPainter& painter, const QPainterPath& shape, const QColor& color, qreal radius, QPointF offset);

}  // namespace tz
