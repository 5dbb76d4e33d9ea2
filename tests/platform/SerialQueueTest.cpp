/*
 * Checks SerialQueue's guarantees. Jobs run one at a time, in submission order, on a thread that
 * is not the caller's, and isCurrent is true only inside them. Both waitUntilIdle and destruction
 * wait for the running job and every queued one. Gate holds the worker on a first job so that the
 * later jobs are still queued when the wait begins.
 */
#include "platform/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace tz {
namespace {

// Blocks the queue's worker until released, so that later jobs are still queued.
struct Gate {
    std::promise<void> opened;
    // Shared so that the blocking job can hold its own copy of the future rather than a reference
    // into the Gate.
    std::shared_future<void> open = opened.get_future().share();

    void block(SerialQueue& queue)
    {
        queue.async([open = open] { open.wait(); });
    }
    // Opens the gate from another thread once the caller is likely to be waiting.
    std::thread openSoon()
    {
        // The thread captures this, so it must be joined before the Gate goes out of scope, as
        // each test does.
        return std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            opened.set_value();
        });
    }
};

TEST(SerialQueueTest, RunsJobsOneAtATimeInSubmissionOrderOffTheCaller)
{
    SerialQueue queue(QStringLiteral("tezmorin.test"));
    std::vector<int> order;
    std::atomic<int> running = 0;
    std::atomic<bool> overlapped = false;
    std::atomic<bool> onCaller = false;
    const auto caller = std::this_thread::get_id();
    for (int i = 0; i < 500; ++i)
        queue.async([&, i] {
            // order is a plain vector, so the unlocked push_back relies on jobs never overlapping,
            // which overlapped checks.
            overlapped = overlapped || ++running > 1;
            // Flags a job that runs on the caller's thread, or where isCurrent is false.
            onCaller = onCaller || std::this_thread::get_id() == caller || !queue.isCurrent();
            order.push_back(i);
            --running;
        });
    queue.waitUntilIdle();
    ASSERT_EQ(order.size(), 500u);
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(order[size_t(i)], i);
    EXPECT_FALSE(overlapped);
    EXPECT_FALSE(onCaller);
    EXPECT_FALSE(queue.isCurrent());
}

TEST(SerialQueueTest, WaitUntilIdleWaitsForTheRunningAndQueuedJobs)
{
    SerialQueue queue(QStringLiteral("tezmorin.test"));
    Gate gate;
    std::atomic<int> done = 0;
    gate.block(queue);
    for (int i = 0; i < 10; ++i)
        queue.async([&] { ++done; });
    std::thread opener = gate.openSoon();
    // Can only return after the gate opens and all ten queued jobs have run.
    queue.waitUntilIdle();
    EXPECT_EQ(done, 10);
    opener.join();
    queue.waitUntilIdle();  // idle already: returns at once
}

TEST(SerialQueueTest, DestructionRunsTheJobsStillQueued)
{
    auto queue = std::make_unique<SerialQueue>(QStringLiteral("tezmorin.test"));
    Gate gate;
    std::atomic<int> done = 0;
    gate.block(*queue);
    for (int i = 0; i < 10; ++i)
        queue->async([&] { ++done; });
    std::thread opener = gate.openSoon();
    // Destroying the queue blocks until the gate opens and the ten queued jobs finish.
    queue.reset();
    EXPECT_EQ(done, 10);
    opener.join();
}

}  // namespace
}  // namespace tz
