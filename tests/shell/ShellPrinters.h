#pragma once

// Readable failure messages for the shell's geometry.
#include "platform/ScreenRect.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>
#include <ostream>

namespace tz {

inline void PrintTo(const ScreenRect& r, std::ostream* out)
{
    *out << '(' << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ')';
}

// Turns the event loop until `condition` holds; false when it never did within
// `limitMs` (a bound for hung tests, not a speed requirement: generous, since a
// loaded 2-core machine runs X servers and window managers side by side).
inline bool waitUntil(const std::function<bool()>& condition, int limitMs = 15000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

}  // namespace tz
