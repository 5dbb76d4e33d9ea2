// The global shortcut: from the hot key's X event reaching the application to
// the main window being mapped. Needs an X display (run under xvfb-run with
// QT_QPA_PLATFORM=xcb); the key press is played by xdotool outside the timing.

#include "core/Store.h"
#include "platform/Defaults.h"
#include "platform/DisplayIdentity.h"
#include "platform/HotKeyXcb.h"
#include "platform/LoginItem.h"
#include "platform/Pasteboard.h"
#include "shell/AppDelegate.h"

#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QUuid>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>

namespace {

using namespace tz;

// Set by the callback that main passes to runBenchmarks; the login item's autostart folder goes
// under it.
QString scratchFolder;

// The system's hot keys, noting when a press arrives before passing it on.
class TimedHotKeys : public HotKeyService {
public:
    explicit TimedHotKeys(std::unique_ptr<HotKeyXcb> inner) : m_inner(std::move(inner))
    {
        // The time is taken inside the inner service's signal, before re-emitting it, so the
        // interval starts when the press reaches the application.
        connect(m_inner.get(), &HotKeyService::pressed, this, [this](HotKeyID id) {
            // Each round resets this to the default time point before the press, so an unchanged
            // value means no press arrived.
            arrived = std::chrono::steady_clock::now();
            emit pressed(id);
        });
    }
    // Registering and unregistering pass straight through; only the pressed signal is wrapped.
    std::optional<Registration> registerHotKey(uint32_t key, uint32_t modifiers, HotKeyID id) override
    {
        return m_inner->registerHotKey(key, modifiers, id);
    }
    void unregisterHotKey(Registration registration) override { m_inner->unregisterHotKey(registration); }

    std::chrono::steady_clock::time_point arrived;

private:
    std::unique_ptr<HotKeyXcb> m_inner;
};

// Waits (at most two seconds) for the window's MapNotify on a connection of its own.
bool waitForMap(xcb_connection_t* c, xcb_window_t window)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 2000) {
        QCoreApplication::processEvents();
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            // Masking with 0x7f clears the X sent-event bit, so a MapNotify sent by another client
            // also matches. Every polled event is freed, whichever window it names.
            const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY
                             && reinterpret_cast<xcb_map_notify_event_t*>(event)->window == window;
            std::free(event);
            if (mapped)
                return true;
        }
    }
    return false;
}

void BM_HotKeyToMainWindowMapped(benchmark::State& state)
{
    auto xcb = HotKeyXcb::open();
    // Both checks are needed because winId must be an X window id for the probe connection to
    // watch it.
    if (!xcb || QGuiApplication::platformName() != QLatin1String("xcb")) {
        state.SkipWithError("needs an X display and QT_QPA_PLATFORM=xcb");
        return;
    }
    auto hotKeys = std::make_shared<TimedHotKeys>(std::move(xcb));
    // A fresh UUID gives each run its own defaults suite and pasteboard name; the suite is removed
    // at the end.
    const QString name = QStringLiteral("bench.hotkey.") + QUuid::createUuid().toString(QUuid::Id128);
    auto defaults = Defaults::suite(name);
    AppDelegate delegate(AppDelegate::Services{
        std::make_unique<Store>(Store::Mode::Transient, Pasteboard::withName(name), defaults), defaults,
        std::make_shared<LoginItemAutostart>(scratchFolder + QStringLiteral("/autostart"),
                                             QStringLiteral("/usr/bin/tezmorin"), QStringList()),
        DisplayIdentity::system(), hotKeys});
    delegate.applicationDidFinishLaunching();
    QCoreApplication::processEvents();
    // This second X connection, apart from Qt's, selects StructureNotify on the main window so
    // that MapNotify reaches the benchmark directly.
    xcb_connection_t* probe = xcb_connect(nullptr, nullptr);
    const auto window = xcb_window_t(delegate.mainWindow()->winId());
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(probe, window, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(probe);
    for (auto _ : state) {
        // Hiding and processing events first means the next press must map the window again.
        delegate.hide();
        QCoreApplication::processEvents();
        hotKeys->arrived = {};
        // QProcess::execute blocks until xdotool exits, but the xdotool launch is not counted
        // because timing starts at arrival.
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+v")});
        // If either check fails, the round is not timed: arrived would still be the default time
        // point.
        if (!waitForMap(probe, window) || hotKeys->arrived == std::chrono::steady_clock::time_point{}) {
            state.SkipWithError("the hot key did not map the main window");
            break;
        }
        const auto mapped = std::chrono::steady_clock::now();
        // Manual time is in seconds, so an arrival followed by a map 4.2 ms later records 0.0042.
        state.SetIterationTime(std::chrono::duration<double>(mapped - hotKeys->arrived).count());
    }
    xcb_disconnect(probe);
    Defaults::removeSuite(name);
}
// UseManualTime reports only the arrival-to-map interval, not the whole loop with xdotool.
BENCHMARK(BM_HotKeyToMainWindowMapped)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return runBenchmarks<QApplication>(argc, argv, [](const QString& scratch) { scratchFolder = scratch; });
}
