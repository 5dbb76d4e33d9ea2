#include "SettingsWindow.h"

#include "SettingsView.h"
#include "interface/MainView.h"

#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>

namespace tz {

SettingsWindow::SettingsWindow(SettingsView* view)
    : FramelessWindow(Qt::Window, fixedSize)
    , m_content(new QWidget(this))
    , m_view(view)
{
    setWindowTitle(QStringLiteral("Tezmorin Settings"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_content);
    m_content->setObjectName(QStringLiteral("settingsContent"));
    m_content->setFixedSize(fixedSize);
    auto* contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(view);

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
