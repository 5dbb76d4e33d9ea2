#include "MessageBanner.h"

#include "ContinuousCorners.h"
#include "InterfaceFont.h"
#include "SoftShadow.h"
#include "Surface.h"
#include "core/Store.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace tz {
namespace {

constexpr int shadowMargin = int(MessageBanner::shadowRadius * 3 + 1);
// The widget reaches one past the bubble so that the outer half of its outline shows.
constexpr int outline = 1;

QPainterPath bubblePath(const QRectF& rect) { return continuousPath(rect, MessageBanner::cornerRadius); }

// The banner's shadow, a sibling under it, so that the shadow's wide margin
// takes no clicks from the list.
class BannerShadow : public QWidget {
public:
    explicit BannerShadow(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The list under the banner repaints often (hover, scrolling, dates); the
        // blur is redone only when the banner's size or pixel ratio changes.
        const qreal ratio = devicePixelRatioF();
        if (m_cache.isNull() || m_cache.deviceIndependentSize() != QSizeF(size()) || m_cache.devicePixelRatio() != ratio) {
            m_cache = QPixmap(size() * ratio);
            m_cache.setDevicePixelRatio(ratio);
            m_cache.fill(Qt::transparent);
            QPainter painter(&m_cache);
            const QRectF bubble = QRectF(rect()).adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin);
            // Black at 0.33 in linear light is about 0.33 in sRGB over the light panel.
            paintSoftShadow(painter, bubblePath(bubble), QColor(0, 0, 0, 84), MessageBanner::shadowRadius, QPointF());
        }
        QPainter(this).drawPixmap(0, 0, m_cache);
    }

private:
    QPixmap m_cache;
};

}  // namespace

MessageBanner::MessageBanner(Store* store, QWidget* parent, MessageTimeout::Scheduler scheduler)
    : QWidget(parent)
    , m_store(store)
    , m_timeout(new MessageTimeout(store, this, std::move(scheduler)))
    , m_shadow(new BannerShadow(parent))
{
    setFont(InterfaceFont::font(12));
    setCursor(Qt::PointingHandCursor);
    parent->installEventFilter(this);
    if (store)
        connect(store, &Store::messageChanged, this, &MessageBanner::relayout);
    relayout();
}

QString MessageBanner::text() const { return m_store ? m_store->message() : QString(); }

QRectF MessageBanner::textRect() const
{
    const int inset = outline + padding;
    return QRectF(rect()).adjusted(inset, inset, -inset, -inset);
}

void MessageBanner::relayout()
{
    const QString message = text();
    const QWidget* host = parentWidget();
    if (message.isEmpty() || !host) {
        hide();
        m_shadow->hide();
        return;
    }
    const int maxText = std::max(1, host->width() - 2 * padding);
    const QRect bounds
        = QFontMetrics(font()).boundingRect(QRect(0, 0, maxText, 100000), Qt::TextWordWrap | Qt::AlignLeft, message);
    const QSize size(std::min(bounds.width(), maxText) + 2 * padding, bounds.height() + 2 * padding);
    const QRect bubble(QPoint((host->width() - size.width()) / 2, host->height() - bottomPadding - size.height()),
                       size);
    setGeometry(bubble.adjusted(-outline, -outline, outline, outline));
    m_shadow->setGeometry(bubble.adjusted(-shadowMargin, -shadowMargin, shadowMargin, shadowMargin));
    m_shadow->show();
    m_shadow->raise();
    show();
    raise();
    update();
}

void MessageBanner::paintEvent(QPaintEvent*)
{
    const Palette palette = Surface::paletteFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bubble = QRectF(rect()).adjusted(outline, outline, -outline, -outline);
    // The outline is drawn first, so the fill covers its inner half.
    painter.strokePath(bubblePath(bubble), QPen(palette.line(), 1));
    painter.fillPath(bubblePath(bubble), palette.panel());
    painter.setPen(palette.primaryText());
    painter.setFont(font());
    painter.drawText(textRect(), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, text());
}

void MessageBanner::mouseReleaseEvent(QMouseEvent* event)
{
    if (rect().adjusted(outline, outline, -outline, -outline).contains(event->position().toPoint()))
        m_timeout->dismiss();
}

bool MessageBanner::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        relayout();
    return QWidget::eventFilter(watched, event);
}

}  // namespace tz
