#pragma once

#include "platform/BackgroundWork.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPointF>
#include <QSize>

class QTimer;

#include <functional>
#include <optional>

namespace tz {

// Shows an image pixel-exact and zooms it. Magnification 1 is one image pixel
// per device pixel: the unmagnified image is pixels / backingScale logical
// pixels large. Only the visible part is painted; below 1 a smoothly scaled
// copy is made on a worker thread, and the image is painted fast until it comes.
class ZoomImageScrollView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ZoomImageScrollView(QWidget* parent = nullptr);

    // The panel's steps for a new picture; the zoom is left for setZoom or fitImage.
    void setImage(const QImage& image, QSize pixels, double backingScale);
    const QImage& image() const { return m_image; }
    QSize pixels() const { return m_pixels; }
    double backingScale() const { return m_backingScale; }
    double magnification() const { return m_magnification; }
    bool isFitting() const { return m_fitting; }
    // The unmagnified image's frame, in logical pixels.
    QSizeF imageFrame() const;
    // The visible rectangle in magnified document coordinates.
    QRectF visibleRect() const;
    // The viewport's size in logical pixels (the content size).
    QSizeF contentSize() const;

    // Called after every zoom change.
    std::function<void()> changed;

    // `point` in unmagnified image coordinates; none: the centre of the visible area.
    void setZoom(double zoom, std::optional<QPointF> point = std::nullopt);
    void fitImage();
    void updateBackingScale(double scale);
    // Scrolls the visible rectangle's origin to `origin` (document coordinates), kept valid.
    void scrollTo(const QPointF& origin);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QSizeF documentSize() const;
    QPointF imagePoint(const QPointF& viewportPoint) const;
    void updateScrollBars();
    void requestSmoothCopy();
    void makeSmoothCopy();

    QImage m_image;
    QSize m_pixels;
    double m_backingScale = 1;
    double m_magnification = 1;
    bool m_fitting = false;
    QPointF m_origin;
    bool m_syncingBars = false;
    // A smooth copy for the magnification it was made at; stale ones are dropped.
    QImage m_smooth;
    double m_smoothScale = 0;
    // Zoom steps in a row ask for one copy, once they pause.
    QTimer* m_smoothDelay = nullptr;
    BackgroundWork m_smoothWork{this};
};

}  // namespace tz
