/*
 * Runs jobs on behalf of an owner through an executor: the one set with setDefaultExecutor, or
 * else the global thread pool. A shared guard holds the owner, and the destructor clears it under
 * the guard's mutex.
 */
#include "ViewWork.h"

#include <QRunnable>

namespace tz {
namespace {

ViewWork::Executor& defaultExecutor()
{
    static ViewWork::Executor executor;
    return executor;
}

}  // namespace

ViewWork::ViewWork(QObject* owner)
    : m_guard(std::make_shared<Guard>())
    , m_executor(defaultExecutor() ? defaultExecutor() : pool())
{
    m_guard->owner = owner;
}

ViewWork::~ViewWork()
{
    std::lock_guard lock(m_guard->mutex);
    m_guard->owner = nullptr;
}

ViewWork::Executor ViewWork::pool()
{
    return [](std::function<void()> job) { QThreadPool::globalInstance()->start(std::move(job), 1); };
}

void ViewWork::setDefaultExecutor(Executor executor) { defaultExecutor() = std::move(executor); }

}  // namespace tz
