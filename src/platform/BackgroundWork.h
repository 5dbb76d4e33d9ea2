#pragma once

#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace tz {

// Whether the work it was handed to is still wanted. Any thread may ask.
class Cancellation {
public:
    bool isCancelled() const { return m_flag->load(std::memory_order_relaxed); }
    // For loops that take a flag to look at now and then.
    const std::atomic<bool>* flag() const { return m_flag.get(); }

private:
    friend class BackgroundWork;
    void cancel() const { m_flag->store(true, std::memory_order_relaxed); }

    std::shared_ptr<std::atomic<bool>> m_flag = std::make_shared<std::atomic<bool>>(false);
};

// Work handed off the GUI thread whose result comes back on the receiver's
// thread while the receiver lives. One job at a time is wanted: a new run
// cancels the one before, as do cancel() and the end of the BackgroundWork.
// A cancelled job that has not begun is skipped, a running one may ask its
// Cancellation and stop early, and its result is dropped, even when it was
// already on its way. The receiver keeps its BackgroundWork as a member; the
// destructor waits for no job.
class BackgroundWork {
public:
    // Runs a job somewhere off the GUI thread; tests run jobs when and in the order they choose.
    using Executor = std::function<void(std::function<void()>)>;

    // `executor` none: the default (the global thread pool unless a test set one).
    explicit BackgroundWork(QObject* receiver, Executor executor = {});
    ~BackgroundWork();
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // The global thread pool at a priority above the pool's default.
    static Executor pool();
    // Every BackgroundWork made from now on without an executor of its own uses
    // `executor`; none restores the pool.
    static void setDefaultExecutor(Executor executor);

    // `work` runs off the GUI thread; `done` runs on the receiver's thread with its
    // result, unless the job was cancelled meanwhile.
    template<typename Result>
    void run(std::function<Result(const Cancellation&)> work, std::function<void(Result)> done)
    {
        cancel();
        const Cancellation job = m_current;
        m_executor([guard = m_guard, job, work = std::move(work), done = std::move(done)]() mutable {
            if (job.isCancelled())
                return;
            auto result = std::make_shared<Result>(work(job));
            guard->post(job, [job, result, done = std::move(done)] {
                if (!job.isCancelled())
                    done(std::move(*result));
            });
        });
    }
    // The same for work that never looks at its cancellation.
    template<typename Result>
    void run(std::function<Result()> work, std::function<void(Result)> done)
    {
        run<Result>([work = std::move(work)](const Cancellation&) { return work(); }, std::move(done));
    }

    // Cancels the current job, if any.
    void cancel();

private:
    // Posting happens under the lock, and the end of the BackgroundWork takes it,
    // so a result is never posted to a receiver that is being destroyed.
    class Guard {
    public:
        explicit Guard(QObject* receiver) : m_receiver(receiver) {}
        void post(const Cancellation& job, std::function<void()> deliver);
        void forget();

    private:
        std::mutex m_mutex;
        QObject* m_receiver;
    };

    std::shared_ptr<Guard> m_guard;
    Executor m_executor;
    Cancellation m_current;
};

}  // namespace tz
