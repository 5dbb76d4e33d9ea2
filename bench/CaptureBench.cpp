// Capture on a real X server: another client takes the CLIPBOARD and serves a
// text; a real store (general pasteboard, saving to a scratch history) records it.
// Reports copy-to-stored latency (from the owner change to the clip's append on
// the GUI thread) over 50 copies, and the clips kept out of bursts of 40 copies
// at 10 a second and 100 at 40 a second. Needs a display:
//   xvfb-run -a tz_capture_bench

#include "core/Store.h"
#include "platform/Defaults.h"
#include "platform/Pasteboard.h"
#include "platform/PlatformX11.h"

#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tz;
using Clock = std::chrono::steady_clock;

QString scratchFolder;

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

// Another program on the display: a connection of its own that takes the
// CLIPBOARD and serves TARGETS and UTF8_STRING from a thread of its own.
class ClipboardOwner {
public:
    ClipboardOwner()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            qFatal("no X display");
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        m_clipboard = internAtom(m_connection, "CLIPBOARD");
        m_targets = internAtom(m_connection, "TARGETS");
        m_utf8 = internAtom(m_connection, "UTF8_STRING");
        xcb_flush(m_connection);
        m_thread = std::thread([this] { serve(); });
    }

    ~ClipboardOwner()
    {
        m_stopping = true;
        xcb_set_selection_owner(m_connection, XCB_NONE, m_clipboard, XCB_CURRENT_TIME);
        xcb_destroy_window(m_connection, m_window);  // wakes the serving thread
        xcb_flush(m_connection);
        m_thread.join();
        xcb_disconnect(m_connection);
    }

    // Takes the CLIPBOARD with `text`; returns when the server has made us the owner.
    void copy(const std::string& text)
    {
        {
            std::lock_guard lock(m_mutex);
            m_text = text;
        }
        xcb_set_selection_owner(m_connection, m_window, m_clipboard, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
    }

private:
    void serve()
    {
        while (xcb_generic_event_t* event = xcb_wait_for_event(m_connection)) {
            if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST)
                answer(*reinterpret_cast<xcb_selection_request_event_t*>(event));
            free(event);
            if (m_stopping)
                break;
        }
    }

    void answer(const xcb_selection_request_event_t& request)
    {
        xcb_atom_t property = request.property ? request.property : request.target;
        if (request.target == m_targets) {
            const xcb_atom_t list[] = {m_targets, m_utf8};
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32, 2, list);
        } else if (request.target == m_utf8) {
            std::lock_guard lock(m_mutex);
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, property, m_utf8, 8,
                                uint32_t(m_text.size()), m_text.data());
        } else {
            property = XCB_NONE;
        }
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = property;
        xcb_send_event(m_connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
        xcb_flush(m_connection);
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = 0;
    xcb_atom_t m_clipboard = 0, m_targets = 0, m_utf8 = 0;
    std::mutex m_mutex;
    std::string m_text;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

std::unique_ptr<Store> startStore(const QString& name)
{
    const QString folder = scratchFolder + QLatin1Char('/') + name;
    auto defaults = std::make_shared<Defaults>(folder + QStringLiteral("/Tezmorin.conf"));
    defaults->setInteger(QStringLiteral("historyLimit"), 1000);
    auto store = std::make_unique<Store>(Store::Mode::Persistent, Pasteboard::general(), defaults, folder + QStringLiteral("/history.json"));
    store->start();
    return store;
}

// Spins the GUI thread until `done` or `ms` have passed.
template<typename Done>
bool spinUntil(Done done, qint64 ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

void copyToStored(benchmark::State& state)
{
    ClipboardOwner owner;
    std::unique_ptr<Store> store = startStore(QStringLiteral("latency"));
    std::vector<double> latencies;
    int round = 0;
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i) {
            const size_t before = store->clips().size();
            const Clock::time_point start = Clock::now();
            owner.copy("latency copy " + std::to_string(round) + "/" + std::to_string(i));
            if (!spinUntil([&] { return store->clips().size() > before; }, 2000)) {
                state.SkipWithError("a copy was not stored within 2 s");
                return;
            }
            latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            spinUntil([] { return false; }, 20);  // let the save go by before the next copy
        }
        ++round;
    }
    state.counters["median_ms"] = percentile(latencies, 0.5);
    state.counters["p95_ms"] = percentile(latencies, 0.95);
    state.counters["max_ms"] = percentile(latencies, 1.0);
}

void burst(benchmark::State& state)
{
    const int copies = int(state.range(0));
    const int perSecond = int(state.range(1));
    ClipboardOwner owner;
    int kept = 0;
    int round = 0;
    for (auto _ : state) {
        std::unique_ptr<Store> store = startStore(QStringLiteral("burst-%1-%2").arg(perSecond).arg(round));
        const std::string prefix = "burst " + std::to_string(round++) + " copy ";
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < copies; ++i) {
            const Clock::time_point due = start + i * std::chrono::microseconds(1000000 / perSecond);
            spinUntil([&] { return Clock::now() >= due; }, 10000);
            owner.copy(prefix + std::to_string(i));
        }
        spinUntil([] { return false; }, 1000);  // stragglers
        std::set<QString> texts;
        for (const Clip& clip : store->clips())
            if (clip.searchableText().startsWith(QString::fromStdString(prefix)))
                texts.insert(clip.searchableText());
        kept = int(texts.size());
        store->waitForBackgroundWork();
    }
    state.counters["kept"] = kept;
    state.counters["copies"] = copies;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    return runBenchmarks<QGuiApplication>(argc, argv, [](const QString& scratch) {
        scratchFolder = scratch;
        PlatformX11::installWhenOnX11();
        benchmark::RegisterBenchmark("CopyToStored/50", copyToStored)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
        benchmark::RegisterBenchmark("Burst", burst)
            ->Args({40, 10})
            ->Args({100, 40})
            ->ArgNames({"copies", "per_s"})
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    });
}
