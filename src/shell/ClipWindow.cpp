#include "ClipWindow.h"

#include "interface/Surface.h"
#include "platform/WindowSystem.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace tz {
namespace {

Qt::WindowFlags flagsFor(ClipWindow::Kind kind)
{
    if (kind == ClipWindow::Kind::Main)
        return Qt::Window;
    // A window manager keeps a managed shelf above the main window whatever we
    // ask, so on X11 the shelves bypass it and we stack them ourselves.
    Qt::WindowFlags flags = Qt::Tool;
    if (WindowSystem::canBypassWindowManager())
        flags |= Qt::X11BypassWindowManagerHint;
    return flags;
}

}  // namespace

std::unique_ptr<ClipWindow> ClipWindow::make(Kind kind)
{
    return std::unique_ptr<ClipWindow>(new ClipWindow(kind));
}

ClipWindow::ClipWindow(Kind kind)
    : FramelessWindow(flagsFor(kind), kind == Kind::Main ? mainSize : shelfSize)
    , m_kind(kind)
{
    if (kind == Kind::Main)
        m_dragRegion.emplace(QRectF(0, 0, mainSize.width(), WindowDragRegion::headerHeight));
    else  // Qt shows tooltips only in the active window, which a shelf never is.
        setAttribute(Qt::WA_AlwaysShowToolTips);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

int ClipWindow::fittedHeight(double available) const
{
    const int full = m_kind == Kind::Main ? mainSize.height() : shelfSize.height();
    if (m_kind != Kind::Main || available >= full)
        return full;
    const int least = m_content ? std::max(m_content->minimumHeight(), m_content->minimumSizeHint().height()) : full;
    return std::clamp(int(available), std::min(least, full), full);
}

ScreenRect ClipWindow::frame() const { return ScreenRect::fromQt(QRectF(geometry()), ScreenRect::primaryGeometry()); }

void ClipWindow::setFrame(const ScreenRect& frame)
{
    const QRectF rect = frame.toQt(ScreenRect::primaryGeometry());
    setGeometry(qRound(rect.x()), qRound(rect.y()), qRound(rect.width()), qRound(rect.height()));
}

void ClipWindow::setAlpha(double alpha)
{
    m_alpha = alpha;
    if (WindowSystem::canSetWindowOpacity())
        setWindowOpacity(alpha);
}

void ClipWindow::setContent(QWidget* content)
{
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    if (content)
        layout()->addWidget(content);
    setCard(content ? content->findChild<Surface*>() : nullptr);
}

void ClipWindow::showRaised()
{
    followCompositor();
    // A frameless window moved while hidden can be mapped at the origin by the
    // window manager; moving it again after mapping puts it where it belongs.
    const QPoint position = pos();
    // A window being mapped goes on top anyway; one already up is raised.
    const bool wasVisible = isVisible();
    show();
    if (wasVisible)
        raise();
    if (pos() != position)
        move(position);
}

void ClipWindow::showActivated()
{
    // Brought to the desktop the user is on, wherever it was left.
    followCompositor();
    winId();
    WindowSystem::moveToCurrentDesktop(windowHandle());
    showRaised();
    activateWindow();
}

void ClipWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    emit escape();
}

bool ClipWindow::startsDrag(const QPointF& point) const
{
    if (!m_movable)
        return false;
    return m_movableByBackground || (m_dragRegion && m_dragRegion->hitTest(point));
}

void ClipWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !startsDrag(event->position())) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_mover.press(*this, event->globalPosition());
    event->accept();
}

void ClipWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_mover.move(*this, event->globalPosition())) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    event->accept();
}

void ClipWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_mover.release()) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    emit userDidDrag();
}

void ClipWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    emit moved();
}


}  // namespace tz
