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

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// The feather inset by its padding and turned 13 degrees counter-clockwise about its centre.
QPainterPath featherPath(const QRectF& tile, qreal s)
{
    const QRectF inner = tile.adjusted(BrandMark::featherPadding(s), BrandMark::featherPadding(s),
                                       -BrandMark::featherPadding(s), -BrandMark::featherPadding(s));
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
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize BrandMark::sizeHint() const
{
    const int side = int(std::ceil(m_size)) + 2 * shadowMargin(m_size);
    return QSize(side, side);
}

int BrandMark::shadowMargin(qreal s) { return int(std::ceil(3 * shadowRadius(s) + shadowOffset(s))); }

void BrandMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QPointF(shadowMargin(m_size), shadowMargin(m_size)), m_size);
}

void BrandMark::paint(QPainter& painter, QPointF topLeft, qreal s, bool shadows)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile(topLeft, QSizeF(s, s));
    const QPainterPath shape = continuousPath(tile, cornerRadius(s));
    if (shadows)
        paintSoftShadow(painter, shape, withAlpha(colorFromHex(u"503486"), 0.18), shadowRadius(s),
                        QPointF(0, shadowOffset(s)));

    QLinearGradient gradient(tile.topLeft(), tile.bottomRight());
    const char16_t* stops[] = {u"f2caff", u"a76eea", u"7642cb", u"2e359e"};
    for (int i = 0; i < 4; ++i)
        gradient.setColorAt(i / 3.0, colorFromHex(stops[i]));
    painter.fillPath(shape, gradient);

    // Stroked inside the edge: half the line width in from the tile.
    const QPainterPath inner = continuousPath(tile.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius(s) - 0.5);
    painter.strokePath(inner, QPen(withAlpha(Qt::white, 0.4), 1));

    const QPainterPath feather = featherPath(tile, s);
    QPen pen(Qt::white, featherLineWidth(s), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    QPainterPathStroker stroker(pen);
    paintSoftShadow(painter, stroker.createStroke(feather), withAlpha(Qt::black, 0.3), 1, QPointF(0, 1));
    painter.strokePath(feather, pen);
    painter.restore();
}

QImage BrandMark::appIcon(int pixels)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const qreal inset = pixels / 16.0;
    paint(painter, QPointF(inset, inset), pixels - 2 * inset, false);
    return image;
}

QIcon BrandMark::appIconSet()
{
    QIcon icon;
    for (const int pixels : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(appIcon(pixels)));
    return icon;
}

}  // namespace tz
