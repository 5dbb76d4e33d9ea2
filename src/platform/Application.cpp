#include "Application.h"

#include "WindowSystem.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

#include <atomic>

namespace tz::Application {
namespace {

std::atomic<ActivationPolicy> policy{ActivationPolicy::Regular};

// Only windows the window manager lists; popups and tooltips bypass it.
bool listedWindow(const QWindow* window)
{
    const Qt::WindowType type = window->type();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool;
}

// Regular windows appear in the taskbar; an accessory application's, and the
// tool windows that hang on a main window (the shelves), skip it.
void applyTaskbarState(QWindow* window)
{
    if (listedWindow(window))
        WindowSystem::setSkipTaskbar(window, policy.load() != ActivationPolicy::Regular || window->type() == Qt::Tool);
}

// Marks each window just before it is mapped, so that the window manager
// never lists it under the wrong policy.
class TaskbarFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWindowType())
            applyTaskbarState(static_cast<QWindow*>(watched));
        return false;
    }
};

void watchWindows()
{
    static bool installed = false;
    if (installed || !qGuiApp)
        return;
    installed = true;
    qGuiApp->installEventFilter(new TaskbarFilter(qGuiApp));
}

}  // namespace

ActivationPolicy activationPolicy() { return policy.load(); }

void setActivationPolicy(ActivationPolicy value)
{
    policy.store(value);
    watchWindows();
    if (qGuiApp)
        for (QWindow* window : QGuiApplication::topLevelWindows())
            if (window->handle())
                applyTaskbarState(window);
}

bool isActive()
{
    return QGuiApplication::instance() && QGuiApplication::applicationState() == Qt::ApplicationActive;
}

}  // namespace tz::Application
