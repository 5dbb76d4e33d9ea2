#pragma once

#include "platform/BackgroundWork.h"

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace tz {

// How threads other than the GUI thread read the history, which lives on the GUI
// thread. Searches (on the thread pool) read it in place while it cannot change:
// every change of the history first calls beforeChange(), which cancels the search
// and waits until it no longer reads; a search looks at its flag every thousand
// clips or so, so the wait is short. Saves do not read it: HistoryPersistence keeps
// the file's records beside it, told of each change.
// GUI thread, except what a search runs.
class HistoryReaders {
public:
    // Search results come back on `receiver`'s thread; none: they are dropped.
    explicit HistoryReaders(QObject* receiver = nullptr);
    // Cancels the search and waits for it, as beforeChange() does.
    ~HistoryReaders();
    HistoryReaders(const HistoryReaders&) = delete;
    HistoryReaders& operator=(const HistoryReaders&) = delete;

    // Before any change of the history: the current search is cancelled, and the call
    // returns once no search reads.
    void beforeChange();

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

    const std::shared_ptr<State> m_state;
    BackgroundWork m_search;
};

}  // namespace tz
