#include "FramelessWindow.h"

#include "Surface.h"
#include "platform/CompositorWatcher.h"
#include "platform/WindowSystem.h"

#include <QCloseEvent>

namespace tz {

FramelessWindow::FramelessWindow(Qt::WindowFlags flags, QSize size)
    : QWidget(nullptr, flags | Qt::FramelessWindowHint)
{
    setGeometry(QRect(QPoint(0, 0), size));
    setFixedSize(size);
    // Without a compositor transparent pixels would show black: stay opaque there.
    setAttribute(Qt::WA_TranslucentBackground, WindowSystem::hasCompositor());
    setAttribute(Qt::WA_DeleteOnClose, false);
    connect(&CompositorWatcher::instance(), &CompositorWatcher::changed, this, &FramelessWindow::updateMask);
}

int FramelessWindow::level() const
{
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint) ? floatingLevel : normalLevel;
}

void FramelessWindow::setAppearance(Appearance appearance)
{
    if (m_appearance == appearance)
        return;
    m_appearance = appearance;
    update();
    emit appearanceChanged();
}

void FramelessWindow::setCard(Surface* card)
{
    if (m_card)
        disconnect(m_card, nullptr, this, nullptr);
    m_card = card;
    if (card)
        connect(card, &Surface::shapeChanged, this, &FramelessWindow::updateMask);
    updateMask();
}

void FramelessWindow::updateMask()
{
    // With a compositor the card's corners are translucent; without one the
    // window is cut to the card, so a shelf's side against the main window stays
    // square. A window made before a compositor started stays opaque until it is
    // made anew, so it keeps its cut meanwhile.
    const bool translucent = testAttribute(Qt::WA_TranslucentBackground) && WindowSystem::hasCompositor();
    if (translucent || !m_card || m_card->size().isEmpty()) {
        clearMask();
        return;
    }
    const QPainterPath shape = m_card->shape().translated(m_card->mapTo(this, QPoint()));
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void FramelessWindow::followCompositor()
{
    const bool composited = WindowSystem::hasCompositor();
    if (isVisible() || testAttribute(Qt::WA_TranslucentBackground) == composited)
        return;
    if (testAttribute(Qt::WA_WState_Created))
        destroy();
    setAttribute(Qt::WA_TranslucentBackground, composited);
    updateMask();
}

void FramelessWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateMask();
}

void FramelessWindow::closeEvent(QCloseEvent* event)
{
    emit closeRequested();
    if (!m_closable) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void FramelessWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        emit activationChanged();
}

}  // namespace tz
