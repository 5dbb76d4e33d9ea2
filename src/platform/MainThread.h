#pragma once

#include <QMetaObject>
#include <QObject>

#include <utility>

namespace tz {

// Runs `job` later on the thread of `context` (the GUI thread for the store and
// views). When `context` is destroyed first the job is dropped: this is how work
// on a queue holds its owner weakly.
template<typename Job>
void onMainThread(QObject* context, Job&& job)
{
    QMetaObject::invokeMethod(context, std::forward<Job>(job), Qt::QueuedConnection);
}

}  // namespace tz
