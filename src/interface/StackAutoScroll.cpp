/*
 * Scrolls the stack list while one of its rows is dragged. A transparent probe widget inside the
 * list's viewport runs a timer while it is active. On each tick it reads the pointer and checks
 * that the pointer is over the list's content. When the pointer is near the top or bottom edge, it
 * moves the enclosing scroll view's vertical bar by one fixed step. The free functions hold the
 * edge, side and clamping rules apart from any widget.
 */
#include "StackAutoScroll.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace tz {

namespace StackAutoScroll {

qreal step(qreal y, qreal height)
{
    // For a view 200 high: y 20 gives -12, y 180 (past 172) gives +12, and y exactly 28 gives 0.
    if (y < edge)
        return -stepLength;
    if (y > height - edge)
        return stepLength;
    return 0;
}

qreal scrolled(qreal origin, qreal step, qreal documentHeight, qreal clipHeight)
{
    // The origin is clamped to 0 … document − clip. With a document 500 high and a clip 200 high,
    // 295 + 12 stops at 300. A document shorter than its clip always gives 0.
    return std::max<qreal>(0, std::min(origin + step, std::max<qreal>(documentHeight - clipHeight, 0)));
}

bool isBeside(qreal x, qreal width) { return x >= -sideSlack && x <= width + sideSlack; }

}  // namespace StackAutoScroll

StackAutoScrollView::StackAutoScrollView(QWidget* parent)
    : QWidget(parent)
    , m_pointer([] { return QCursor::pos(); })
{
    setObjectName(QStringLiteral("StackAutoScrollView"));
    // Presses and moves pass through the probe to the rows beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void StackAutoScrollView::setActive(bool active)
{
    if (!active) {
        // The timer is tracked by a QPointer, so deleting it nulls m_timer, and isActive reads
        // that.
        delete m_timer;
        return;
    }
    // Activating again while the timer runs keeps the timer that is running.
    if (m_timer)
        return;
    m_timer = new QTimer(this);
    m_timer->setInterval(StackAutoScroll::intervalMs);
    connect(m_timer, &QTimer::timeout, this, &StackAutoScrollView::step);
    m_timer->start();
}

bool StackAutoScrollView::isActive() const { return m_timer; }

QAbstractScrollArea* StackAutoScrollView::enclosingScrollView() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
            return area;
    return nullptr;
}

void StackAutoScrollView::step()
{
    QAbstractScrollArea* area = enclosingScrollView();
    if (!area || !window())
        return;
    QScrollBar* bar = area->verticalScrollBar();
    QWidget* viewport = area->viewport();
    const QPoint pointer = viewport->mapFromGlobal(m_pointer());
    const qreal origin = bar->value();
    const qreal clip = viewport->height();
    // The document height is rebuilt from the bar: a maximum of 300 with a 200-high viewport is a
    // document 500 high.
    const qreal document = bar->maximum() + clip;
    // Over the list's content: across its width, and anywhere along the document.
    if (!StackAutoScroll::isBeside(pointer.x(), viewport->width()) || pointer.y() < -origin
        || pointer.y() > document - origin)
        return;
    // The pointer's y is in viewport coordinates, which is the height that step() compares
    // against.
    const qreal step = StackAutoScroll::step(pointer.y(), clip);
    if (step == 0)
        return;
    // The clamped origin is truncated to the bar's integer value.
    bar->setValue(int(StackAutoScroll::scrolled(origin, step, document, clip)));
}

bool StackAutoScrollView::event(QEvent* event)
{
    // Leaving its window stops the timer.
    if (event->type() == QEvent::ParentAboutToChange || event->type() == QEvent::Hide)
        setActive(false);
    // Every event still reaches QWidget after the timer check.
    return QWidget::event(event);
}

}  // namespace tz
