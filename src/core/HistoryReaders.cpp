#include "HistoryReaders.h"

#include <QThreadPool>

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

struct HistoryReaders::Search {
    quint64 number = 0;
    std::atomic<bool> cancelled{false};  // set under State::mutex
};

HistoryReaders::HistoryReaders() : m_state(std::make_shared<State>()) {}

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

quint64 HistoryReaders::startSearch(std::function<void(quint64 search, const std::atomic<bool>& cancelled)> search)
{
    cancelSearch();
    auto current = std::make_shared<Search>();
    current->number = ++m_searches;
    m_search = current;
    QThreadPool::globalInstance()->start([state = m_state, current, search = std::move(search)] {
        if (!state->enter(&current->cancelled))
            return;
        // Whatever it posts back is posted while it still counts as a reader: once it
        // does not, the history's owner may be gone.
        search(current->number, current->cancelled);
        state->leave();
    });
    return current->number;
}

bool HistoryReaders::isCurrentSearch(quint64 search) const { return m_search && m_search->number == search; }

void HistoryReaders::cancelSearch()
{
    if (!m_search)
        return;
    {
        std::lock_guard lock(m_state->mutex);
        m_search->cancelled = true;
    }
    m_search.reset();  // a result already on its way is dropped too
}

}  // namespace tz
