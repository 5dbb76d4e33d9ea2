#include "ContinuousCorners.h"

#include <algorithm>

namespace tz {
namespace {

// The corner curve begins this many radii from the vertex; the control points
// sit this many radii from it, which puts the curve's middle where a circular
// arc of the same radius would be.
constexpr qreal extentFactor = 1.528;
constexpr qreal controlFactor = 0.272;

// Adds the corner at `vertex` from the edge direction `in` to the edge direction
// `out` (unit vectors), starting on the edge the path is coming along.
void addCorner(QPainterPath& path, QPointF vertex, QPointF in, QPointF out, qreal extent, qreal control, bool first)
{
    const QPointF start = vertex - in * extent;
    const QPointF end = vertex + out * extent;
    if (first)
        path.moveTo(start);
    else
        path.lineTo(start);
    if (extent <= 0)
        return;
    path.cubicTo(vertex - in * control, vertex + out * control, end);
}

}  // namespace

QPainterPath continuousPath(const QRectF& rect, const CornerRadii& radii)
{
    QPainterPath path;
    if (rect.isEmpty())
        return path;
    const qreal limit = std::min(rect.width(), rect.height()) / 2;
    const auto extentOf = [&](qreal r) { return std::clamp(r * extentFactor, 0.0, limit); };
    const auto controlOf = [&](qreal r) {
        const qreal extent = extentOf(r);
        return r <= 0 ? 0.0 : extent * controlFactor / extentFactor;
    };
    const QPointF right(1, 0), left(-1, 0), down(0, 1), up(0, -1);
    addCorner(path, rect.topLeft(), up, right, extentOf(radii.topLeft), controlOf(radii.topLeft), true);
    addCorner(path, rect.topRight(), right, down, extentOf(radii.topRight), controlOf(radii.topRight), false);
    addCorner(path, rect.bottomRight(), down, left, extentOf(radii.bottomRight), controlOf(radii.bottomRight), false);
    addCorner(path, rect.bottomLeft(), left, up, extentOf(radii.bottomLeft), controlOf(radii.bottomLeft), false);
    path.closeSubpath();
    return path;
}

}  // namespace tz
