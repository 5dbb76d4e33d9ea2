/*
 * Draws a rounded handle over a list's edge that mirrors a hidden scroll bar's range, page step
 * and value, and writes the value back when pressed or dragged. An event filter on the list keeps
 * the widget along the edge on resize and tracks hover through Enter and Leave. Range and value
 * signals trigger repaints. A press records its offset inside the handle in m_grab, and later
 * moves keep that offset until release.
 */
#include "OverlayScrollBar.h"

#include "Surface.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace tz {
namespace {

// The handle never shrinks below this length, so it stays grabbable on long lists.
constexpr qreal minimumHandle = 24;
constexpr qreal thickness = 6;
constexpr qreal inset = 2;

}  // namespace

OverlayScrollBar::OverlayScrollBar(QScrollBar* target, QWidget* list)
    : QWidget(list)
    , m_target(target)
    , m_list(list)
{
    // Resize and hover come from the list, not from this thin child.
    list->installEventFilter(this);
    connect(target, &QScrollBar::rangeChanged, this, qOverload<>(&QWidget::update));
    connect(target, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    placeAlongEdge();
}

bool OverlayScrollBar::isHorizontal() const { return m_target && m_target->orientation() == Qt::Horizontal; }

void OverlayScrollBar::placeAlongEdge()
{
    if (isHorizontal())
        setGeometry(0, m_list->height() - barWidth, m_list->width(), barWidth);
    else
        setGeometry(m_list->width() - barWidth, 0, barWidth, m_list->height());
}

qreal OverlayScrollBar::along(const QPointF& point) const { return isHorizontal() ? point.x() : point.y(); }

bool OverlayScrollBar::isShowing() const
{
    // With a maximum of 0 there is nothing to scroll, and the bar stays hidden even when hovered.
    return m_target && m_target->maximum() > 0 && (m_hovered || m_grab.has_value());
}

QRectF OverlayScrollBar::handleRect() const
{
    if (!m_target || m_target->maximum() <= 0)
        return {};
    // Handle length is its share of the track by page over range. For example, height 397 gives
    // track 393. Maximum 600 with page 200 gives total 800, length 98.25, and at value 300 start 2
    // + 294.75 × 0.5 = 149.375.
    const qreal track = (isHorizontal() ? width() : height()) - 2 * inset;
    const qreal total = m_target->maximum() + m_target->pageStep();
    const qreal length = std::max(minimumHandle, track * m_target->pageStep() / total);
    const qreal start = inset + (track - length) * m_target->value() / m_target->maximum();
    if (isHorizontal())
        return QRectF(start, height() - inset - thickness, length, thickness);
    return QRectF(width() - inset - thickness, start, thickness, length);
}

void OverlayScrollBar::scrollToHandleTop(qreal top)
{
    const QRectF handle = handleRect();
    // The handle's top moves linearly over this travel. Travel 0 means the handle fills the track,
    // so nothing moves.
    const qreal travel = isHorizontal() ? width() - 2 * inset - handle.width() : height() - 2 * inset - handle.height();
    if (travel > 0)
        m_target->setValue(int(std::lround(std::clamp((top - inset) / travel, 0.0, 1.0) * m_target->maximum())));
}

void OverlayScrollBar::paintEvent(QPaintEvent*)
{
    if (!isShowing())
        return;
    QColor color = Surface::paletteFor(this).secondaryText();
    color.setAlphaF(0.5f);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(handleRect(), thickness / 2, thickness / 2);
}

void OverlayScrollBar::mousePressEvent(QMouseEvent* event)
{
    // Ignored, so the press falls through to the list.
    if (!m_target || m_target->maximum() <= 0)
        return event->ignore();
    const QRectF handle = handleRect();
    const qreal at = along(event->position());
    const qreal handleLength = isHorizontal() ? handle.width() : handle.height();
    // A press beside the handle first brings the handle's middle there.
    if (at < along(handle.topLeft()) || at > along(handle.bottomRight()))
        scrollToHandleTop(at - handleLength / 2);
    // The handle is re-read after a possible jump. A press beside the handle thus grabs it at its
    // middle and drags from there.
    m_grab = at - along(handleRect().topLeft());
    update();
}

void OverlayScrollBar::mouseMoveEvent(QMouseEvent* event)
{
    if (m_grab)
        scrollToHandleTop(along(event->position()) - *m_grab);
}

void OverlayScrollBar::mouseReleaseEvent(QMouseEvent*)
{
    // Ending the drag may hide the bar if the pointer is no longer over the list.
    m_grab.reset();
    update();
}

bool OverlayScrollBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list) {
        switch (event->type()) {
        case QEvent::Resize:
            placeAlongEdge();
            // Kept above the list's other child widgets after a resize.
            raise();
            break;
        case QEvent::Enter:
        case QEvent::Leave:
            m_hovered = event->type() == QEvent::Enter;
            update();
            break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tz
