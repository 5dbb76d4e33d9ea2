/*
 * Paints a small preview of an appearance. It draws a desktop background, then a back window and a
 * front window hanging from the bottom-right corner. Everything is clipped to the preview's
 * rounded shape, with a soft shadow outside it. windowPaint gives the front window a fill split
 * sharply between two colours, and paintSwatch draws a theme's colour tile with a translucent
 * plate on it.
 */
#include "AppearanceMiniature.h"

#include "SettingsColors.h"
#include "interface/ColorHex.h"
#include "interface/ContinuousCorners.h"
#include "interface/SoftShadow.h"

#include <QPainter>

#include <cmath>

namespace tz::AppearanceMiniature {
namespace {

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

void paintDesktop(QPainter& painter, const QRectF& rect, Appearance appearance)
{
    // Auto shows both: the left half in one colour and the right half in another, split at the
    // middle.
    if (appearance == Appearance::System) {
        const qreal half = rect.width() / 2;
        painter.fillRect(QRectF(rect.left(), rect.top(), half, rect.height()), colorFromHex(u"81c8df"));
        painter.fillRect(QRectF(rect.left() + half, rect.top(), rect.width() - half, rect.height()),
                         colorFromHex(u"161a5c"));
        return;
    }
    const bool light = appearance == Appearance::Light;
    const char16_t* const lightStops[] = {u"9ee4ef", u"1c92d5", u"c3e9fa"};
    const char16_t* const darkStops[] = {u"362c73", u"3364dc", u"0c1038"};
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    // The three stops sit at 0, 0.5 and 1 along the diagonal.
    for (int i = 0; i < 3; ++i)
        gradient.setColorAt(i / 2.0, colorFromHex(light ? lightStops[i] : darkStops[i]));
    painter.fillRect(rect, gradient);
}

// Both windows hang from the bottom-right corner and are then pushed about.
QRectF fromBottomRight(const QRectF& rect, QSizeF size, QPointF offset)
{
    return QRectF(rect.right() - size.width() + offset.x(), rect.bottom() - size.height() + offset.y(),
                  size.width(), size.height());
}

void paintBackWindow(QPainter& painter, const QRectF& rect, Appearance appearance, bool dark)
{
    // An offset of (-30, -23) lifts the back window up and to the left, so the front window covers
    // only part of it.
    const QRectF window = fromBottomRight(rect, QSizeF(40, 23), QPointF(-30, -23));
    const bool darkWindow = appearance == Appearance::Dark;
    painter.fillPath(continuousPath(window, 5), colorFromHex(darkWindow ? u"43457b" : u"d4eeff"));
    painter.fillRect(QRectF(window.left() + 3, window.top() + 3, window.width() - 6, 8),
                     SettingsColors::systemBlue(dark));
}

void paintFrontWindow(QPainter& painter, const QRectF& rect, Appearance appearance, bool dark)
{
    // An offset of (6, 5) pushes the front window past the bottom-right edge, where the clip set
    // in paint cuts it off.
    const QRectF window = fromBottomRight(rect, QSizeF(60, 30), QPointF(6, 5));
    painter.fillPath(continuousPath(window, 8), windowPaint(appearance, window));
    painter.setPen(Qt::NoPen);
    qreal x = window.left() + 7;
    for (const QColor& light :
         {SettingsColors::systemRed(dark), SettingsColors::systemYellow(dark), SettingsColors::systemGreen(dark)}) {
        painter.setBrush(light);
        painter.drawEllipse(QRectF(x, window.top() + 7, 5, 5));
        // Each light is 5 wide with a gap of 3, so the lights start at 7, 15 and 23 from the
        // window's left edge.
        x += 5 + 3;
    }
}

}  // namespace

QLinearGradient windowPaint(Appearance appearance, const QRectF& rect)
{
    constexpr qreal edge = 0.48;
    const QColor light = colorFromHex(u"f5f5f5");
    const QColor dark = colorFromHex(u"242424");
    // Dark gives the dark colour on both sides and Light the light colour on both. System gets
    // light to the left of the edge and dark to the right, matching the split desktop.
    const QColor left = appearance == Appearance::Dark ? dark : light;
    const QColor right = appearance == Appearance::Light ? light : dark;
    QLinearGradient gradient(QPointF(rect.left(), rect.center().y()), QPointF(rect.right(), rect.center().y()));
    gradient.setColorAt(0, left);
    gradient.setColorAt(edge, left);
    // A second stop at the same position would replace the first one.
    gradient.setColorAt(std::nextafter(edge, 1.0), right);
    gradient.setColorAt(1, right);
    return gradient;
}

void paint(QPainter& painter, const QRectF& rect, Appearance appearance, bool dark)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath clip = continuousPath(rect, cornerRadius);
    // The shadow is painted before the clip is set, because clipping to the shape would hide the
    // part of the shadow that falls outside it.
    paintSoftShadow(painter, clip, withAlpha(Qt::black, 0.12), 2, QPointF(0, 1));
    painter.setClipPath(clip, Qt::IntersectClip);
    paintDesktop(painter, rect, appearance);
    // The back window is painted before the front window, so the front one overlaps it.
    paintBackWindow(painter, rect, appearance, dark);
    paintFrontWindow(painter, rect, appearance, dark);
    painter.restore();
}

void paintSwatch(QPainter& painter, const QRectF& rect, const QColor& swatch)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousPath(rect, 9), swatch);
    const QRectF plate(rect.center().x() - 26, rect.center().y() - 16, 52, 32);
    const QPainterPath plateShape = continuousPath(plate, 5);
    // A shadow takes the opacity of what casts it, and it shows through the plate.
    paintSoftShadow(painter, plateShape, withAlpha(Qt::black, 0.33 * 0.75), 3, QPointF(0, 2));
    painter.fillPath(plateShape, withAlpha(Qt::white, 0.75));
    painter.restore();
}

}  // namespace tz::AppearanceMiniature
