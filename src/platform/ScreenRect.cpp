/*
 * Rectangles measured from the primary screen's bottom-left with y growing upward, converted to
 * and from Qt's y-down global coordinates; intersection and containment standardize negative sizes
 * first.
 */
#include "ScreenRect.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace tz {

bool ScreenRect::isFinite() const
{
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(width) && std::isfinite(height);
}

ScreenRect ScreenRect::intersected(const ScreenRect& other) const
{
    const ScreenRect a = standardized();
    const ScreenRect b = other.standardized();
    const double left = std::max(a.minX(), b.minX());
    const double right = std::min(a.maxX(), b.maxX());
    const double bottom = std::max(a.minY(), b.minY());
    const double top = std::min(a.maxY(), b.maxY());
    // Edges that only touch give a zero-sized result; only a real gap returns a default rectangle.
    if (right < left || top < bottom)
        return {};
    return {left, bottom, right - left, top - bottom};
}

bool ScreenRect::contains(const QPointF& point) const
{
    const ScreenRect r = standardized();
    // Half-open: left and bottom edges are inside, right and top are not, so two adjacent
    // rectangles never share a point.
    return point.x() >= r.minX() && point.x() < r.maxX() && point.y() >= r.minY() && point.y() < r.maxY();
}

ScreenRect ScreenRect::standardized() const
{
    ScreenRect r = *this;
    if (r.width < 0) {
        // Example: x 10, width -4 becomes x 6, width 4.
        r.x += r.width;
        r.width = -r.width;
    }
    if (r.height < 0) {
        r.y += r.height;
        r.height = -r.height;
    }
    return r;
}

ScreenRect ScreenRect::fromQt(const QRectF& rect, const QRectF& primary)
{
    // Example: primary 1920×1080 at the origin, a Qt rect at y 0 with height 100 gets y 980.
    return {rect.x() - primary.x(), primary.y() + primary.height() - (rect.y() + rect.height()), rect.width(),
            rect.height()};
}

QRectF ScreenRect::toQt(const QRectF& primary) const
{
    return {x + primary.x(), primary.y() + primary.height() - y - height, width, height};
}

QPointF ScreenRect::pointFromQt(const QPointF& point, const QRectF& primary)
{
    return {point.x() - primary.x(), primary.y() + primary.height() - point.y()};
}

QRectF ScreenRect::primaryGeometry()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? QRectF(screen->geometry()) : QRectF();
}

}  // namespace tz
