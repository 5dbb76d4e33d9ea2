#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

struct xcb_connection_t;

namespace tz {

// Watches who owns the X11 CLIPBOARD selection, on a connection and a thread of
// its own: a busy GUI thread holds up no notice, and each copy is seen while its
// owner still serves it. Calls `changed` on the watching thread, in the server's
// order, each time the clipboard gets a new owner or loses it, except when
// `isOurs` says the new owner is one of our windows.
class X11ClipboardWatcher {
public:
    X11ClipboardWatcher(std::function<bool(uint32_t owner)> isOurs, std::function<void()> changed);
    // Stops the thread; a call to `changed` under way returns first.
    ~X11ClipboardWatcher();
    X11ClipboardWatcher(const X11ClipboardWatcher&) = delete;
    X11ClipboardWatcher& operator=(const X11ClipboardWatcher&) = delete;

    // False when there is no display or it cannot tell of owner changes (no XFixes).
    bool isWatching() const { return m_thread.joinable(); }

    // Returns true once `changed` has been called for every owner change the server
    // made before this call. A notice can still be on its way when a read of the
    // clipboard ends: this tells whether the read saw a later owner than the one
    // counted. False when the thread has stopped or did not get there within
    // `limit`. Any thread but the watching one.
    bool catchUp(std::chrono::milliseconds limit);

private:
    bool connect();
    void run();
    void handleNotices();
    void answerCatchUps();

    const std::function<bool(uint32_t)> m_isOurs;
    const std::function<void()> m_changed;
    xcb_connection_t* m_connection = nullptr;
    uint32_t m_clipboard = 0;
    uint8_t m_notifyEvent = 0;
    // Written once to wake and stop the thread.
    int m_stop = -1;
    // Written to ask the thread to catch up.
    int m_catchUpAsked = -1;
    std::mutex m_mutex;
    std::condition_variable m_caughtUp;
    uint64_t m_catchUpsAsked = 0;
    uint64_t m_catchUpsDone = 0;
    bool m_stopped = false;
    std::thread m_thread;
};

}  // namespace tz
