#include "Eventually.h"

#include "core/HistoryReaders.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <functional>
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
    // Searches run in turn: the cancelled ones' results would have come first.
    ASSERT_TRUE(eventually([&] {
        QCoreApplication::processEvents();
        return !delivered.empty();
    }));
    EXPECT_EQ(delivered, std::vector<int>{3}) << "cancelled searches deliver nothing";
    // The end of the history's owner cancels the search and waits until it no longer reads.
    SearchProbe fourth;
    auto ending = std::make_unique<HistoryReaders>(&receiver);
    ending->startSearch<int>(fourth.job(), deliver);
    ASSERT_TRUE(eventually([&] { return fourth.started.load(); }));
    ending.reset();
    EXPECT_TRUE(fourth.stopped);
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, std::vector<int>{3});
}

TEST(HistoryReadersTest, SearchCancelledBeforeItStartsNeverRuns)
{
    // The search waits to be run until the test runs it.
    std::vector<std::function<void()>> held;
    HistoryReaders readers(nullptr, [&held](std::function<void()> job) { held.push_back(std::move(job)); });
    std::atomic<bool> ran{false};
    readers.startSearch<int>(
        [&](const std::atomic<bool>&) {
            ran = true;
            return 0;
        },
        [](int) {});
    readers.beforeChange();  // does not wait for a search that has not started
    ASSERT_EQ(held.size(), 1u);
    held.front()();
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

// Searches run one after the other on one thread of the readers' own, whose heap
// keeps the memory of the lists a search made for the next one (on the shared
// pool's threads, each with a heap of its own, every thread would keep some): a
// newer search waits until the one before has returned, even one slow to see its
// cancellation.
TEST(HistoryReadersTest, SearchesRunInTurnOnOneThreadOfTheirOwn)
{
    QObject receiver;
    HistoryReaders readers(&receiver);
    std::atomic<QThread*> first{nullptr}, second{nullptr};
    std::atomic<bool> release{false}, firstReturned{false}, overlapped{false};
    readers.startSearch<int>(
        [&](const std::atomic<bool>&) {
            first = QThread::currentThread();
            eventually([&] { return release.load(); });  // deaf to its cancellation
            firstReturned = true;
            return 1;
        },
        [](int) {});
    ASSERT_TRUE(eventually([&] { return first.load() != nullptr; }));
    readers.startSearch<int>(
        [&](const std::atomic<bool>&) {
            overlapped = !firstReturned;
            second = QThread::currentThread();
            return 2;
        },
        [](int) {});
    release = true;
    ASSERT_TRUE(eventually([&] { return second.load() != nullptr; }));
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(second.load(), first.load());
    EXPECT_FALSE(QThreadPool::globalInstance()->contains(first.load()));
}

}  // namespace
}  // namespace tz
