// Capture on a real X server: another client takes the CLIPBOARD and serves a
// text; a real store (general pasteboard, saving to a scratch history) records it.
// Reports copy-to-stored latency (from the owner change to the clip's append on
// the GUI thread) over 50 copies, and the clips kept out of bursts of 40 copies
// at 10 a second and 100 at 40 a second.
// Large clips (a 10 MB text, a 20 MB PNG): from the owner's offer until the history
// file on disk holds the clip, with when the bytes were asked for, all taken, and
// the clip appended; and the floor under that path, each stage alone: the bytes
// read over X, the clip's record encoded, and one atomic save of the file.
// Needs a display:
//   xvfb-run -a tz_capture_bench

#include "core/ClipCoding.h"
#include "core/HistoryFile.h"
#include "core/Store.h"
#include "platform/Defaults.h"
#include "platform/Pasteboard.h"
#include "platform/PlatformX11.h"
#include "platform/X11ClipboardReader.h"

#include "BenchMain.h"
#include "SelectionRequests.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>

#include <xcb/xcb.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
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
// CLIPBOARD and serves TARGETS and one target from a thread of its own. Bytes
// over 1 MiB go incrementally (INCR) in chunks of 1 MiB, as xclip sends them.
// It notes when its offer was first asked about and when all its bytes were taken.
class ClipboardOwner {
public:
    static constexpr qsizetype chunkBytes = qsizetype(1) << 20;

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
        m_incr = internAtom(m_connection, "INCR");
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

    // Takes the CLIPBOARD with `text` as UTF8_STRING; returns at once.
    void copy(const std::string& text) { offer("UTF8_STRING", QByteArray::fromStdString(text)); }

    // Takes the CLIPBOARD with `bytes` as `target`; returns at once.
    void offer(const char* target, QByteArray bytes)
    {
        const xcb_atom_t atom = internAtom(m_connection, target);
        {
            std::lock_guard lock(m_mutex);
            m_target = atom;
            m_bytes = std::move(bytes);
            m_asked = m_taken = Clock::time_point();
        }
        xcb_set_selection_owner(m_connection, m_window, m_clipboard, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
    }

    // Since the last offer; the zero time point until then.
    Clock::time_point asked() const
    {
        std::lock_guard lock(m_mutex);
        return m_asked;
    }
    Clock::time_point taken() const
    {
        std::lock_guard lock(m_mutex);
        return m_taken;
    }

private:
    // A transfer under way: the requestor's property gets the next chunk each time it deletes it.
    struct Transfer {
        xcb_window_t requestor = XCB_NONE;
        xcb_atom_t property = XCB_NONE;
        xcb_atom_t type = XCB_NONE;
        QByteArray bytes;
        qsizetype sent = 0;
        bool incremental = false;
        bool ended = false;
    };

    void serve()
    {
        while (xcb_generic_event_t* event = xcb_wait_for_event(m_connection)) {
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_SELECTION_REQUEST)
                answer(*reinterpret_cast<xcb_selection_request_event_t*>(event));
            else if (type == XCB_PROPERTY_NOTIFY)
                deleted(*reinterpret_cast<xcb_property_notify_event_t*>(event));
            free(event);
            if (m_stopping)
                break;
        }
    }

    void answer(const xcb_selection_request_event_t& request)
    {
        xcb_atom_t property = request.property ? request.property : request.target;
        std::unique_lock lock(m_mutex);
        if (m_asked == Clock::time_point())
            m_asked = Clock::now();
        if (request.target == m_targets) {
            const xcb_atom_t list[] = {m_targets, m_target};
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32, 2, list);
        } else if (request.target == m_target) {
            m_transfer = Transfer{request.requestor, property, m_target, m_bytes, 0, m_bytes.size() > chunkBytes, false};
            lock.unlock();
            // Deletions of the property tell when the requestor took the bytes.
            const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(m_connection, request.requestor, XCB_CW_EVENT_MASK, &events);
            if (m_transfer.incremental) {
                const auto size = uint32_t(m_transfer.bytes.size());
                xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, property, m_incr, 32, 1, &size);
            } else {
                xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, property, m_transfer.type, 8,
                                    uint32_t(m_transfer.bytes.size()), m_transfer.bytes.constData());
                m_transfer.ended = true;
            }
        } else {
            property = XCB_NONE;
        }
        SelectionRequests::answer(m_connection, request, property);
    }

    // The requestor took what the property held: the next chunk, the empty one that
    // ends an incremental transfer, or nothing when that was the end.
    void deleted(const xcb_property_notify_event_t& change)
    {
        Transfer& transfer = m_transfer;
        if (change.state != XCB_PROPERTY_DELETE || change.window != transfer.requestor || change.atom != transfer.property)
            return;
        if (transfer.ended) {
            transfer = Transfer();
            std::lock_guard lock(m_mutex);
            m_taken = Clock::now();
            return;
        }
        const qsizetype length = std::min(chunkBytes, transfer.bytes.size() - transfer.sent);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, transfer.requestor, transfer.property, transfer.type, 8,
                            uint32_t(length), transfer.bytes.constData() + transfer.sent);
        transfer.sent += length;
        transfer.ended = length == 0;
        xcb_flush(m_connection);
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = 0;
    xcb_atom_t m_clipboard = 0, m_targets = 0, m_incr = 0;
    mutable std::mutex m_mutex;
    xcb_atom_t m_target = XCB_NONE;
    QByteArray m_bytes;
    Clock::time_point m_asked, m_taken;
    Transfer m_transfer;  // the serving thread's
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

// A large clip as another program offers it: the X11 target, the type it is stored
// under, and its bytes for round `round` (each round's differ).
struct LargeClip {
    const char* target;
    const char* type;
    QByteArray (*make)(int round);
};

// About 10 MB of text in lines, as a log or a long document.
QByteArray largeText(int round)
{
    constexpr qsizetype size = 10'000'000;
    QByteArray text;
    text.reserve(size + 100);
    text += "round " + QByteArray::number(round) + "\n";
    for (int line = 0; text.size() < size; ++line)
        text += "Line " + QByteArray::number(line) + ": the quick brown fox jumps over the lazy dog, \"quoted\"\ttabbed.\n";
    text.truncate(size);
    return text;
}

// A 2582 x 2582 photo-like PNG of noise, about 20 MB: noise does not compress.
QByteArray largePng(int round)
{
    constexpr int side = 2582;
    QImage image(side, side, QImage::Format_RGB888);
    quint64 state = 0x9e3779b97f4a7c15ull * quint64(round + 1);
    for (int y = 0; y < side; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < side * 3; ++x) {
            state ^= state << 13, state ^= state >> 7, state ^= state << 17;
            line[x] = uchar(state);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(100);  // stored, not compressed: noise would not shrink anyway
    writer.write(image);
    return bytes;
}

const LargeClip largeClips[] = {
    {"UTF8_STRING", "public.utf8-plain-text", largeText},
    {"image/png", "public.png", largePng},
};

qint64 fileSize(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? qint64(info.st_size) : -1;
}

double msSince(Clock::time_point start, Clock::time_point end)
{
    return end == Clock::time_point() ? -1 : std::chrono::duration<double, std::milli>(end - start).count();
}

// Offer to saved: the owner offers the clip and the GUI thread waits, handling
// events, until the history file holds it (saves replace the file whole, so a
// file larger than the clip's bytes is one that holds it). Between rounds the
// clip is purged, and that save done, outside the figures.
void largeClipSaved(benchmark::State& state, int index)
{
    const LargeClip& large = largeClips[index];
    constexpr int rounds = 5;
    ClipboardOwner owner;
    std::unique_ptr<Store> store = startStore(QStringLiteral("large-%1").arg(index));
    const QString path = scratchFolder + QStringLiteral("/large-%1/history.json").arg(index);
    std::vector<double> asked, taken, stored, saved;
    qint64 bytes = 0;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            QByteArray clip = large.make(round);
            bytes = clip.size();
            const Clock::time_point start = Clock::now();
            owner.offer(large.target, std::move(clip));
            Clock::time_point appended;
            QElapsedTimer timer;
            timer.start();
            while (fileSize(path) <= bytes && timer.elapsed() < 60000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents);
                if (appended == Clock::time_point() && !store->clips().empty())
                    appended = Clock::now();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            const Clock::time_point end = Clock::now();
            if (fileSize(path) <= bytes || store->clips().empty()) {
                state.SkipWithError("the large clip was not saved within 60 s");
                return;
            }
            asked.push_back(msSince(start, owner.asked()));
            taken.push_back(msSince(start, owner.taken()));
            stored.push_back(msSince(start, appended));
            saved.push_back(msSince(start, end));
            store->purge(store->clips().back().id);
            store->waitForBackgroundWork();
        }
        state.SetIterationTime(percentile(saved, 0.5) / 1000);
    }
    state.counters["MB"] = double(bytes) / 1e6;
    state.counters["asked_ms"] = percentile(asked, 0.5);
    state.counters["read_ms"] = percentile(taken, 0.5);
    state.counters["stored_ms"] = percentile(stored, 0.5);
    state.counters["saved_ms"] = percentile(saved, 0.5);
    state.counters["saved_min_ms"] = percentile(saved, 0);
}

// Memory for a record that was written before: encoding into it costs the coding
// alone, no page of it is new.
class WarmRecord final : public ClipCoding::RecordOutput {
public:
    char* room(qsizetype, qsizetype capacity) override
    {
        if (size_t(capacity) > m_bytes.size())
            m_bytes.resize(size_t(capacity), ' ');
        return m_bytes.data();
    }
    QByteArrayView bytes(qsizetype length) const { return {m_bytes.data(), length}; }

private:
    std::vector<char> m_bytes;
};

// The floor under offer to saved, each stage alone and with nothing else running:
// the bytes read over X on a connection of their own (from the offer), the clip's
// record encoded (into memory written before: the coding alone), and one atomic
// save of a file holding that record (written, synced, renamed over the history,
// the folder synced).
void largeClipFloor(benchmark::State& state, int index)
{
    const LargeClip& large = largeClips[index];
    constexpr int rounds = 5;
    ClipboardOwner owner;
    const QString path = scratchFolder + QStringLiteral("/floor-%1/history.json").arg(index);
    std::vector<double> read, encode, save;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            const QByteArray clip = large.make(round);
            Clock::time_point start = Clock::now();
            owner.offer(large.target, clip);
            X11ClipboardReader reader{std::chrono::milliseconds(60000)};
            const std::optional<QStringList> targets = reader.targets();
            const std::optional<QByteArray> bytes = targets ? reader.data(QString::fromLatin1(large.target)) : std::nullopt;
            read.push_back(msSince(start, Clock::now()));
            if (!bytes || *bytes != clip) {
                state.SkipWithError("the reader did not get the offered bytes");
                return;
            }
            const Clip made = Clip::make({Payload({{QString::fromLatin1(large.type), *bytes}})}, QStringLiteral("Bench"));
            WarmRecord memory;
            ClipCoding::encodeClip(made, memory);
            start = Clock::now();
            const qsizetype length = ClipCoding::encodeClip(made, memory);
            encode.push_back(msSince(start, Clock::now()));
            start = Clock::now();
            if (!HistoryFile::save(path, {{"["}, {memory.bytes(length)}, {"]"}})) {
                state.SkipWithError("the save failed");
                return;
            }
            save.push_back(msSince(start, Clock::now()));
        }
        state.SetIterationTime((percentile(read, 0.5) + percentile(encode, 0.5) + percentile(save, 0.5)) / 1000);
    }
    state.counters["read_ms"] = percentile(read, 0.5);
    state.counters["encode_ms"] = percentile(encode, 0.5);
    state.counters["save_ms"] = percentile(save, 0.5);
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
        for (const char* name : {"text", "png"}) {
            const int index = name == std::string_view("png") ? 1 : 0;
            benchmark::RegisterBenchmark(("LargeClipSaved/" + std::string(name)).c_str(), largeClipSaved, index)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(1);
            benchmark::RegisterBenchmark(("LargeClipFloor/" + std::string(name)).c_str(), largeClipFloor, index)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(1);
        }
        benchmark::RegisterBenchmark("Burst", burst)
            ->Args({40, 10})
            ->Args({100, 40})
            ->ArgNames({"copies", "per_s"})
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    });
}
