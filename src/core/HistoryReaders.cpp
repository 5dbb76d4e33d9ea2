#include "HistoryReaders.h"

#include "platform/SerialQueue.h"

#include <condition_variable>
#include <mutex>

namespace tz {

// Shared with the searches, which may outlive the history's owner's wait for them.
struct HistoryReaders::State {
    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;  // under `mutex`

    // Counts the caller as a reader unless it was cancelled first.
    bool enter(const std::atomic<bool>* cancelled)
    {
        std::lock_guard lock(mutex);
        if (cancelled->load())
            return false;
        ++running;
        return true;
    }
    void leave()
    {
        {
            std::lock_guard lock(mutex);
            --running;
        }
        idle.notify_all();
    }
};

// The search's cancellation is set before a change takes the mutex to wait, so a
// search either entered before (and is waited for) or sees it and stays out.
HistoryReaders::Reading::Reading(State& state, const Cancellation& cancellation)
    : m_state(state), m_entered(state.enter(cancellation.flag()))
{
}

HistoryReaders::Reading::~Reading()
{
    if (m_entered)
        m_state.leave();
}

HistoryReaders::HistoryReaders(QObject* receiver, BackgroundWork::Executor executor)
    : m_state(std::make_shared<State>()),
      m_search(receiver, executor ? std::move(executor) : [this](std::function<void()> job) {
          // Made at the first search: many stores never search off the GUI thread.
          if (!m_thread)
              m_thread = std::make_unique<SerialQueue>(QStringLiteral("tezmorin.search"));
          m_thread->async(std::move(job));
      })
{
}

HistoryReaders::~HistoryReaders() { beforeChange(); }

void HistoryReaders::waitUntilIdle()
{
    if (m_thread)
        m_thread->waitUntilIdle();
}

void HistoryReaders::beforeChange()
{
    cancelSearch();
    // A search that reads stops within a thousand clips or so; one still queued never starts.
    std::unique_lock lock(m_state->mutex);
    m_state->idle.wait(lock, [this] { return m_state->running == 0; });
}

}  // namespace tz
