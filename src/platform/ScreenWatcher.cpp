/*
 * Turns Qt's screen events into one coalesced changed() signal. Screens present at construction,
 * and screens added later, route their geometry, work-area and DPI signals to schedule(), which
 * posts at most one zero-delay emission at a time.
 */
#include "ScreenWatcher.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace tz {

ScreenWatcher::ScreenWatcher(QObject* parent) : QObject(parent)
{
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        schedule();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &ScreenWatcher::schedule);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &ScreenWatcher::schedule);
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
}

void ScreenWatcher::watch(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, &ScreenWatcher::schedule);
    connect(screen, &QScreen::availableGeometryChanged, this, &ScreenWatcher::schedule);
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, &ScreenWatcher::schedule);
}

void ScreenWatcher::schedule()
{
    if (m_pending)
        return;
    m_pending = true;
    // m_pending is cleared inside the callback before emitting, so a change raised by a listener
    // of changed() schedules a fresh emission.
    QTimer::singleShot(0, this, [this] {
        m_pending = false;
        emit changed();
    });
}

}  // namespace tz
