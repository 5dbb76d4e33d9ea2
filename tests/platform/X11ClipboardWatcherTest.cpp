#include "TestOwner.h"
#include "platform/X11ClipboardWatcher.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tz {
namespace {

using namespace std::chrono_literals;

// Holds the watching thread inside its handling of a notice, as a loaded machine can.
class Gate {
public:
    void close()
    {
        std::lock_guard lock(m_mutex);
        m_open = false;
    }
    void open()
    {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }
    void pass()
    {
        std::unique_lock lock(m_mutex);
        m_holding = !m_open;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
        m_holding = false;
    }
    bool waitUntilHolding()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 30s, [this] { return m_holding; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = true;
    bool m_holding = false;
};

bool waitUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 3000 && !done(); ++i)
        std::this_thread::sleep_for(10ms);
    return done();
}

TEST(X11ClipboardWatcherTest, CatchUpWaitsUntilEveryEarlierNoticeIsTold)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server";
    Gate gate;
    std::atomic<int> told = 0;
    X11ClipboardWatcher watcher([&](uint32_t) { gate.pass(); return false; }, [&] { ++told; });
    ASSERT_TRUE(watcher.isWatching());
    const TestOwner first({{"UTF8_STRING", "first"}}, TestOwner::Behaviour::Answer);
    ASSERT_TRUE(waitUntil([&] { return told == 1; }));
    EXPECT_TRUE(watcher.catchUp(30s)) << "with nothing left to tell";

    gate.close();
    const TestOwner second({{"UTF8_STRING", "second"}}, TestOwner::Behaviour::Answer);
    ASSERT_TRUE(gate.waitUntilHolding());
    // Whatever the machine's load, no catching up while a notice is held.
    EXPECT_FALSE(watcher.catchUp(200ms));
    EXPECT_EQ(told, 1);
    gate.open();
    EXPECT_TRUE(watcher.catchUp(30s));
    EXPECT_EQ(told, 2);
}

}  // namespace
}  // namespace tz
