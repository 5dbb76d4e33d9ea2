/*
 * Draws a fixed set of monochrome symbols from painter paths laid out in a 20 × 20 design square,
 * at any point size. Each symbol is a Shape: one path that is stroked and one that is filled,
 * built from small helpers for polylines, circles and rounded rectangles. catalogue() builds every
 * shape once, on first use. paint() looks a name up there, maps the design square onto a pointSize
 * square centred in the target rectangle, then fills and strokes. pixmap() renders through paint()
 * into a transparent square pixmap.
 */
#include "Symbols.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <algorithm>

namespace tz::Symbols {
namespace {

// Shapes are drawn in a 20 × 20 design square: `stroke` is outlined with the
// symbol's line width, `fill` is filled.
struct Shape {
    QPainterPath stroke;
    QPainterPath fill;
};

constexpr qreal designSize = 20;
constexpr qreal lineWidth = 1.6;
// Small symbols keep lines of at least this many pixels, or they fade out.
constexpr qreal minimumLinePixels = 1.15;

QPainterPath polyline(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF& point : points) {
        // The first point opens a subpath and every later one extends it, so the line stays open
        // unless the caller closes it, as doc() and cube() do.
        first ? path.moveTo(point) : path.lineTo(point);
        first = false;
    }
    return path;
}

// Several outlines in one path (not their union: open lines must stay open).
template <typename... Paths> QPainterPath join(QPainterPath first, const Paths&... rest)
{
    (first.addPath(rest), ...);
    return first;
}

QPainterPath rounded(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QPainterPath circle(QPointF centre, qreal radius)
{
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

// Turns a centre line into a filled band of the given width with round ends, so it can be cut out
// of a filled shape.
QPainterPath outline(const QPainterPath& path, qreal width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path);
}

// The handle starts at (12.6, 12.6), about 5.8 units from the lens centre, just past the ring's
// radius of 5.5, so the two do not overlap.
QPainterPath magnifier() { return join(circle({8.5, 8.5}, 5.5), polyline({{12.6, 12.6}, {17, 17}})); }

Shape arrowUpRight() { return {join(polyline({{5, 15}, {15, 5}}), polyline({{7, 5}, {15, 5}, {15, 13}})), {}}; }
Shape arrowDown() { return {join(polyline({{10, 3}, {10, 17}}), polyline({{4.5, 11.5}, {10, 17}, {15.5, 11.5}})), {}}; }
Shape arrowUp() { return {join(polyline({{10, 17}, {10, 3}}), polyline({{4.5, 8.5}, {10, 3}, {15.5, 8.5}})), {}}; }
Shape magnifyingGlass() { return {magnifier(), {}}; }
Shape plusMagnifyingGlass()
{
    return {join(magnifier(), polyline({{6, 8.5}, {11, 8.5}}), polyline({{8.5, 6}, {8.5, 11}})), {}};
}
Shape minusMagnifyingGlass() { return {join(magnifier(), polyline({{6, 8.5}, {11, 8.5}})), {}}; }

Shape sliders()
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const struct {
        qreal y, knob;
    } rows[] = {{5, 13}, {10, 7}, {15, 11}};
    for (const auto& row : rows) {
        // Each track breaks 2.2 units either side of its knob, and the knob's radius is 2, so the
        // line stops 0.2 short of the ring, for example at x 10.8 for the knob at 13.
        path.addPath(polyline({{2, row.y}, {row.knob - 2.2, row.y}}));
        path.addPath(polyline({{row.knob + 2.2, row.y}, {18, row.y}}));
        path.addPath(circle({row.knob, row.y}, 2));
    }
    return {path, {}};
}

// The frame is stroked and the inner panel is filled.
Shape sidebarRight() { return {rounded({2, 4, 16, 12}, 2.5), rounded({11, 6.5, 4.5, 7}, 1)}; }

QPainterPath checkSquare() { return rounded({2.5, 2.5, 15, 15}, 3.5); }
Shape checkmarkSquareFill()
{
    // Cutting a 1.8-wide tick out of the filled square leaves the check as a transparent gap.
    return {{}, checkSquare().subtracted(outline(polyline({{6, 10.2}, {8.8, 13}, {14, 7}}), 1.8))};
}
Shape square() { return {checkSquare(), {}}; }

Shape doc()
{
    QPainterPath page = polyline({{5, 2}, {11.5, 2}, {16, 6.5}, {16, 18}, {5, 18}});
    page.closeSubpath();
    return {join(page, polyline({{11.5, 2}, {11.5, 6.5}, {16, 6.5}})), {}};
}

Shape photo()
{
    return {join(rounded({2, 4, 16, 12}, 2), polyline({{2.5, 14}, {7, 9.5}, {10.5, 13}, {13, 10.5}, {17.5, 14.5}})),
            circle({13.5, 7.5}, 1.3)};
}

Shape cube()
{
    QPainterPath hexagon = polyline({{10, 2}, {17, 6}, {17, 14}, {10, 18}, {3, 14}, {3, 6}});
    hexagon.closeSubpath();
    return {join(hexagon, polyline({{3, 6}, {10, 10}, {17, 6}}), polyline({{10, 10}, {10, 18}})), {}};
}

Shape xmark() { return {join(polyline({{5, 5}, {15, 15}}), polyline({{15, 5}, {5, 15}})), {}}; }

Shape paintPalette()
{
    QPainterPath blob;
    blob.moveTo(10, 2);
    blob.cubicTo(14.8, 2, 18, 5.2, 18, 9.2);
    blob.cubicTo(18, 12, 15.8, 13, 14, 12.6);
    blob.cubicTo(12.4, 12.3, 11.2, 13.4, 12, 15);
    blob.cubicTo(12.9, 16.8, 11.8, 18, 10, 18);
    blob.cubicTo(5.6, 18, 2, 14.4, 2, 10);
    blob.cubicTo(2, 5.6, 5.6, 2, 10, 2);
    const QPainterPath dots
        = join(circle({6.5, 8}, 1.3), circle({9.5, 5.5}, 1.3), circle({13.3, 6.5}, 1.3), circle({6.3, 12.3}, 1.3));
    return {blob, dots};
}

Shape clockArrow()
{
    QPainterPath arc;
    arc.arcMoveTo(QRectF(2.5, 2.5, 15, 15), 160);
    // The sweep of -300° from 160° leaves a 60° opening in the circle. The first polyline is the
    // arrowhead near the 160° end, and the second is the clock's hands.
    arc.arcTo(QRectF(2.5, 2.5, 15, 15), 160, -300);
    return {join(arc, polyline({{1.2, 6.8}, {2.9, 9.9}, {6, 8.2}}), polyline({{10, 6}, {10, 10}, {12.8, 11.8}})), {}};
}

Shape infoCircle() { return {join(circle({10, 10}, 8), polyline({{10, 9}, {10, 14.5}})), circle({10, 6}, 1.1)}; }

Shape layers3d()
{
    QPainterPath top = polyline({{10, 2}, {18, 6}, {10, 10}, {2, 6}});
    top.closeSubpath();
    return {join(top, polyline({{2, 10}, {10, 14}, {18, 10}}), polyline({{2, 14}, {10, 18}, {18, 14}})), {}};
}

QRectF frontDoc() { return {3, 6, 10, 12}; }
QRectF backDoc() { return {7, 2, 10, 12}; }

Shape docOnDoc()
{
    QPainterPath back;
    back.moveTo(7, 6);
    back.lineTo(7, 3.5);
    back.quadTo(7, 2, 8.5, 2);
    back.lineTo(15.5, 2);
    back.quadTo(17, 2, 17, 3.5);
    back.lineTo(17, 12.5);
    back.quadTo(17, 14, 15.5, 14);
    back.lineTo(13, 14);
    return {join(rounded(frontDoc(), 2), back), {}};
}

Shape docOnDocFill()
{
    const QPainterPath front = rounded(frontDoc(), 2);
    // The back page loses the front page grown by 1.5 on every side, then the front is added back,
    // so a 1.5-unit transparent gap separates the two pages.
    return {{}, rounded(backDoc(), 2).subtracted(rounded(frontDoc().adjusted(-1.5, -1.5, 1.5, 1.5), 3)).united(front)};
}

QRectF clipRect() { return {7, 1.8, 6, 3.4}; }
QRectF boardRect() { return {4, 3.5, 12, 15}; }

// The board outline has the clip's area cut from it so its stroke stops where the clip sits, and
// the clip itself is filled.
Shape clipboard() { return {rounded(boardRect(), 2).subtracted(rounded(clipRect(), 1)), rounded(clipRect(), 1)}; }

Shape clipboardFill()
{
    const QPainterPath clip = rounded(clipRect(), 1);
    // The same gap scheme as the filled pages: 1.2 units of transparency around the clip.
    return {{}, rounded(boardRect(), 2).subtracted(rounded(clipRect().adjusted(-1.2, -1.2, 1.2, 1.2), 2)).united(clip)};
}

// Every shape is built once: they never change and rows paint them constantly.
const QHash<QString, Shape>& catalogue()
{
    // A function-local static is built on the first call and reused by every later one.
    static const QHash<QString, Shape> shapes = {
        {QStringLiteral("arrow.up.right"), arrowUpRight()},
        {QStringLiteral("arrow.down"), arrowDown()},
        {QStringLiteral("arrow.up"), arrowUp()},
        {QStringLiteral("magnifyingglass"), magnifyingGlass()},
        {QStringLiteral("plus.magnifyingglass"), plusMagnifyingGlass()},
        {QStringLiteral("minus.magnifyingglass"), minusMagnifyingGlass()},
        {QStringLiteral("slider.horizontal.3"), sliders()},
        {QStringLiteral("rectangle.righthalf.inset.filled"), sidebarRight()},
        {QStringLiteral("checkmark.square.fill"), checkmarkSquareFill()},
        {QStringLiteral("square"), square()},
        {QStringLiteral("doc"), doc()},
        {QStringLiteral("photo"), photo()},
        {QStringLiteral("cube"), cube()},
        {QStringLiteral("xmark"), xmark()},
        {QStringLiteral("paintpalette"), paintPalette()},
        {QStringLiteral("clock.arrow.circlepath"), clockArrow()},
        {QStringLiteral("info.circle"), infoCircle()},
        {QStringLiteral("square.3.layers.3d"), layers3d()},
        {QStringLiteral("doc.on.doc"), docOnDoc()},
        {QStringLiteral("doc.on.doc.fill"), docOnDocFill()},
        {QStringLiteral("clipboard"), clipboard()},
        {QStringLiteral("clipboard.fill"), clipboardFill()},
    };
    return shapes;
}

}  // namespace

QStringList names()
{
    // QHash keys come in no fixed order, so sorting gives a stable alphabetical list.
    QStringList list = catalogue().keys();
    list.sort();
    return list;
}

bool contains(const QString& name) { return catalogue().contains(name); }

bool paint(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color, qreal pointSize)
{
    const auto found = catalogue().constFind(name);
    if (found == catalogue().constEnd())
        return false;
    const Shape& shape = *found;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Example: a 24 × 24 rect at the origin with pointSize 16 translates to (4, 4) and scales by
    // 0.8, so the design square covers 4 to 20.
    painter.translate(rect.center() - QPointF(pointSize / 2, pointSize / 2));
    painter.scale(pointSize / designSize, pointSize / designSize);
    // The fill is drawn first, so the stroke lies over it.
    if (!shape.fill.isEmpty())
        painter.fillPath(shape.fill, color);
    // The pen width is in design units and is scaled with the painter. At pointSize 12 the minimum
    // gives 1.15 × 20 / 12 ≈ 1.92 units, which is 1.15 pixels. At 20, the 1.6 line width wins,
    // which is 1.6 pixels.
    if (!shape.stroke.isEmpty())
        painter.strokePath(shape.stroke,
                           QPen(color, std::max(lineWidth, minimumLinePixels * designSize / pointSize), Qt::SolidLine,
                                Qt::RoundCap, Qt::RoundJoin));
    // Undoes the translation, scale and render hint for the caller's painter.
    painter.restore();
    return true;
}

QPixmap pixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio)
{
    if (!contains(name))
        return {};
    // The backing is in device pixels: size 16 at ratio 2 gives 32 × 32. Setting the ratio lets
    // the painter keep working in 16 logical units.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's contents are undefined, so it is cleared before drawing.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // The point size equals the pixmap size, so the symbol fills the whole pixmap.
    paint(painter, name, QRectF(0, 0, size, size), color, size);
    return pixmap;
}

}  // namespace tz::Symbols
