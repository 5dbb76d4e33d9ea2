/*
 * Shows one image at an adjustable magnification in a scroll area. The view keeps its own origin
 * (the document-space top-left of the viewport) and copies it into the hidden scroll bars. Every
 * zoom change goes through setZoom, which keeps a chosen image point fixed on screen and then
 * calls scrollTo. scrollTo clamps the origin, updates the bars and schedules a smooth downscaled
 * copy. Painting uses that copy when it matches the current scale and otherwise samples the full
 * image. m_fitting marks fit-to-window mode, so a resize refits; any explicit zoom clears it.
 */
#include "ZoomImageScrollView.h"

#include "interface/OverlayScrollBar.h"

#include "CenteredClipView.h"
#include "ImageZoom.h"

#include <QNativeGestureEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>

namespace tz {
namespace {

// Resizes that change the fit zoom by no more than this keep the current zoom and only re-clamp
// the scroll.
constexpr double refitTolerance = 0.00001;
// Each wheel unit multiplies the zoom by e^0.015, so a notch of 10 zooms by about 1.16.
constexpr double scrollZoomFactor = 0.015;
constexpr int smoothCopyDelayMs = 100;

// Wheel units in the other platform's scrolling deltas: a notch is 10.
double scrollingDeltaY(const QWheelEvent* event)
{
    if (!event->pixelDelta().isNull())
        return event->pixelDelta().y();
    // Example: one 120-unit notch gives 10.
    return event->angleDelta().y() / 120.0 * 10;
}

}  // namespace

ZoomImageScrollView::ZoomImageScrollView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // Our own scroll indicators, in the theme's colours, drive the hidden scroll bars.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    new OverlayScrollBar(horizontalScrollBar(), this);
    new OverlayScrollBar(verticalScrollBar(), this);
    setAccessibleName(QStringLiteral("Original image preview"));
    viewport()->setAccessibleName(QStringLiteral("Original image preview"));
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->grabGesture(Qt::PinchGesture);
    m_smoothDelay = new QTimer(this);
    m_smoothDelay->setSingleShot(true);
    m_smoothDelay->setInterval(smoothCopyDelayMs);
    connect(m_smoothDelay, &QTimer::timeout, this, &ZoomImageScrollView::makeSmoothCopy);
}

void ZoomImageScrollView::setImage(const QImage& image, QSize pixels, double backingScale)
{
    m_image = image;
    m_pixels = pixels;
    // Scales below 1 are raised to 1.
    m_backingScale = std::max(backingScale, 1.0);
    // Any smooth copy belongs to the old image, so it is cancelled and cleared.
    m_smoothWork.cancel();
    m_smooth = QImage();
    m_smoothScale = 0;
    updateScrollBars();
    viewport()->update();
}

// The image size in logical points is its pixels divided by the backing scale; for example, 2000
// pixels at scale 2 is 1000 points.
QSizeF ZoomImageScrollView::imageFrame() const { return QSizeF(m_pixels) / m_backingScale; }

QSizeF ZoomImageScrollView::documentSize() const { return imageFrame() * m_magnification; }

// A view never shown has no laid-out viewport yet: its size is then the one the
// viewport would have without scroll bars.
QSizeF ZoomImageScrollView::contentSize() const
{
    return isVisible() ? QSizeF(viewport()->size()) : QSizeF(maximumViewportSize());
}

QRectF ZoomImageScrollView::visibleRect() const { return {m_origin, contentSize()}; }

QPointF ZoomImageScrollView::imagePoint(const QPointF& viewportPoint) const
{
    // To map a viewport point to an image point, the origin is added and the sum divided by the
    // magnification.
    return (viewportPoint + m_origin) / m_magnification;
}

void ZoomImageScrollView::setZoom(double zoom, std::optional<QPointF> point)
{
    // Any explicit zoom leaves fit mode; fitImage and resizeEvent set it again after calling this.
    m_fitting = false;
    // Without a point, the image point under the viewport's centre is kept.
    const QPointF at = point.value_or(imagePoint(QPointF(contentSize().width(), contentSize().height()) / 2));
    // The point keeps its place in the viewport.
    const QPointF onScreen = at * m_magnification - m_origin;
    m_magnification = ImageZoom::clamp(zoom);
    // Example: point (100, 50) at zoom 1 with origin 0 sits at (100, 50) on screen. At zoom 2 the
    // origin becomes (200, 100) - (100, 50) = (100, 50), so the point stays in place before
    // clamping.
    scrollTo(at * m_magnification - onScreen);
    if (changed)
        changed();
}

void ZoomImageScrollView::fitImage()
{
    const QSizeF frame = imageFrame();
    // The fit is computed against the viewport size without scroll bars and centred on the middle
    // of the image.
    setZoom(ImageZoom::fit(QSizeF(m_pixels), QSizeF(maximumViewportSize()), m_backingScale),
            QPointF(frame.width() / 2, frame.height() / 2));
    // Set after setZoom, because setZoom clears it.
    m_fitting = true;
}

void ZoomImageScrollView::updateBackingScale(double scale)
{
    if (scale == m_backingScale || m_image.isNull())
        return;
    const bool wasFitting = m_fitting;
    const double zoom = m_magnification;
    // Reapplying the image with the new scale drops its smooth copy. The zoom is then reset to 1,
    // and afterwards either fit mode or the old magnification is restored.
    setImage(m_image, m_pixels, scale);
    setZoom(1);
    if (wasFitting)
        fitImage();
    else
        setZoom(zoom);
}

void ZoomImageScrollView::scrollTo(const QPointF& origin)
{
    // The viewport rectangle is constrained against the document size by CenteredClipView's rule
    // before its corner becomes the origin.
    m_origin = CenteredClipView::constrainBoundsRect(QRectF(origin, contentSize()), documentSize()).topLeft();
    updateScrollBars();
    requestSmoothCopy();
    viewport()->update();
}

void ZoomImageScrollView::updateScrollBars()
{
    const QSizeF document = documentSize();
    const QSizeF content = contentSize();
    // Setting the bars' values leads to scrollContentsBy; this flag makes those calls return
    // without touching the origin.
    m_syncingBars = true;
    const auto sync = [](QScrollBar* bar, double documentLength, double contentLength, double origin) {
        // The range is the overflow rounded up, or zero when the image fits. The value is the
        // rounded origin, never negative.
        bar->setRange(0, int(std::max(0.0, std::ceil(documentLength - contentLength))));
        bar->setPageStep(int(contentLength));
        bar->setSingleStep(20);
        bar->setValue(int(std::lround(std::max(0.0, origin))));
    };
    sync(horizontalScrollBar(), document.width(), content.width(), m_origin.x());
    sync(verticalScrollBar(), document.height(), content.height(), m_origin.y());
    m_syncingBars = false;
}

void ZoomImageScrollView::scrollContentsBy(int, int)
{
    if (m_syncingBars)
        return;
    // An axis with no range keeps the current origin, which may be negative, instead of taking the
    // bar's 0.
    const QPointF wanted(horizontalScrollBar()->maximum() > 0 ? horizontalScrollBar()->value() : m_origin.x(),
                         verticalScrollBar()->maximum() > 0 ? verticalScrollBar()->value() : m_origin.y());
    m_origin = CenteredClipView::constrainBoundsRect(QRectF(wanted, contentSize()), documentSize()).topLeft();
    viewport()->update();
}

void ZoomImageScrollView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // In fit mode with an image, a resize refits when the fit zoom has moved beyond the tolerance.
    // setZoom then does the scrolling, so the final scrollTo is skipped.
    if (m_fitting && m_pixels.width() > 0) {
        const double fit = ImageZoom::fit(QSizeF(m_pixels), QSizeF(maximumViewportSize()), m_backingScale);
        if (std::abs(fit - m_magnification) > refitTolerance) {
            const QSizeF frame = imageFrame();
            setZoom(fit, QPointF(frame.width() / 2, frame.height() / 2));
            m_fitting = true;
            return;
        }
    }
    scrollTo(m_origin);
}

void ZoomImageScrollView::wheelEvent(QWheelEvent* event)
{
    // Without Ctrl the wheel scrolls as usual; with Ctrl the zoom changes exponentially around the
    // pointer.
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    setZoom(m_magnification * std::exp(scrollingDeltaY(event) * scrollZoomFactor), imagePoint(event->position()));
    event->accept();
}

bool ZoomImageScrollView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // A pinch value of 0.1 enlarges by 10% around the gesture's point.
            setZoom(m_magnification * (1 + gesture->value()), imagePoint(gesture->position()));
            return true;
        }
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void ZoomImageScrollView::requestSmoothCopy()
{
    // A smooth copy is made only when the image is drawn shrunk in device pixels (scale below 1)
    // and no copy exists for this scale.
    const double scale = m_magnification * viewport()->devicePixelRatioF() / m_backingScale;
    // A copy on its way is of no use any more.
    m_smoothWork.cancel();
    if (m_image.isNull() || scale >= 1 || scale == m_smoothScale) {
        m_smoothDelay->stop();
        return;
    }
    // The stale copy is dropped at once, so painting falls back to the full image until the
    // delayed copy arrives.
    m_smooth = QImage();
    m_smoothScale = 0;
    // Restarting the single-shot timer means a run of zoom steps makes one copy, 100 ms after the
    // last step.
    m_smoothDelay->start();
}

void ZoomImageScrollView::makeSmoothCopy()
{
    const double scale = m_magnification * viewport()->devicePixelRatioF() / m_backingScale;
    if (m_image.isNull() || scale >= 1)
        return;
    // Each side of the copy is rounded and kept at least 1 pixel.
    const QSize size(std::max(1, int(std::lround(m_image.width() * scale))),
                     std::max(1, int(std::lround(m_image.height() * scale))));
    // A zoom that moves on meanwhile cancels this copy.
    m_smoothWork.run<QImage>([image = m_image, size] { return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation); },
                             [this, scale](QImage smooth) {
                                 // The result is tagged with the scale it was made for, and
                                 // paintEvent uses it only while that scale still holds.
                                 m_smooth = std::move(smooth);
                                 m_smoothScale = scale;
                                 viewport()->update();
                             });
}

void ZoomImageScrollView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    // The background is filled first, because the viewport is marked as painting opaquely.
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    if (m_image.isNull())
        return;
    const QRectF document(-m_origin, documentSize());
    const QRectF target = document.intersected(QRectF(event->rect()));
    if (target.isEmpty())
        return;
    const double dpr = viewport()->devicePixelRatioF();
    const double scale = m_magnification * dpr / m_backingScale;
    if (!m_smooth.isNull() && m_smoothScale == scale) {
        // The smooth copy is already at device resolution, so document points map into it by
        // multiplying by the device pixel ratio.
        const QRectF source((target.topLeft() + m_origin) * dpr, target.size() * dpr);
        painter.drawImage(target, m_smooth, source);
        return;
    }
    // Image pixels per logical pixel of the document.
    const double perPoint = m_backingScale / m_magnification;
    // Example: backing scale 2 at magnification 0.5 gives 4 image pixels per point, so a 100-point
    // target reads 400 source pixels.
    const QRectF source((target.topLeft() + m_origin) * perPoint, target.size() * perPoint);
    painter.drawImage(target, m_image, source);
}

}  // namespace tz
