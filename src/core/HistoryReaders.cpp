#include "HistoryReaders.h"

#include <condition_variable>
#include <mutex>

namespace tz {

// Shared with the readers, which may outlive the reads they were asked for.
struct HistoryReaders::State {
    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;  // under `mutex`
    // Counts changes of the history; a read runs only if none came since it was asked for.
    std::atomic<quint64> changes{0};  // written under `mutex`

    // Counts the caller as a reader unless `cancelled` says otherwise.
    bool enter(const std::atomic<bool>* cancelled = nullptr, quint64 generation = 0)
    {
        std::lock_guard lock(mutex);
        if (cancelled ? cancelled->load() : changes.load() != generation)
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
bool HistoryReaders::enter(State& state, const Cancellation& cancellation) { return state.enter(cancellation.flag()); }

void HistoryReaders::leave(State& state) { state.leave(); }

HistoryReaders::HistoryReaders(QObject* receiver)
    : m_state(std::make_shared<State>()), m_search(receiver, BackgroundWork::pool())
{
}

HistoryReaders::~HistoryReaders() { stop(); }

void HistoryReaders::beforeChange() { wait(true); }

void HistoryReaders::stop() { wait(false); }

void HistoryReaders::wait(bool historyChanges)
{
    cancelSearch();
    // Searches and saves that read stop within a few thousand clips; those still
    // queued never start.
    std::unique_lock lock(m_state->mutex);
    if (historyChanges)
        ++m_state->changes;
    m_state->idle.wait(lock, [this] { return m_state->running == 0; });
}

quint64 HistoryReaders::generation() const { return m_state->changes.load(); }

bool HistoryReaders::read(quint64 generation, const std::function<void(const Stopped& changing)>& read)
{
    const std::shared_ptr<State> state = m_state;
    if (!state->enter(nullptr, generation))
        return false;
    read([&] { return state->changes.load() != generation; });
    state->leave();
    return true;
}

}  // namespace tz
