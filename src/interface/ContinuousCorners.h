#pragma once

#include <QPainterPath>
#include <QRectF>

namespace tz {

// The four corner radii of a card, clockwise from the top left.
struct CornerRadii {
    qreal topLeft = 0;
    qreal topRight = 0;
    qreal bottomRight = 0;
    qreal bottomLeft = 0;

    static CornerRadii all(qreal r) { return {r, r, r, r}; }
    friend bool operator==(const CornerRadii&, const CornerRadii&) = default;
};

// A rounded rectangle whose corners ease into the straight edges (curvature
// grows gradually instead of jumping, unlike circular arcs). Each corner starts
// about 1.53 radii from its vertex; radii too large for the rectangle shrink.
QPainterPath continuousPath(const QRectF& rect, const CornerRadii& radii);
inline QPainterPath continuousPath(const QRectF& rect, qreal radius)
{
    return continuousPath(rect, CornerRadii::all(radius));
}

}  // namespace tz
