#pragma once

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tz {

// One worker thread that runs jobs in the order they were submitted.
// Destroying the queue runs the jobs still queued, then joins the thread,
// so a save handed over just before exit still reaches the disk.
class SerialQueue {
public:
    explicit SerialQueue(QString label);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    QString label() const { return m_label; }
    void async(std::function<void()> job);
    // Blocks until every job submitted so far has run. Never on the GUI thread
    // in production; tests and benchmarks use it to wait for the worker.
    void waitUntilIdle();
    // True while called from a job of this queue.
    bool isCurrent() const;

private:
    void run();

    const QString m_label;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_jobs;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace tz
