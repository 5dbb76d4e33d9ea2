#include "TestOwner.h"
#include "platform/X11ClipboardReader.h"
#include "platform/X11ClipboardWatcher.h"
#include "platform/Xcb.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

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

// What a watcher was told, in order: the owner of each notice it asked about,
// and of each change it passed on.
class Told {
public:
    bool isOurs(uint32_t owner, Xcb::ClientIds ours)
    {
        std::lock_guard lock(m_mutex);
        m_asked.push_back(owner);
        return ours.contains(owner);
    }
    void changed()
    {
        {
            std::lock_guard lock(m_mutex);
            m_changes.push_back(m_asked.empty() ? 0 : m_asked.back());
        }
        m_moved.notify_all();
    }
    // The changes once there are `count`, or what there was after a generous deadline.
    std::vector<uint32_t> changes(size_t count)
    {
        std::unique_lock lock(m_mutex);
        m_moved.wait_for(lock, 30s, [&] { return m_changes.size() >= count; });
        return m_changes;
    }
    std::vector<uint32_t> asked()
    {
        std::lock_guard lock(m_mutex);
        return m_asked;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_moved;
    std::vector<uint32_t> m_asked;
    std::vector<uint32_t> m_changes;
};

// Asks the server who owns CLIPBOARD, on a connection of its own.
class OwnerProbe {
public:
    OwnerProbe() : m_connection(xcb_connect(nullptr, nullptr)), m_clipboard(Xcb::atom(m_connection, "CLIPBOARD")) {}
    ~OwnerProbe() { xcb_disconnect(m_connection); }
    OwnerProbe(const OwnerProbe&) = delete;
    OwnerProbe& operator=(const OwnerProbe&) = delete;

    xcb_atom_t clipboard() const { return m_clipboard; }
    // The window that owns CLIPBOARD now; none when nobody does.
    uint32_t owner() const
    {
        const Xcb::Reply<xcb_get_selection_owner_reply_t> reply(
            xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, m_clipboard), nullptr));
        return reply ? reply->owner : uint32_t(XCB_WINDOW_NONE);
    }

private:
    xcb_connection_t* const m_connection;
    const xcb_atom_t m_clipboard;
};

TEST(X11ClipboardWatcherTest, OwnerChangesAreToldInTheServersOrderButNotOurOwn)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server";
    // "Our" windows are those of a connection of the test's own, as the program's
    // are those of Qt's connection.
    const Xcb::OwnConnection ours = Xcb::connectWithWindow(0);
    ASSERT_NE(ours.window, xcb_window_t(XCB_WINDOW_NONE));
    Told told;
    const X11ClipboardWatcher watcher([&, ids = Xcb::clientIds(ours.connection)](uint32_t o) { return told.isOurs(o, ids); },
                                      [&] { told.changed(); });
    ASSERT_TRUE(watcher.isWatching());
    const OwnerProbe probe;

    const TestOwner first({{"UTF8_STRING", "first"}}, TestOwner::Behaviour::Answer);
    const uint32_t firstWindow = probe.owner();
    xcb_set_selection_owner(ours.connection, ours.window, probe.clipboard(), XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(ours.connection, xcb_get_input_focus(ours.connection), nullptr));
    ASSERT_EQ(probe.owner(), ours.window);
    uint32_t secondWindow = 0;
    {
        const TestOwner second({{"UTF8_STRING", "second"}}, TestOwner::Behaviour::Answer);
        secondWindow = probe.owner();
    }
    // The second owner went away with its connection: nobody owns the clipboard.
    EXPECT_EQ(told.changes(3), (std::vector<uint32_t>{firstWindow, secondWindow, XCB_WINDOW_NONE}));
    EXPECT_EQ(told.asked(), (std::vector<uint32_t>{firstWindow, ours.window, secondWindow, XCB_WINDOW_NONE}));
    xcb_disconnect(ours.connection);
}

TEST(X11ClipboardWatcherTest, EveryChangeOfABurstIsToldAndTheSettledContentIsRead)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server";
    Told told;
    const X11ClipboardWatcher watcher([&](uint32_t o) { return told.isOurs(o, {}); }, [&] { told.changed(); });
    ASSERT_TRUE(watcher.isWatching());
    // Windows of one program take the clipboard in turn in one go: their notices
    // reach the watcher together. Then another program takes it and keeps it.
    constexpr size_t windows = 40;
    const OwnerProbe probe;
    xcb_connection_t* const burst = xcb_connect(nullptr, nullptr);
    for (size_t i = 0; i < windows; ++i)
        xcb_set_selection_owner(burst, SelectionRequests::window(burst), probe.clipboard(), XCB_CURRENT_TIME);
    // The round trip has the server make every change before the next program's.
    std::free(xcb_get_input_focus_reply(burst, xcb_get_input_focus(burst), nullptr));
    const TestOwner settled({{"UTF8_STRING", "settled"}}, TestOwner::Behaviour::Answer);
    const std::vector<uint32_t> changes = told.changes(windows + 1);
    ASSERT_EQ(changes.size(), windows + 1);
    EXPECT_EQ(changes.back(), probe.owner());

    // Told of the last change, a read gets what the clipboard settled on.
    X11ClipboardReader reader(30s);
    const std::optional<QStringList> targets = reader.targets();
    ASSERT_TRUE(targets);
    EXPECT_TRUE(targets->contains(QStringLiteral("UTF8_STRING")));
    EXPECT_EQ(reader.data(QStringLiteral("UTF8_STRING")), QByteArray("settled"));
    EXPECT_FALSE(reader.hasFailed());
    EXPECT_FALSE(reader.hasOwnerChanged());
    xcb_disconnect(burst);
}

TEST(X11ClipboardWatcherTest, StoppingWaitsForTheChangeBeingTold)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server";
    std::promise<void> inside;
    std::promise<void> leave;
    std::shared_future<void> left = leave.get_future().share();
    auto watcher = std::make_unique<X11ClipboardWatcher>([](uint32_t) { return false; }, [&] {
        inside.set_value();
        left.wait();
    });
    ASSERT_TRUE(watcher->isWatching());
    const TestOwner owner({{"UTF8_STRING", "held"}}, TestOwner::Behaviour::Answer);
    ASSERT_EQ(inside.get_future().wait_for(30s), std::future_status::ready);
    auto stopped = std::async(std::launch::async, [&] { watcher.reset(); });
    // However loaded the machine, the watcher is not gone while its call runs.
    EXPECT_EQ(stopped.wait_for(200ms), std::future_status::timeout);
    leave.set_value();
    EXPECT_EQ(stopped.wait_for(30s), std::future_status::ready);
}

TEST(X11ClipboardWatcherTest, WithoutADisplayItWatchesNothing)
{
    const QByteArray display = qgetenv("DISPLAY");
    qputenv("DISPLAY", "");
    const X11ClipboardWatcher watcher([](uint32_t) { return false; }, [] { ADD_FAILURE() << "told of a change"; });
    qputenv("DISPLAY", display);
    EXPECT_FALSE(watcher.isWatching());
}

}  // namespace
}  // namespace tz
