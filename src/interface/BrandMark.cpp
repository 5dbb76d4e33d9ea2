/*
 * Draws the brand mark as a widget and as application icons. The constructor fixes the widget's
 * size from sizeHint, which is the tile plus shadowMargin on every side. paintEvent passes the
 * static paint a top-left corner offset by that margin, so the shadow has room. paint builds the
 * tile with continuousPath and the proportions in the header, then fills it, strokes its inner
 * edge and strokes the turned feather over a small shadow of its own. appIcon renders into a
 * transparent image, using paint without the outer shadow or, below smallIconPixels, paintSmall;
 * appIconSet gathers several sizes into one QIcon.
 */
#include "BrandMark.h"

#include "ColorHex.h"
#include "ContinuousCorners.h"
#include "Feather.h"
#include "SoftShadow.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTransform>

#include <cmath>

namespace tz {
namespace {

// Returns `color` with its alpha replaced; the colour is taken by value, so the caller's own
// colour is left as it was.
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// The feather inset by its padding and turned 13 degrees counter-clockwise about its centre.
QPainterPath featherPath(const QRectF& tile, qreal s)
{
    // The padding is 0.21 of the tile on each side, so for s = 64 the feather fits a square of
    // about 37.1 points centred in the tile.
    const QRectF inner = tile.adjusted(BrandMark::featherPadding(s), BrandMark::featherPadding(s),
                                       -BrandMark::featherPadding(s), -BrandMark::featherPadding(s));
    // Translating to the centre, rotating and translating back turns the path about the inner
    // square's centre instead of the origin; with y growing downward, a negative angle turns it
    // counter-clockwise on screen.
    QTransform turn;
    turn.translate(inner.center().x(), inner.center().y());
    turn.rotate(-13);
    turn.translate(-inner.center().x(), -inner.center().y());
    return turn.map(Feather::path(inner));
}

}  // namespace

BrandMark::BrandMark(qreal size, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
{
    // Fixing the size to the hint keeps the widget exactly as large as its tile plus the shadow
    // margin.
    setFixedSize(sizeHint());
    // Mouse events pass through to whatever lies beneath the mark.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize BrandMark::sizeHint() const
{
    // Example: m_size 48 gives a margin of ceil(3 × 5.76 + 2.4) = ceil(19.68) = 20, so each side
    // is 48 + 40 = 88.
    const int side = int(std::ceil(m_size)) + 2 * shadowMargin(m_size);
    return QSize(side, side);
}

// The margin covers three shadow radii plus the downward offset, rounded up to whole pixels.
int BrandMark::shadowMargin(qreal s) { return int(std::ceil(3 * shadowRadius(s) + shadowOffset(s))); }

void BrandMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The tile starts one margin in from the widget's corner, which is the same margin sizeHint
    // adds.
    paint(painter, QPointF(shadowMargin(m_size), shadowMargin(m_size)), m_size);
}

void BrandMark::paint(QPainter& painter, QPointF topLeft, qreal s, bool shadows)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile(topLeft, QSizeF(s, s));
    // The shadow and the fill use the same shape, so they line up.
    const QPainterPath shape = continuousPath(tile, cornerRadius(s));
    if (shadows)
        paintSoftShadow(painter, shape, withAlpha(colorFromHex(u"503486"), 0.18), shadowRadius(s),
                        QPointF(0, shadowOffset(s)));

    // The four stops fall at 0, 1/3, 2/3 and 1 along the diagonal from the top left to the bottom
    // right.
    QLinearGradient gradient(tile.topLeft(), tile.bottomRight());
    const char16_t* stops[] = {u"f2caff", u"a76eea", u"7642cb", u"2e359e"};
    for (int i = 0; i < 4; ++i)
        gradient.setColorAt(i / 3.0, colorFromHex(stops[i]));
    painter.fillPath(shape, gradient);

    // Stroked inside the edge: half the line width in from the tile.
    const QPainterPath inner = continuousPath(tile.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius(s) - 0.5);
    // The radius shrinks by the same 0.5 as the inset, so the line's curve stays parallel to the
    // fill's rounded edge.
    painter.strokePath(inner, QPen(withAlpha(Qt::white, 0.4), 1));

    const QPainterPath feather = featherPath(tile, s);
    // Round caps and joins soften the feather's ends and corners; the line is 0.045 of the tile
    // wide.
    QPen pen(Qt::white, featherLineWidth(s), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    // The shadow is cast by the outline of the stroke, not its centre line, so the shadow has the
    // line's width.
    QPainterPathStroker stroker(pen);
    // The shadow is drawn before the white line so that the line covers it.
    paintSoftShadow(painter, stroker.createStroke(feather), withAlpha(Qt::black, 0.3), 1, QPointF(0, 1));
    painter.strokePath(feather, pen);
    painter.restore();
}

QImage BrandMark::appIcon(int pixels)
{
    // The premultiplied image is cleared to transparent, so the corners outside the rounded tile
    // stay empty.
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Whole pixels of inset keep the tile's edges on the pixel grid.
    const int inset = std::max(1, int(std::lround(pixels / 16.0)));
    // Example: 64 pixels give an inset of 4 and a 56-pixel tile drawn by paint; 24 pixels give
    // lround(1.5) = 2 and a 20-pixel tile drawn by paintSmall. The max keeps at least one pixel of
    // inset below 8 pixels.
    if (pixels < smallIconPixels)
        paintSmall(painter, QRectF(inset, inset, pixels - 2 * inset, pixels - 2 * inset));
    else
        paint(painter, QPointF(inset, inset), pixels - 2 * inset, false);
    return image;
}

// The mark drawn for a few pixels: the feather upright, its points on pixel
// centres and its line one pixel wide, so that each stroke covers whole pixels
// instead of smearing across two; no shadows, which only blur at this size.
void BrandMark::paintSmall(QPainter& painter, const QRectF& tile)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The tile is square, so its width serves as s for every proportion.
    const qreal s = tile.width();
    const QPainterPath shape = continuousPath(tile, cornerRadius(s));
    QLinearGradient gradient(tile.topLeft(), tile.bottomRight());
    const char16_t* stops[] = {u"f2caff", u"a76eea", u"7642cb", u"2e359e"};
    for (int i = 0; i < 4; ++i)
        gradient.setColorAt(i / 3.0, colorFromHex(stops[i]));
    painter.fillPath(shape, gradient);
    // Flooring the padding keeps the feather's box on whole pixels.
    const qreal padding = std::floor(featherPadding(s));
    // Unlike featherPath, this path is not turned, so its vertical and horizontal segments stay on
    // pixel columns and rows.
    const QPainterPath feather = Feather::path(tile.adjusted(padding, padding, -padding, -padding));
    QPainterPath snapped;
    for (int i = 0; i < feather.elementCount(); ++i) {
        const QPainterPath::Element e = feather.elementAt(i);
        // Each point moves to the centre of the pixel it falls in: 12.7 becomes 12.5, so a
        // one-pixel line drawn there fills exactly pixel 12.
        const QPointF centre(std::floor(e.x) + 0.5, std::floor(e.y) + 0.5);
        if (e.isMoveTo())
            snapped.moveTo(centre);
        else if (e.isLineTo())
            snapped.lineTo(centre);
        else {
            // Any other element starts a cubic, which QPainterPath stores as the first control
            // point followed by two data elements: the second control point and the end. They are
            // read here and skipped by adding 2 to i.
            const QPainterPath::Element c2 = feather.elementAt(i + 1), end = feather.elementAt(i + 2);
            snapped.cubicTo(centre, QPointF(std::floor(c2.x) + 0.5, std::floor(c2.y) + 0.5),
                            QPointF(std::floor(end.x) + 0.5, std::floor(end.y) + 0.5));
            i += 2;
        }
    }
    // Aliased: a slanted stroke steps from pixel to pixel instead of greying two.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Square caps and miter joins carry the line half a pixel past its ends, so the ends fill
    // whole pixels as well.
    painter.strokePath(snapped, QPen(Qt::white, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.restore();
}

// One image per size from 16 to 256 pixels: 16 and 24 come from paintSmall, the rest from paint.
QIcon BrandMark::appIconSet()
{
    QIcon icon;
    for (const int pixels : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(appIcon(pixels)));
    return icon;
}

}  // namespace tz
