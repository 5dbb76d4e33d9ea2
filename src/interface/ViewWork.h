#pragma once

#include <QObject>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <mutex>

namespace tz {

// Work a view hands off the GUI thread, whose result comes back to the view on
// the GUI thread, or is dropped when the view is gone by then. The owner keeps
// one ViewWork as a member; its destructor waits for no job.
class ViewWork {
public:
    // Runs a job somewhere off the GUI thread; tests run jobs when and in the order they choose.
    using Executor = std::function<void(std::function<void()>)>;

    explicit ViewWork(QObject* owner);
    ~ViewWork();
    ViewWork(const ViewWork&) = delete;
    ViewWork& operator=(const ViewWork&) = delete;

    // The global thread pool at a priority above the pool's default.
    static Executor pool();
    // Every ViewWork made from now on uses `executor`; none restores the pool.
    static void setDefaultExecutor(Executor executor);

    // `work` runs off the GUI thread; `done` runs on the owner's thread with its result.
    template<typename Result>
    void run(std::function<Result()> work, std::function<void(Result)> done)
    {
        auto guard = m_guard;
        m_executor([guard, work = std::move(work), done = std::move(done)]() mutable {
            auto result = std::make_shared<Result>(work());
            std::lock_guard lock(guard->mutex);
            if (guard->owner)
                QMetaObject::invokeMethod(
                    guard->owner, [done = std::move(done), result] { done(std::move(*result)); }, Qt::QueuedConnection);
        });
    }

private:
    // Posting happens under the lock, and the owner's destructor takes it, so a
    // result is never posted to a view that is being destroyed.
    struct Guard {
        std::mutex mutex;
        QObject* owner = nullptr;
    };
    std::shared_ptr<Guard> m_guard;
    Executor m_executor;
};

}  // namespace tz
