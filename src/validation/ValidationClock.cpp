/*
 * Waits that keep the GUI thread's event loop running, optionally followed by draining each given
 * store's background work.
 */
#include "ValidationClock.h"

#include "core/Store.h"

#include <QEventLoop>
#include <QTimer>

namespace tz::ValidationClock {

void sleepMs(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void settle(int milliseconds, std::initializer_list<Store*> stores)
{
    sleepMs(milliseconds);
    // Stores are drained in the order they are listed.
    for (Store* store : stores)
        store->waitForBackgroundWork();
}

}  // namespace tz::ValidationClock
