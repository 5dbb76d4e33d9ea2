/*
 * Builds the settings window: a content widget fixed at full size holds the view, with three round
 * window buttons laid over its corner. setHeight keeps the window and the content the same height,
 * and fitInto sets that height before placing the window. Left presses in the top strip move the
 * window, by the window system when it can, else by the mover.
 */
#include "SettingsWindow.h"

#include "SettingsView.h"
#include "interface/MainView.h"

#include <QMouseEvent>
#include <QRect>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace tz {

SettingsWindow::SettingsWindow(SettingsView* view)
    : FramelessWindow(Qt::Window, fullSize)
    , m_content(new QWidget(this))
    , m_view(view)
{
    setWindowTitle(QStringLiteral("Tezmorin Settings"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_content);
    m_content->setObjectName(QStringLiteral("settingsContent"));
    m_content->setFixedSize(fullSize);
    auto* contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(view);

    // Each entry gives a button's object name (which windowButton later looks up), its role, its
    // label and its action; zoom has no action and is disabled below.
    const struct {
        const char* name;
        WindowButton::Role role;
        const char* label;
        std::function<void()> action;
    } buttons[] = {
        {"close", WindowButton::Role::Red, "Close", [this] { close(); }},
        {"minimize", WindowButton::Role::Yellow, "Minimize", [this] { showMinimized(); }},
        // The window has one size, so zooming changes nothing.
        {"zoom", WindowButton::Role::Green, "Zoom", {}},
    };
    // Buttons step right by the pitch from the origin: x 20, 38 and 56, all at y 20.
    QPoint origin = buttonsOrigin;
    for (const auto& b : buttons) {
        WindowButton* button = MainView::traffic(b.role, QString::fromLatin1(b.label), b.action, m_content);
        button->setObjectName(QString::fromLatin1(b.name));
        button->move(origin);
        button->raise();
        origin.rx() += buttonPitch;
    }
    windowButton(QStringLiteral("zoom"))->setEnabled(false);
    setCard(view->surface());
}

WindowButton* SettingsWindow::windowButton(const QString& name) const
{
    return m_content->findChild<WindowButton*>(name, Qt::FindDirectChildrenOnly);
}

int SettingsWindow::fittedHeight(int available)
{
    // For example, 800 gives 570, 400 gives 400 and 300 gives 360.
    return std::clamp(available, leastHeight, fullSize.height());
}

void SettingsWindow::setHeight(int height)
{
    setFixedHeight(height);
    // The content was fixed at full size, so it must shrink and grow with the window.
    m_content->setFixedHeight(height);
}

void SettingsWindow::fitInto(const QRect& available)
{
    setHeight(fittedHeight(available.height()));
    // Clamps a start so the span lies within the room; when the span is longer than the room, max
    // pins it to the room's start. For x 1800 and width 710 in a frame from 0 to 1920, x becomes
    // 1210.
    const auto inside = [](int start, int length, int from, int room) {
        return std::clamp(start, from, std::max(from, from + room - length));
    };
    move(inside(x(), width(), available.left(), available.width()),
         inside(y(), height(), available.top(), available.height()));
}

void SettingsWindow::mousePressEvent(QMouseEvent* event)
{
    // Presses reach the window only where no control took them.
    if (event->button() != Qt::LeftButton || event->position().y() >= dragStripHeight) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    if (QWindow* handle = windowHandle(); handle && handle->startSystemMove())
        return;
    // Without a window manager to move us, move by hand.
    m_mover.press(*this, event->globalPosition());
}

void SettingsWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_mover.move(*this, event->globalPosition())) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    event->accept();
}

void SettingsWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_mover.release()) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
}


}  // namespace tz
