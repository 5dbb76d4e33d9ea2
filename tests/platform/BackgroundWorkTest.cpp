/*
 * Tests BackgroundWork, which runs a job off the receiver's thread and posts its result back to
 * that receiver. Only the newest job of a receiver is delivered, and cancel or the loss of the
 * receiver drops results. HeldJobs replaces the executor so that a test decides when each queued
 * job runs, and on which thread. deliverPosted then processes the posted events, which is where a
 * result reaches its callback. Each test calls run first, then cancels, destroys or runs jobs, and
 * then delivers.
 */
#include "platform/BackgroundWork.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace tz {
namespace {

// Jobs run when the test says, in the order it says, on a thread of their own.
struct HeldJobs {
    // Every job handed to the executor, in submission order, indexed by runOffThread.
    std::vector<std::function<void()>> jobs;
    // The executor captures this, so a HeldJobs must outlive every BackgroundWork that uses it.
    BackgroundWork::Executor executor()
    {
        return [this](std::function<void()> job) { jobs.push_back(std::move(job)); };
    }
    // Copies the job into a new thread and waits for it, so the job has finished before the call
    // returns. at() throws on an index that was never queued.
    void runOffThread(std::size_t index) { std::thread(jobs.at(index)).join(); }
};

void deliverPosted() { QCoreApplication::processEvents(); }

// Both run calls queue before any job runs, so job a is already superseded when it starts. That is
// why only one work body runs in either order.
TEST(BackgroundWorkTest, OnlyTheLatestJobOfAReceiverIsDelivered)
{
    // Each case starts jobs a and b (b supersedes a), runs them in the given order
    // and says what reaches the receiver.
    const struct {
        const char* name;
        std::vector<std::size_t> order;
        bool cancelAfterward;
        std::vector<int> delivered;
        int worked;  // jobs whose work ran
    } cases[] = {
        {"the newer finishes last", {0, 1}, false, {2}, 1},
        {"the older finishes last", {1, 0}, false, {2}, 1},
        {"both cancelled before running", {0, 1}, true, {}, 0},
    };
    for (const auto& c : cases) {
        HeldJobs held;
        QObject receiver;
        std::vector<int> delivered;
        std::atomic<int> worked{0};
        BackgroundWork work(&receiver, held.executor());
        for (int value : {1, 2})
            work.run<int>(
                [&worked, value] {
                    ++worked;
                    return value;
                },
                [&delivered](int result) { delivered.push_back(result); });
        if (c.cancelAfterward)
            work.cancel();
        for (std::size_t index : c.order)
            held.runOffThread(index);
        // Delivery happens only here, after every job has run off the thread.
        deliverPosted();
        EXPECT_EQ(delivered, c.delivered) << c.name;
        EXPECT_EQ(worked, c.worked) << c.name << ": a superseded job that had not begun is skipped";
    }
}

TEST(BackgroundWorkTest, ResultsAlreadyOnTheirWayAreDroppedWhenCancelled)
{
    HeldJobs held;
    QObject receiver;
    int delivered = 0;
    BackgroundWork work(&receiver, held.executor());
    work.run<int>([] { return 1; }, [&delivered](int) { ++delivered; });
    // The job has finished and posted its result, but nothing has processed the event yet.
    held.runOffThread(0);  // posted, not yet delivered
    work.cancel();
    deliverPosted();
    EXPECT_EQ(delivered, 0);
}

TEST(BackgroundWorkTest, RunningWorkSeesItsCancellation)
{
    QObject receiver;
    std::atomic<bool> started{false};
    std::atomic<bool> stopped{false};
    bool delivered = false;
    {
        std::thread worker;
        // This executor starts a real thread at once, so the work body can be seen running while
        // cancel is called.
        BackgroundWork work(&receiver, [&worker](std::function<void()> job) { worker = std::thread(std::move(job)); });
        work.run<bool>(
            [&](const Cancellation& cancellation) {
                started = true;
                // Spins until cancel is visible through the Cancellation the job was given.
                while (!cancellation.isCancelled())
                    QThread::yieldCurrentThread();
                stopped = true;
                return true;
            },
            [&delivered](bool) { delivered = true; });
        while (!started)
            QThread::yieldCurrentThread();
        work.cancel();
        // The join must come before the block ends, since a joinable std::thread ends the program
        // when destroyed. Afterward, work is destroyed before worker.
        worker.join();
    }
    deliverPosted();
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(delivered);
}

// The preview shelf drops a picture's widget when the focus moves on: its decode,
// still queued behind others, must not run for nothing.
TEST(BackgroundWorkTest, AReceiverGoneFirstGetsNothingAndItsQueuedJobNeverRuns)
{
    HeldJobs held;
    bool delivered = false;
    std::atomic<bool> worked{false};
    {
        // Both are destroyed before the held job runs, the BackgroundWork first.
        auto receiver = std::make_unique<QObject>();
        auto work = std::make_unique<BackgroundWork>(receiver.get(), held.executor());
        work->run<int>(
            [&worked] {
                worked = true;
                return 1;
            },
            [&delivered](int) { delivered = true; });
        work.reset();
        receiver.reset();
    }
    // The held copy of the job still runs, but it must neither do its work nor deliver.
    held.runOffThread(0);
    deliverPosted();
    EXPECT_FALSE(delivered);
    EXPECT_FALSE(worked);
}

TEST(BackgroundWorkTest, ResultsArriveOnTheReceiversThread)
{
    QObject receiver;
    QThread* deliveredOn = nullptr;
    QThread* workedOn = nullptr;
    // The single-argument constructor uses the default executor, which must run the job on another
    // thread.
    BackgroundWork work(&receiver);
    bool done = false;
    work.run<int>(
        [&workedOn] {
            workedOn = QThread::currentThread();
            return 0;
        },
        [&](int) {
            deliveredOn = QThread::currentThread();
            done = true;
        });
    QElapsedTimer timer;
    timer.start();
    // Waits up to 30 seconds, blocking at most 10 ms per pass, so the posted result can arrive.
    while (!done && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    ASSERT_TRUE(done);
    EXPECT_EQ(deliveredOn, receiver.thread());
    EXPECT_NE(workedOn, receiver.thread());
}

}  // namespace
}  // namespace tz
