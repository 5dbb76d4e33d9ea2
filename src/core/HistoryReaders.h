#pragma once

#include "platform/BackgroundWork.h"

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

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

    // Search results come back on `receiver`'s thread; none: they are dropped.
    explicit HistoryReaders(QObject* receiver = nullptr);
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
    // `cancelled` is set. `done` gets its result on the receiver's thread unless the
    // search was cancelled meanwhile (a newer search, a change, the end).
    template<typename Result>
    void startSearch(std::function<Result(const std::atomic<bool>& cancelled)> search,
                     std::function<void(Result)> done)
    {
        m_search.run<std::optional<Result>>(
            [state = m_state, search = std::move(search)](const Cancellation& cancellation) -> std::optional<Result> {
                if (!enter(*state, cancellation))
                    return std::nullopt;
                std::optional<Result> result = search(*cancellation.flag());
                leave(*state);
                return result;
            },
            [done = std::move(done)](std::optional<Result> result) {
                if (result)
                    done(std::move(*result));
            });
    }
    void cancelSearch() { m_search.cancel(); }

private:
    struct State;

    // Counts a search as a reader unless it was cancelled first.
    static bool enter(State& state, const Cancellation& cancellation);
    static void leave(State& state);
    void wait(bool historyChanges);

    const std::shared_ptr<State> m_state;
    BackgroundWork m_search;
};

}  // namespace tz
