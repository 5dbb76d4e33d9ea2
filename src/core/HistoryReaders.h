#pragma once

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>

namespace tz {

// How threads other than the GUI thread read the history, which lives on the GUI
// thread. Searches (on the thread pool) and saves (on the persistence queue) read
// it in place, while it cannot change: every change of the history first calls
// beforeChange(), which stops the readers and waits for those still reading.
// Readers look at their stop flag every few thousand clips, so the wait is short.
// GUI thread, except read() and what a search runs.
class HistoryReaders {
public:
    // Asked by a reader now and then: true once it should stop.
    using Stopped = std::function<bool()>;

    HistoryReaders();
    // Stops every reader and waits for them, as stop() does.
    ~HistoryReaders();
    HistoryReaders(const HistoryReaders&) = delete;
    HistoryReaders& operator=(const HistoryReaders&) = delete;

    // Before any change of the history: the current search is cancelled, reads
    // asked for earlier will not start, and the call returns once no reader reads.
    void beforeChange();
    // The same without a change: the history's owner ends.
    void stop();

    // A read for later, on another thread: the number to give read().
    quint64 generation() const;
    // Any thread: runs `read` while the history cannot change, unless it changed since
    // `generation` (then false). `read`'s argument says a change is waiting for it.
    bool read(quint64 generation, const std::function<void(const Stopped& changing)>& read);

    // Runs `search` on the thread pool as the one current search, cancelling the one
    // before it; `search` reads the history while it cannot change and stops early once
    // `cancelled` is set. It returns the search's number.
    quint64 startSearch(std::function<void(quint64 search, const std::atomic<bool>& cancelled)> search);
    // GUI thread: true while `search` is the current search, so its result is wanted.
    bool isCurrentSearch(quint64 search) const;
    void cancelSearch();

private:
    struct State;
    struct Search;

    void wait(bool historyChanges);

    const std::shared_ptr<State> m_state;
    std::shared_ptr<Search> m_search;
    quint64 m_searches = 0;
};

}  // namespace tz
