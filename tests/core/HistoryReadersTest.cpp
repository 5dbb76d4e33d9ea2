#include "Eventually.h"

#include "core/HistoryReaders.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tz {
namespace {

// A search on the pool that reads until it is cancelled.
struct SearchProbe {
    std::atomic<bool> started{false};
    std::atomic<bool> stopped{false};

    std::function<int(const std::atomic<bool>&)> job()
    {
        return [this](const std::atomic<bool>& cancelled) {
            started = true;
            eventually([&] { return cancelled.load(); });
            stopped = true;
            return 0;
        };
    }
};

TEST(HistoryReadersTest, NewerSearchOrChangeCancelsTheSearchBefore)
{
    QObject receiver;
    HistoryReaders readers(&receiver);
    std::vector<int> delivered;
    const auto deliver = [&delivered](int result) { delivered.push_back(result); };
    SearchProbe first, second;
    readers.startSearch<int>(first.job(), deliver);
    ASSERT_TRUE(eventually([&] { return first.started.load(); }));

    readers.startSearch<int>(second.job(), deliver);
    EXPECT_TRUE(eventually([&] { return first.stopped.load(); }));
    ASSERT_TRUE(eventually([&] { return second.started.load(); }));

    // A change cancels the current search too, and returns once it no longer reads.
    readers.beforeChange();
    EXPECT_TRUE(second.stopped);
    // A search left alone delivers its result on the receiver's thread.
    std::atomic<bool> third{false};
    readers.startSearch<int>(
        [&third](const std::atomic<bool>&) {
            third = true;
            return 3;
        },
        deliver);
    ASSERT_TRUE(eventually([&] { return third.load(); }));
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, std::vector<int>{3}) << "cancelled searches deliver nothing";
    // The end of the history's owner cancels the search and waits until it no longer reads.
    SearchProbe fourth;
    auto ending = std::make_unique<HistoryReaders>(&receiver);
    ending->startSearch<int>(fourth.job(), deliver);
    ASSERT_TRUE(eventually([&] { return fourth.started.load(); }));
    ending.reset();
    EXPECT_TRUE(fourth.stopped);
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, std::vector<int>{3});
}

TEST(HistoryReadersTest, SearchCancelledBeforeItStartsNeverRuns)
{
    HistoryReaders readers;
    // Every pool thread busy, so the search waits in the pool's queue.
    std::atomic<bool> release{false};
    const int threads = QThreadPool::globalInstance()->maxThreadCount();
    std::atomic<int> busy{0};
    for (int i = 0; i < threads; ++i)
        QThreadPool::globalInstance()->start([&] {
            ++busy;
            eventually([&] { return release.load(); });
        });
    ASSERT_TRUE(eventually([&] { return busy.load() == threads; }));
    std::atomic<bool> ran{false};
    readers.startSearch<int>(
        [&](const std::atomic<bool>&) {
            ran = true;
            return 0;
        },
        [](int) {});
    readers.beforeChange();  // does not wait for a search that has not started
    release = true;
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_FALSE(ran);
}

TEST(HistoryReadersTest, SearchThatThrowsStillLeaves)
{
    // Searches run at once here, and what one throws is caught as no pool thread would.
    auto* readers = new HistoryReaders(nullptr, [](std::function<void()> job) {
        try {
            job();
        } catch (const std::runtime_error&) {
        }
    });
    readers->startSearch<int>([](const std::atomic<bool>&) -> int { throw std::runtime_error("search"); },
                              [](int) {});
    // Were it still counted as a reader, the change would wait for ever: then the
    // readers and the thread are left behind.
    auto changed = std::make_shared<std::promise<void>>();
    std::future<void> done = changed->get_future();
    std::thread([readers, changed] {
        readers->beforeChange();
        changed->set_value();
    }).detach();
    ASSERT_EQ(done.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "a change waits for a search gone";
    delete readers;
}

}  // namespace
}  // namespace tz
