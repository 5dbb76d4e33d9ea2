#pragma once

#include <QPointF>
#include <QRectF>

namespace tz {

// A rectangle in screen coordinates with the origin at the bottom-left corner of
// the primary screen and y growing upwards: the coordinates in which window
// placement and shelf geometry are reasoned about. Qt's y-down geometry is
// converted once, through fromQt/toQt, where it meets a QScreen or a window.
struct ScreenRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return x; }
    double maxX() const { return x + width; }
    double minY() const { return y; }
    double maxY() const { return y + height; }
    double midX() const { return x + width * 0.5; }
    double midY() const { return y + height * 0.5; }
    // Empty when it has no positive width or height.
    bool isEmpty() const { return !(width > 0 && height > 0); }
    bool isFinite() const;
    // The shared area; an empty rectangle when they do not overlap.
    ScreenRect intersected(const ScreenRect& other) const;
    // Half-open on the upper edges, as point-in-rectangle tests usually are.
    bool contains(const QPointF& point) const;
    ScreenRect translated(double dx, double dy) const { return {x + dx, y + dy, width, height}; }
    // The same rectangle with a non-negative width and height.
    ScreenRect standardized() const;

    bool operator==(const ScreenRect&) const = default;

    // `primary` is the primary screen's Qt geometry, the frame of reference.
    static ScreenRect fromQt(const QRectF& rect, const QRectF& primary);
    QRectF toQt(const QRectF& primary) const;
    static QPointF pointFromQt(const QPointF& point, const QRectF& primary);
    // The primary screen's Qt geometry; empty without screens.
    static QRectF primaryGeometry();
};

}  // namespace tz
