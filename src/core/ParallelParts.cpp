#include "ParallelParts.h"

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace tz {
namespace {

// The parts of one run, shared with the helpers: one that starts after the caller
// returned finds no part left and never touches the work.
struct Run {
    explicit Run(size_t partCount, const std::function<void(size_t)>& partWork) : parts(partCount), work(partWork) {}

    void takeParts()
    {
        for (size_t part = next++; part < parts; part = next++) {
            std::exception_ptr thrown;
            if (!stopped)
                try {
                    work(part);
                } catch (...) {
                    // An exception must not leave a pool thread; the caller gets it.
                    thrown = std::current_exception();
                    stopped = true;
                }
            std::lock_guard lock(mutex);
            if (thrown && !failure)
                failure = thrown;
            if (++done == parts)
                finished.notify_all();
        }
    }

    const size_t parts;
    const std::function<void(size_t)>& work;
    std::atomic<size_t> next{0};
    // Set once a part threw: the parts not yet begun are passed over.
    std::atomic<bool> stopped{false};
    std::mutex mutex;
    std::condition_variable finished;
    size_t done = 0;
    std::exception_ptr failure;
};

// The caller and all but two of the pool's threads.
size_t partHands() { return size_t(std::max(1, QThreadPool::globalInstance()->maxThreadCount() - 1)); }

}  // namespace

size_t partsFor(size_t amount, size_t smallestPart)
{
    return std::clamp<size_t>(amount / std::max<size_t>(smallestPart, 1), 1, 2 * partHands());
}

void runParts(size_t parts, const std::function<void(size_t part)>& work)
{
    if (parts == 0)
        return;
    QThreadPool* pool = QThreadPool::globalInstance();
    const auto run = std::make_shared<Run>(parts, work);
    // The caller is one of the hands.
    const size_t helpers = std::min(parts, partHands()) - 1;
    for (size_t helper = 0; helper < helpers; ++helper)
        pool->start([run] { run->takeParts(); });
    run->takeParts();
    std::unique_lock lock(run->mutex);
    run->finished.wait(lock, [&] { return run->done == parts; });
    if (run->failure)
        std::rethrow_exception(run->failure);
}

}  // namespace tz
