#include "core/HistoryReaders.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace tz {
namespace {

// Spins until `done`, for at most a generous bound on a loaded machine.
template<typename Done>
bool eventually(Done&& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// A reader on another thread that reads until it is told a change waits, or released.
struct BlockingReader {
    std::atomic<bool> reading{false};
    std::atomic<bool> release{false};
    std::atomic<bool> sawChange{false};
    std::atomic<bool> finished{false};
    std::thread thread;

    BlockingReader(HistoryReaders& readers, quint64 generation)
        : thread([this, &readers, generation] {
              readers.read(generation, [this](const HistoryReaders::Stopped& changing) {
                  reading = true;
                  eventually([&] { return changing() || release.load(); });
                  sawChange = changing();
                  finished = true;
              });
          })
    {
    }
    ~BlockingReader() { thread.join(); }
};

// What the history's owner does to its readers, and whether a read asked for before
// it runs afterwards: a change invalidates it, the owner's end does not (its last
// save still reads the history).
TEST(HistoryReadersTest, ChangeWaitsForTheReaderAndStopsReadsAskedBefore)
{
    struct Case {
        const char* name;
        bool change;
    };
    for (const Case& c : {Case{"change", true}, Case{"end", false}}) {
        SCOPED_TRACE(c.name);
        HistoryReaders readers;
        const quint64 before = readers.generation();
        auto reader = std::make_unique<BlockingReader>(readers, before);
        ASSERT_TRUE(eventually([&] { return reader->reading.load(); }));
        if (c.change) {
            readers.beforeChange();
            // It returned only once the reader had been told and had stopped.
            EXPECT_TRUE(reader->finished);
            EXPECT_TRUE(reader->sawChange);
        } else {
            // No change: the reader is never told to stop, and the end waits for it.
            std::atomic<bool> ending{false};
            bool finishedAtEnd = false;
            std::thread end([&] {
                ending = true;
                readers.stop();
                finishedAtEnd = reader->finished;
            });
            ASSERT_TRUE(eventually([&] { return ending.load(); }));
            reader->release = true;
            end.join();
            EXPECT_TRUE(finishedAtEnd);
            EXPECT_FALSE(reader->sawChange);
        }
        reader.reset();
        bool readLater = false;
        EXPECT_EQ(readers.read(before, [&](const HistoryReaders::Stopped&) { readLater = true; }), !c.change);
        EXPECT_EQ(readLater, !c.change);
        bool readNow = false;
        EXPECT_TRUE(readers.read(readers.generation(), [&](const HistoryReaders::Stopped& changing) {
            readNow = !changing();
        }));
        EXPECT_TRUE(readNow);
    }
}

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

}  // namespace
}  // namespace tz
