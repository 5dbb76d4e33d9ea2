#pragma once

#include "platform/BackgroundWork.h"

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace tz {

class SerialQueue;

// How threads other than the GUI thread read the history, which lives on the GUI
// thread. Searches read it in place while it cannot change: every change of the
// history (each of History's) first calls beforeChange(), which cancels the search
// and waits until it no longer reads; a search looks at its flag every thousand
// clips or so, so the wait is short. Saves do not read it: HistoryPersistence
// keeps the file's records beside it, told of each change.
// Searches run one after the other on a thread of their own. A search of a large
// history makes lists of every clip, which the heap of the thread that made them
// keeps for the next search; spread over the pool's threads, each with a heap of
// its own, every capture at a million clips left another 23 MB behind.
// GUI thread, except what a search runs.
class HistoryReaders {
public:
    // Search results come back on `receiver`'s thread; none: they are dropped.
    // `executor` runs the searches; none: the readers' own thread.
    explicit HistoryReaders(QObject* receiver = nullptr, BackgroundWork::Executor executor = {});
    // Cancels the search and waits for it, as beforeChange() does.
    ~HistoryReaders();
    HistoryReaders(const HistoryReaders&) = delete;
    HistoryReaders& operator=(const HistoryReaders&) = delete;

    // Before any change of the history: the current search is cancelled, and the call
    // returns once no search reads.
    void beforeChange();

    // Runs `search` off the GUI thread as the one current search, cancelling the one
    // before it; `search` reads the history while it cannot change and stops early once
    // `cancelled` is set. `done` gets its result on the receiver's thread unless the
    // search was cancelled meanwhile (a newer search, a change, the end).
    template<typename Result>
    void startSearch(std::function<Result(const std::atomic<bool>& cancelled)> search,
                     std::function<void(Result)> done)
    {
        m_search.run<std::optional<Result>>(
            [state = m_state, search = std::move(search)](const Cancellation& cancellation) -> std::optional<Result> {
                const Reading reading(*state, cancellation);
                if (!reading.entered())
                    return std::nullopt;
                return search(*cancellation.flag());
            },
            [done = std::move(done)](std::optional<Result> result) {
                if (result)
                    done(std::move(*result));
            });
    }
    void cancelSearch() { m_search.cancel(); }
    // Blocks until every search handed to the readers' own thread so far has run
    // and posted its result. For tests and benchmarks only.
    void waitUntilIdle();

private:
    struct State;

    // A search counted as a reader, unless it was cancelled first, for as long as it
    // lives: a search that throws leaves too, and no change waits for it for ever.
    class Reading {
    public:
        Reading(State& state, const Cancellation& cancellation);
        ~Reading();
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;
        bool entered() const { return m_entered; }

    private:
        State& m_state;
        const bool m_entered;
    };

    const std::shared_ptr<State> m_state;
    // Before m_search, which hands it jobs: it ends after it.
    std::unique_ptr<SerialQueue> m_thread;
    BackgroundWork m_search;
};

}  // namespace tz
