/*
 * A clickable image preview that decodes its bytes in the background while a spinner turns. When
 * the result comes back, it stops the spinner, keeps the full image and an optional downscaled
 * copy, and switches to Shown or Unavailable. Height follows width through heightForWidth, so
 * layouts keep the image's aspect ratio. Painting draws the spinner, a text, or the image clipped
 * to rounded corners, rescaling lazily to the painted pixel size. The decoded signal fires once
 * the state has changed.
 */
#include "PayloadImage.h"

#include "ContinuousCorners.h"
#include "InterfaceFont.h"
#include "Surface.h"
#include "platform/PictureBudget.h"

#include <QPainter>
#include <QTimer>

#include <cmath>

namespace tz {

PayloadImage::PayloadImage(const QByteArray& data, QWidget* parent)
    : QAbstractButton(parent)
{
    // A fixed vertical policy with height-for-width makes layouts ask for a height from the given
    // width.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Open image at actual size"));
    setAccessibleName(QStringLiteral("Open image at actual size"));
    m_spin = new QTimer(this);
    m_spin->setInterval(80);
    connect(m_spin, &QTimer::timeout, this, [this] {
        // Twelve phases at 80 ms each make a full turn every 960 ms.
        m_phase = (m_phase + 1) % 12;
        update();
    });
    m_spin->start();
    struct Decoded {
        QImage image;
        QImage display;
    };
    // The pixel ratio is read on this thread and captured by value along with the bytes.
    const qreal ratio = devicePixelRatioF();
    m_work.run<Decoded>(
        // The shelf drops this widget when the focus moves on: a decode not yet begun is then skipped.
        [data, ratio](const Cancellation& cancellation) {
            Decoded decoded{decode(data), {}};
            // The image is pre-scaled to the shelf width in device pixels only when it is wider. A
            // cancelled task skips the scaling but still returns.
            if (!cancellation.isCancelled() && !decoded.image.isNull() && decoded.image.width() > shelfWidth * ratio)
                decoded.display = decoded.image.scaledToWidth(int(std::lround(shelfWidth * ratio)), Qt::SmoothTransformation);
            return decoded;
        },
        [this](Decoded result) {
            m_spin->stop();
            m_image = std::move(result.image);
            m_display = std::move(result.display);
            // A null image, whether from a failed decode or from the pixel budget, shows the
            // unavailable text.
            m_state = m_image.isNull() ? State::Unavailable : State::Shown;
            // The preferred height depends on the state, so the layout must ask again.
            updateGeometry();
            update();
            emit decoded();
        });
}

QImage PayloadImage::decode(const QByteArray& data)
{
    return PictureBudget(PictureBudget::shelf).decode(data, QSize(maxPixelSize, maxPixelSize)).image;
}

int PayloadImage::heightForWidth(int width) const
{
    // Example: width 200 for an 800 × 600 image gives 150. The max keeps at least 1 pixel.
    if (m_state == State::Shown && m_image.width() > 0)
        return std::max(1, int(std::lround(qreal(width) * m_image.height() / m_image.width())));
    // One line of the 11-point font plus 16 pixels.
    if (m_state == State::Unavailable)
        return int(std::ceil(QFontMetricsF(InterfaceFont::font(11)).height())) + 16;
    return spinnerHeight;
}

QSize PayloadImage::sizeHint() const
{
    // Before the first layout the width is 0, so a default width gives the hint.
    const int width = this->width() > 0 ? this->width() : 193;
    return QSize(width, heightForWidth(width));
}

void PayloadImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette palette = Surface::paletteFor(this);
    switch (m_state) {
    case State::Decoding:
        paintSpinner(painter);
        break;
    case State::Unavailable:
        painter.setFont(InterfaceFont::font(11));
        painter.setPen(palette.secondaryText());
        painter.drawText(rect(), Qt::AlignCenter, unavailableText());
        break;
    case State::Shown:
        painter.setClipPath(continuousPath(QRectF(rect()), cornerRadius));
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The target is the widget size in device pixels.
        painter.drawImage(QRectF(rect()), display((QSizeF(size()) * devicePixelRatioF()).toSize()));
        break;
    }
}

const QImage& PayloadImage::display(QSize pixels)
{
    // An image no wider than the target is drawn as is, and the painter scales it up.
    if (m_image.width() <= pixels.width())
        return m_image;
    // A cached copy within 1 pixel of the target width is reused. Otherwise it is rescaled,
    // replacing the constructor's copy. Ignoring the aspect ratio is harmless because the height
    // already follows it.
    if (m_display.isNull() || std::abs(m_display.width() - pixels.width()) > 1)
        m_display = m_image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return m_display;
}

void PayloadImage::paintSpinner(QPainter& painter)
{
    const Palette palette = Surface::paletteFor(this);
    const QPointF centre = QRectF(rect()).center();
    for (int i = 0; i < 12; ++i) {
        QColor color = palette.secondaryText();
        // The spoke where (i − phase) mod 12 is 11 is opaque, and the one where it is 0 gets 0.15.
        // For example, at phase 3 spoke 2 is brightest and spoke 3 faintest.
        color.setAlphaF(float(0.15 + 0.85 * ((i - m_phase + 12) % 12) / 11.0));
        painter.save();
        painter.translate(centre);
        // Twelve spokes at 30° each fill the circle, each spoke running from radius 5 to 9.
        painter.rotate(30.0 * i);
        painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -5), QPointF(0, -9));
        painter.restore();
    }
}

}  // namespace tz
