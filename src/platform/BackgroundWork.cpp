/*
 * Keeps the executor shared by new BackgroundWork objects and the guard that posts a finished
 * job's result to the receiver's thread.
 */
#include "BackgroundWork.h"

#include <QThreadPool>

namespace tz {
namespace {

BackgroundWork::Executor& defaultExecutor()
{
    static BackgroundWork::Executor executor;
    return executor;
}

}  // namespace

void BackgroundWork::Guard::post(const Cancellation& job, std::function<void()> deliver)
{
    std::lock_guard lock(m_mutex);
    if (m_receiver && !job.isCancelled())
        QMetaObject::invokeMethod(m_receiver, std::move(deliver), Qt::QueuedConnection);
}

void BackgroundWork::Guard::forget()
{
    std::lock_guard lock(m_mutex);
    m_receiver = nullptr;
}

// An explicit executor wins, then a default set by a test, then the thread pool; the object keeps
// the one chosen here.
BackgroundWork::BackgroundWork(QObject* receiver, Executor executor)
    : m_guard(std::make_shared<Guard>(receiver))
    , m_executor(executor ? std::move(executor) : defaultExecutor() ? defaultExecutor() : pool())
{
    // The first run cancels this one, which never ran.
}

BackgroundWork::~BackgroundWork()
{
    // Cancelling drops results already queued; forgetting stops any later post.
    cancel();
    m_guard->forget();
}

BackgroundWork::Executor BackgroundWork::pool()
{
    return [](std::function<void()> job) { QThreadPool::globalInstance()->start(std::move(job), 1); };
}

void BackgroundWork::setDefaultExecutor(Executor executor) { defaultExecutor() = std::move(executor); }

void BackgroundWork::cancel()
{
    m_current.cancel();
    // A fresh flag, so the next run does not start out cancelled.
    m_current = Cancellation();
}

}  // namespace tz
