#include "LocalKeyMonitor.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>

namespace tz {

LocalKeyMonitor::LocalKeyMonitor(Handler handler, QObject* parent) : QObject(parent), m_handler(std::move(handler))
{
    QCoreApplication::instance()->installEventFilter(this);
}

LocalKeyMonitor::~LocalKeyMonitor()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool LocalKeyMonitor::eventFilter(QObject* watched, QEvent* event)
{
    // A key press passes the window, the focus widget and each of its parents:
    // acting at the window sees it exactly once.
    if (event->type() != QEvent::KeyPress || !watched->isWindowType() || !m_handler)
        return false;
    return m_handler(static_cast<QWindow*>(watched), static_cast<QKeyEvent*>(event));
}

}  // namespace tz
