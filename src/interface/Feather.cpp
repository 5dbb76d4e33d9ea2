/*
 * Builds the feather as fractions of `rect`: one closed outline whose curve reaches beyond the
 * rectangle, plus two separate open line segments.
 */
#include "Feather.h"

namespace tz::Feather {

QPainterPath path(const QRectF& rect)
{
    // at(a, b) maps 0 to 1 onto the rectangle on each axis; values outside that range, such as
    // -0.038 below, land outside it.
    const auto at
        = [&](qreal a, qreal b) { return QPointF(rect.x() + a * rect.width(), rect.y() + b * rect.height()); };
    QPainterPath path;
    path.moveTo(at(0.135, 0.875));
    path.lineTo(at(0.135, 0.52));
    path.lineTo(at(0.49, 0.157));
    path.cubicTo(at(0.685, -0.038), at(1.038, 0.315), at(0.843, 0.51));
    path.lineTo(at(0.48, 0.875));
    path.closeSubpath();
    path.moveTo(at(0.083, 0.917));
    path.lineTo(at(0.667, 0.333));
    path.moveTo(at(0.375, 0.625));
    path.lineTo(at(0.625, 0.625));
    return path;
}

}  // namespace tz::Feather
