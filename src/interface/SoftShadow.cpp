/*
 * Paints a blurred drop shadow without drawing the shape itself. The shape is filled into an
 * alpha-only mask at device resolution, and the mask is blurred in place by repeated box passes
 * over its bytes. The mask is then used to cut a solid image of the shadow colour, which is drawn
 * through the caller's painter, shifted by the offset. paintSoftShadow is the only entry point;
 * the helpers above it work on the mask alone.
 */
#include "SoftShadow.h"

#include <QImage>
#include <QPainter>
#include <QPaintDevice>

#include <cmath>
#include <vector>

namespace tz {
namespace {

// One pass of a box blur of width 2 * half + 1 over a line of alpha values.
void boxLine(uchar* data, int count, int stride, int half, std::vector<int>& scratch)
{
    // The line is copied out first because the running sum must read original values after earlier
    // outputs have overwritten them.
    scratch.assign(size_t(count), 0);
    for (int i = 0; i < count; ++i)
        scratch[size_t(i)] = data[i * stride];
    const int width = 2 * half + 1;
    int sum = 0;
    for (int i = -half; i <= half; ++i)
        sum += (i >= 0 && i < count) ? scratch[size_t(i)] : 0;
    for (int i = 0; i < count; ++i) {
        data[i * stride] = uchar(sum / width);
        const int out = i - half, in = i + half + 1;
        sum += (in < count ? scratch[size_t(in)] : 0) - (out >= 0 ? scratch[size_t(out)] : 0);
    }
}

// Three box passes in each direction approximate a Gaussian of deviation `sigma`.
void blurAlpha(QImage& mask, qreal sigma)
{
    // Box half-width from the deviation, at least 1: sigma 2 gives sqrt(17)/2 ≈ 2.06, rounded to
    // 2, a box 5 wide.
    const int half = std::max(1, int(std::lround(std::sqrt(4 * sigma * sigma + 1) / 2)));
    std::vector<int> scratch;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < mask.height(); ++y)
            boxLine(mask.scanLine(y), mask.width(), 1, half, scratch);
        for (int x = 0; x < mask.width(); ++x)
            boxLine(mask.bits() + x, mask.height(), int(mask.bytesPerLine()), half, scratch);
    }
}

}  // namespace

void paintSoftShadow(QPainter& painter, const QPainterPath& shape, const QColor& color, qreal radius, QPointF offset)
{
    if (shape.isEmpty() || color.alpha() == 0)
        return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Three deviations plus one leave room for the blur's tail: radius 4 gives a margin of 13
    // points on each side.
    const qreal margin = std::ceil(radius * 3 + 1);
    const QRectF bounds = shape.boundingRect().adjusted(-margin, -margin, margin, margin);
    QImage mask((bounds.size() * dpr).toSize(), QImage::Format_Alpha8);
    // An empty or unallocatable mask leaves nothing to paint.
    if (mask.isNull())
        return;
    mask.fill(0);
    {
        QPainter maskPainter(&mask);
        maskPainter.setRenderHint(QPainter::Antialiasing);
        maskPainter.scale(dpr, dpr);
        maskPainter.translate(-bounds.topLeft());
        maskPainter.fillPath(shape, Qt::black);
    }
    if (radius > 0)
        blurAlpha(mask, radius * dpr);
    QImage tinted(mask.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(color);
    {
        QPainter tint(&tinted);
        // DestinationIn keeps the colour only where the mask is opaque, scaling each pixel by the
        // mask's alpha.
        tint.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        tint.drawImage(0, 0, mask);
    }
    // Marking the ratio makes drawImage place the device-sized image at its logical size.
    tinted.setDevicePixelRatio(dpr);
    painter.drawImage(bounds.topLeft() + offset, tinted);
}

}  // namespace tz
