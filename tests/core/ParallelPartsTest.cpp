#include "core/ParallelParts.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tz {
namespace {

using namespace std::chrono_literals;

// A state the threads of a test wait for, with a deadline that a loaded machine keeps.
class Latch {
public:
    void open()
    {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_opened.notify_all();
    }
    bool wait()
    {
        std::unique_lock lock(m_mutex);
        return m_opened.wait_for(lock, 30s, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
};

// Eight pool threads whatever the machine, so that parts meet helpers even on two cores.
class ParallelPartsTest : public testing::Test {
protected:
    ParallelPartsTest() { QThreadPool::globalInstance()->setMaxThreadCount(8); }
    ~ParallelPartsTest() override
    {
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
    }

    // Takes every pool thread until the returned latch opens.
    std::unique_ptr<Latch> occupyThePool()
    {
        auto release = std::make_unique<Latch>();
        auto started = std::make_shared<std::atomic<int>>(0);
        QThreadPool* pool = QThreadPool::globalInstance();
        for (int i = 0; i < pool->maxThreadCount(); ++i)
            pool->start([gate = release.get(), started] {
                ++*started;
                gate->wait();
            });
        for (int i = 0; i < 3000 && *started < pool->maxThreadCount(); ++i)
            std::this_thread::sleep_for(10ms);
        EXPECT_EQ(*started, pool->maxThreadCount()) << "the pool is taken";
        return release;
    }

private:
    const int m_threads = QThreadPool::globalInstance()->maxThreadCount();
};

TEST_F(ParallelPartsTest, EveryPartRunsOnceAndEachWritesItsOwnSlotOfTheResult)
{
    // A search's way: part k covers the k-th slice of the items, and the slices
    // joined in part order are the items in order.
    const size_t items = 5000;
    for (const size_t parts : {size_t(0), size_t(1), size_t(2), size_t(7), size_t(1000)}) {
        std::vector<std::atomic<int>> runs(parts);
        std::vector<std::vector<size_t>> slices(parts);
        runParts(parts, [&](size_t part) {
            ++runs[part];
            for (size_t i = items * part / parts; i < items * (part + 1) / parts; ++i)
                slices[part].push_back(i);
        });
        for (size_t part = 0; part < parts; ++part)
            EXPECT_EQ(runs[part], 1) << parts << " parts: part " << part;
        std::vector<size_t> joined;
        for (const std::vector<size_t>& slice : slices)
            joined.insert(joined.end(), slice.begin(), slice.end());
        std::vector<size_t> expected(parts == 0 ? 0 : items);
        std::iota(expected.begin(), expected.end(), size_t(0));
        EXPECT_EQ(joined, expected) << parts << " parts";
    }
}

TEST_F(ParallelPartsTest, ReturnsOnlyOnceEveryPartHasEnded)
{
    // Every part but the first waits until the first has seen the others begin:
    // parts run at once, and the call waits for the slowest.
    const size_t parts = 6;
    std::atomic<size_t> begun = 0;
    std::atomic<size_t> ended = 0;
    Latch allBegun;
    runParts(parts, [&](size_t) {
        if (++begun == parts)
            allBegun.open();
        EXPECT_TRUE(allBegun.wait()) << "the parts run on several threads";
        std::this_thread::yield();
        ++ended;
    });
    EXPECT_EQ(ended, parts);
}

TEST_F(ParallelPartsTest, ABusyPoolLeavesEveryPartToTheCaller)
{
    const std::unique_ptr<Latch> release = occupyThePool();
    const std::thread::id caller = std::this_thread::get_id();
    auto calls = std::make_shared<std::atomic<int>>(0);
    std::atomic<int> elsewhere = 0;
    runParts(100, [&, calls](size_t) {
        ++*calls;
        elsewhere += std::this_thread::get_id() != caller;
    });
    EXPECT_EQ(*calls, 100);
    EXPECT_EQ(elsewhere, 0);
    // The helpers it asked for start now and find nothing left to run.
    release->open();
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(*calls, 100);
}

TEST_F(ParallelPartsTest, APartThatThrowsStopsThePartsNotBegunAndTheCallerGetsTheException)
{
    // With the pool taken, the caller runs the parts one after another.
    const std::unique_ptr<Latch> release = occupyThePool();
    std::vector<int> runs(100);
    EXPECT_THROW(runParts(runs.size(),
                          [&](size_t part) {
                              ++runs[part];
                              if (part == 3)
                                  throw std::runtime_error("part 3");
                          }),
                 std::runtime_error);
    release->open();
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(std::accumulate(runs.begin(), runs.end(), 0), 4) << "parts 0 to 3, and no helper ran one later";
}

TEST_F(ParallelPartsTest, AnExceptionOnAnyThreadReachesTheCallerOnceThePartsUnderWayHaveEnded)
{
    // The parts use the caller's frame: none may still run when the call is left.
    for (const bool callerThrows : {true, false}) {
        const std::thread::id caller = std::this_thread::get_id();
        Latch helperBegun;
        Latch thrown;
        std::atomic<int> running = 0;
        int runningWhenCaught = -1;
        try {
            runParts(50, [&](size_t) {
                ++running;
                const bool onCaller = std::this_thread::get_id() == caller;
                if (onCaller == callerThrows) {
                    if (callerThrows) {
                        EXPECT_TRUE(helperBegun.wait()) << "a helper took a part";
                    }
                    --running;
                    thrown.open();
                    throw std::runtime_error(onCaller ? "on the caller" : "on a helper");
                }
                helperBegun.open();
                EXPECT_TRUE(thrown.wait());
                // Still running a little after the other part threw.
                std::this_thread::sleep_for(5ms);
                --running;
            });
            ADD_FAILURE() << "no exception reached the caller";
        } catch (const std::runtime_error& error) {
            runningWhenCaught = running;
            EXPECT_STREQ(error.what(), callerThrows ? "on the caller" : "on a helper");
        }
        EXPECT_EQ(runningWhenCaught, 0) << (callerThrows ? "the caller threw" : "a helper threw");
    }
}

}  // namespace
}  // namespace tz
