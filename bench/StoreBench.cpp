// The store's search and stack over large histories, the composition of a large
// image with text, and the thumbnail of a large photo. Besides the time per call
// each case reports gui_hold_ms: the longest single slice of the GUI thread it
// caused. Search and toggle run on the GUI thread, so that is the call itself;
// composition and thumbnails run on the store's work queue, so only the call that
// queues them and the delivery of their result count.

#include "core/Clip.h"
#include "core/Composer.h"
#include "core/Store.h"
#include "interface/HistoryModel.h"
#include "platform/Defaults.h"
#include "platform/Pasteboard.h"
#include "platform/PictureBudget.h"
#include "richtext/RichTextFormat.h"
#include "platform/TypeIdentifier.h"

#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <thread>

#include <time.h>

namespace {

using namespace tz;

constexpr int rtfShare = 10;         // one clip in ten holds only RTF, so its text comes from parsing it
constexpr int rareShare = 1000;      // one clip in a thousand holds the rare phrase the search looks for
constexpr qint64 deliveryDeadlineMs = 60000;
const QString rarePhrase = QStringLiteral("Quarterly Report");
const QString rareQuery = QStringLiteral("quarterly report");  // other letter case than the clips
QString scratchFolder;

// Copied text is mostly short (a word, a link, a sentence) with a long tail of
// paragraphs; words carry accents and other scripts so folding sees them.
QString sampleText(std::minstd_rand& random, int index)
{
    static const char* const words[] = {
        "the", "meeting", "notes", "for", "Tuesday", "deploy", "release", "branch", "café", "naïve",
        "résumé", "\"config\"", "C:\\Users\\me\\file.txt", "2026-12-16", "→", "—", "🙂", "and", "of", "a",
        "https://example.org/search?q=history&page=2", "return value;", "{\"key\": 42}", "customer", "invoice",
        "number", "password-reset", "link", "please", "review", "Größe", "日本語", "Straße", "ÉCOLE",
    };
    const unsigned bucket = random() % 10;
    const qsizetype target = bucket < 6 ? 10 + random() % 70 : bucket < 9 ? 80 + random() % 320 : 400 + random() % 1600;
    QString text;
    for (int n = 1; text.size() < target; ++n) {
        text += QString::fromUtf8(words[random() % std::size(words)]);
        text += n % 14 == 0 ? QLatin1Char('\n') : QLatin1Char(' ');
    }
    if (index % rareShare == rareShare / 2)
        text += rarePhrase;
    return text.trimmed();
}

// RTF as a word processor puts it on the clipboard: a named font and styled runs.
QByteArray richTextBytes(const QString& text)
{
    TextStyle style;
    style.family = QStringLiteral("Helvetica");
    RichText rich;
    const QStringList pieces = text.split(QLatin1Char(' '));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        style.bold = i % 7 == 3;
        rich.appendText(pieces[i] + (i + 1 < pieces.size() ? QStringLiteral(" ") : QString()), style);
    }
    return RichTextFormat::writeRtf(rich).value_or(QByteArray());
}

Clip historyClip(int index)
{
    static const QString sources[] = {QStringLiteral("Web Browser"), QStringLiteral("Text Editor"),
                                      QStringLiteral("Terminal"), QStringLiteral("Mail"), QStringLiteral("Word Processor")};
    std::minstd_rand random(unsigned(index) + 1);
    const QString text = sampleText(random, index);
    Payload::Representations representations;
    if (index % rtfShare == 0)
        representations.insert(Type::rtf, richTextBytes(text));
    else
        representations.insert(Type::string, text.toUtf8());
    std::vector<Payload> payloads;
    payloads.emplace_back(std::move(representations));
    Clip clip = Clip::make(std::move(payloads), sources[random() % std::size(sources)]);
    clip.date = 800000000.0 + index * 37.25;
    return clip;
}

// Clips are made one after another on one thread, as capture and the launch load
// make them, so their texts lie in memory as they would in the application.
std::vector<Clip> history(int count)
{
    std::vector<Clip> clips;
    clips.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        clips.push_back(historyClip(i));
    return clips;
}

std::unique_ptr<Store> transientStore()
{
    return std::make_unique<Store>(Store::Mode::Transient, Pasteboard::withName(QStringLiteral("bench")), Defaults::standard());
}

// One store per history size, shared by the search and toggle cases.
Store& storeWith(int count)
{
    static std::map<int, std::unique_ptr<Store>> stores;
    std::unique_ptr<Store>& slot = stores[count];
    if (!slot) {
        slot = transientStore();
        slot->setClips(history(count));
    }
    return *slot;
}

// The longest single slice of the GUI thread seen by a case.
struct Hold {
    qint64 ns = 0;
    void add(qint64 slice) { ns = std::max(ns, slice); }
    void report(benchmark::State& state) const { state.counters["gui_hold_ms"] = double(ns) / 1e6; }
};

qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

template<typename Call>
qint64 timed(Call&& call)
{
    QElapsedTimer timer;
    timer.start();
    call();
    return timer.nsecsElapsed();
}

void search(benchmark::State& state, int count)
{
    Store& store = storeWith(count);
    store.setQuery(rareQuery);
    Hold hold;
    size_t found = 0;
    for (auto _ : state) {
        const qint64 ns = timed([&] {
            const std::vector<const Clip*> shown = store.visible();
            found = shown.size();
            benchmark::DoNotOptimize(shown.data());
        });
        state.SetIterationTime(double(ns) / 1e9);
        hold.add(ns);
    }
    store.setQuery(QString());
    hold.report(state);
    state.counters["matches"] = double(found);
    qsizetype units = 0;
    for (const Clip& clip : store.clips())
        units += clip.title().size() + clip.searchableText().size() + clip.source().size();
    state.counters["text_MB"] = double(units) * 2 / 1e6;  // what one search reads
}

// A user typing the query into the window's search field, one key every 120 ms:
// the longest slice of the GUI thread (the keystroke itself, or the list taking a
// result) in wall time and in the thread's own CPU time, which leaves out
// preemption by other programs, and how long after the last key the list shows
// its result.
void typing(benchmark::State& state, int count)
{
    Store& store = storeWith(count);
    HistoryModel model(&store);
    int refreshes = 0;
    QObject::connect(&model, &HistoryModel::refreshed, [&] { ++refreshes; });
    Hold hold;
    qint64 holdCpuNs = 0;
    qint64 lastResultNs = 0;
    const auto slice = [&](auto&& call) {
        const qint64 cpu = threadCpuNs();
        hold.add(timed(call));
        holdCpuNs = std::max(holdCpuNs, threadCpuNs() - cpu);
    };
    const auto spin = [&](qint64 ms) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            slice([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 1); });
    };
    for (auto _ : state) {
        for (qsizetype typed = 1; typed <= rareQuery.size(); ++typed) {
            slice([&] { store.setQuery(rareQuery.left(typed)); });
            spin(120);
        }
        QElapsedTimer sinceLast;
        sinceLast.start();
        const int before = refreshes;
        slice([&] { store.setQuery(rareQuery + QLatin1Char(' ')); });
        while (refreshes == before && sinceLast.elapsed() < deliveryDeadlineMs)
            slice([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 1); });
        lastResultNs = sinceLast.nsecsElapsed();
        state.SetIterationTime(double(lastResultNs) / 1e9);
        store.setQuery(QString());
        spin(200);
    }
    hold.report(state);
    state.counters["gui_hold_cpu_ms"] = double(holdCpuNs) / 1e6;
    state.counters["result_ms"] = double(lastResultNs) / 1e6;
    state.counters["rows"] = model.rowCount();
}

// Threads that keep every core busy while they live, as other programs do on a
// loaded machine.
class BusyMachine {
public:
    explicit BusyMachine(bool busy)
    {
        if (!busy)
            return;
        const unsigned count = 2 * std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < count; ++i)
            m_threads.emplace_back([this] {
                volatile quint64 spin = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    spin = spin + 1;
            });
    }
    ~BusyMachine()
    {
        m_stop = true;
        for (std::thread& thread : m_threads)
            thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

enum class Limit { Below, At };

constexpr int captureRounds = 20;

// Captures arriving into a saved history of `count` clips, one every 300 ms: the
// longest slice of the GUI thread for a capture (append, asking for the save) while
// the saves run on the persistence queue. The limit is `count`: at it, each capture
// also trims the oldest clip; below it, the history grows to `count` - 1 clips.
// `busy`: other threads keep every core busy meanwhile. The store's own share
// only: no view takes the change here (CaptureSlices in tz_shell_bench times
// every slice the shown main window adds).
void captureHold(benchmark::State& state, int count, Limit limit, bool busy)
{
    const QString folder = scratchFolder + QStringLiteral("/capture-hold-%1-%2").arg(int(limit)).arg(busy);
    auto defaults = std::make_shared<Defaults>(folder + QStringLiteral("/settings.conf"));
    defaults->setInteger(QStringLiteral("historyLimit"), count);
    Store store(Store::Mode::Persistent, Pasteboard::withName(QStringLiteral("bench.capture")), defaults,
                folder + QStringLiteral("/history.json"));
    store.waitForBackgroundWork();  // the launch merge of a missing file
    const int start = limit == Limit::At ? count : count - 1 - captureRounds;
    store.setClips(history(start - 1));
    store.append(historyClip(start));
    store.waitForBackgroundWork();  // the first save writes every clip
    const BusyMachine machine(busy);
    Hold hold;
    qint64 holdCpuNs = 0;
    int index = start + 1;
    for (auto _ : state) {
        Clip clip = historyClip(index++);
        const qint64 cpu = threadCpuNs();
        const qint64 ns = timed([&] { store.append(std::move(clip)); });
        holdCpuNs = std::max(holdCpuNs, threadCpuNs() - cpu);
        hold.add(ns);
        state.SetIterationTime(double(ns) / 1e9);
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    store.waitForBackgroundWork();
    if (store.clips().size() != size_t(limit == Limit::At ? count : count - 1))
        state.SkipWithError("the history has not the size asked for");
    hold.report(state);
    state.counters["gui_hold_cpu_ms"] = double(holdCpuNs) / 1e6;
}

enum class ToggleCase { EmptyStack, Stack, ShiftRange1000, ShiftRangeAll };

// The stack each toggle starts from, and the clip it toggles. Targets and the head
// are RTF clips, so every compatibility test on them parses RTF unless remembered.
struct ToggleSetup {
    OrderedSelection start;
    const Clip* target = nullptr;
    bool shift = false;
};

ToggleSetup toggleSetup(const Store& store, ToggleCase which)
{
    const std::vector<const Clip*> shown = store.visible();
    const auto rtfRow = [&](size_t row) {
        while (row < shown.size() && shown[row]->payloads.front().data(Type::string))
            ++row;
        return row;
    };
    ToggleSetup setup;
    const size_t headRow = rtfRow(0);
    if (which == ToggleCase::Stack)
        for (size_t row = headRow; setup.start.ids.size() < 20; row += 97)
            setup.start.ids.push_back(shown[row]->id);
    if (which == ToggleCase::ShiftRange1000 || which == ToggleCase::ShiftRangeAll) {
        setup.start.ids = {shown[headRow]->id};
        setup.shift = true;
    }
    if (!setup.start.ids.empty())
        setup.start.anchor = setup.start.ids.back();
    const size_t targetRow = which == ToggleCase::ShiftRange1000 ? headRow + 1000
        : which == ToggleCase::ShiftRangeAll                     ? shown.size() - 1
                                                                 : rtfRow(shown.size() / 2);
    setup.target = shown[std::min(targetRow, shown.size() - 1)];
    return setup;
}

void toggle(benchmark::State& state, int count, ToggleCase which)
{
    Store& store = storeWith(count);
    store.setQuery(QString());
    const ToggleSetup setup = toggleSetup(store, which);
    Hold hold;
    size_t stacked = 0;
    for (auto _ : state) {
        store.setSelection(setup.start);
        const qint64 ns = timed([&] { store.toggle(*setup.target, setup.shift); });
        state.SetIterationTime(double(ns) / 1e9);
        hold.add(ns);
        stacked = store.selection().ids.size();
    }
    store.clearSelection();
    hold.report(state);
    state.counters["stacked_after"] = double(stacked);
}

// A picture filled with a linear gradient from corner to corner.
QImage gradientImage(int width, int height, QImage::Format format, const QGradientStops& stops)
{
    QImage image(width, height, format);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setStops(stops);
    painter.fillRect(image.rect(), gradient);
    return image;
}

QByteArray encoded(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// A smooth gradient over the whole picture, as the composition check draws it.
QByteArray gradientPng(int width, int height)
{
    return encoded(gradientImage(width, height, QImage::Format_ARGB32,
                                 {{0, QColor(20, 90, 200)}, {0.5, QColor(240, 200, 60)}, {1, QColor(200, 40, 120)}}),
                   "PNG");
}

// A photo-like JPEG: a gradient with grain, so the coder has detail to decode.
QByteArray grainyJpeg(int width, int height)
{
    QImage image = gradientImage(width, height, QImage::Format_RGB32, {{0, QColor(30, 60, 40)}, {1, QColor(210, 180, 150)}});
    std::minstd_rand random(7);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int grain = int(random() % 33) - 16;
            const QRgb p = line[x];
            line[x] = qRgb(std::clamp(qRed(p) + grain, 0, 255), std::clamp(qGreen(p) + grain, 0, 255),
                           std::clamp(qBlue(p) + grain, 0, 255));
        }
    }
    return encoded(image, "JPEG", 90);
}

// The large photo of the thumbnail cases, made once.
const QByteArray& photoJpeg()
{
    static const QByteArray jpeg = grainyJpeg(6000, 4000);
    return jpeg;
}

Clip singlePayloadClip(const QString& type, const QByteArray& bytes)
{
    std::vector<Payload> payloads;
    payloads.emplace_back(Payload::Representations{{type, bytes}});
    return Clip::make(std::move(payloads), QStringLiteral("Bench"));
}

const std::vector<Clip>& compositionClips()
{
    static const std::vector<Clip> clips = {
        singlePayloadClip(Type::png, gradientPng(4000, 2000)),
        singlePayloadClip(Type::string, QByteArrayLiteral("A caption under the picture, with café and 日本語.")),
    };
    return clips;
}

void compose(benchmark::State& state)
{
    const std::vector<Clip>& clips = compositionClips();
    for (auto _ : state) {
        Composer::Outcome outcome = Composer::compose(clips, QStringLiteral("\n"));
        if (!outcome) {
            state.SkipWithError("the composition failed");
            break;
        }
        benchmark::DoNotOptimize(outcome->data());
    }
    state.counters["png_MB"] = double(clips.front().payloads.front().representations().first().size()) / 1e6;
}

// A one-colour PNG of 8000 x 8000 pixels: a few hundred kilobytes that decode to 256 MB.
const std::vector<Clip>& largePictureClips()
{
    static const std::vector<Clip> clips = [] {
        QImage image(8000, 8000, QImage::Format_RGB32);
        image.fill(QColor(40, 120, 200));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "png");
        return std::vector<Clip>{singlePayloadClip(Type::png, png),
                                 singlePayloadClip(Type::string, QByteArrayLiteral("under the picture"))};
    }();
    return clips;
}

// How far above its resident memory at the start a composition of a large picture
// takes the process: the peak is reset (Linux's clear_refs) before each composition.
void composePeak(benchmark::State& state)
{
    // As the program allows, beyond Qt's default for one picture.
    QImageReader::setAllocationLimit(imageAllocationLimitMiB);
    const std::vector<Clip>& clips = largePictureClips();
    double peakMB = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1) {
            state.SkipWithError("the peak of resident memory cannot be reset here");
            break;
        }
        reset.close();
        const qint64 before = processStatusBytes("VmHWM:");
        state.ResumeTiming();
        Composer::Outcome outcome = Composer::compose(clips, QStringLiteral("\n"));
        if (!outcome) {
            state.SkipWithError("the composition failed");
            break;
        }
        peakMB = std::max(peakMB, double(processStatusBytes("VmHWM:") - before) / 1e6);
    }
    state.counters["peak_MB"] = peakMB;
}

// Spins the GUI thread's event loop until `done`, timing each round of event
// processing as one slice. False when the result never arrives.
template<typename Done>
bool spinUntil(Done&& done, Hold& hold)
{
    QElapsedTimer total;
    total.start();
    while (!done()) {
        if (total.elapsed() > deliveryDeadlineMs)
            return false;
        hold.add(timed([] { QCoreApplication::processEvents(QEventLoop::AllEvents); }));
    }
    return true;
}

// "Copy stack" through a store: the GUI thread's share of the composition.
void copyStack(benchmark::State& state)
{
    const std::vector<Clip>& clips = compositionClips();
    std::unique_ptr<Store> store = transientStore();
    Preferences prefs = store->prefs();
    prefs.separator = QStringLiteral("\n");
    store->setPrefs(prefs);
    Hold hold;
    for (auto _ : state) {
        store->setClips(clips);
        for (const Clip& clip : clips)
            store->toggle(clip, false);
        hold.add(timed([&] { store->copyStack(); }));
        if (!spinUntil([&] { return !store->isCopying(); }, hold) || store->clips().size() != clips.size() + 1) {
            state.SkipWithError("the stack was not copied");
            break;
        }
    }
    hold.report(state);
}

// Thumbnail() and its delivery: each round asks for a clip whose thumbnail is not cached.
void thumbnail(benchmark::State& state)
{
    const QByteArray& jpeg = photoJpeg();
    const Clip photo = singlePayloadClip(Type::jpeg, jpeg);
    std::unique_ptr<Store> store = transientStore();
    Hold hold;
    for (auto _ : state) {
        Clip fresh = photo;
        fresh.id = QUuid::createUuid();
        store->setClips({fresh});
        QElapsedTimer total;
        total.start();
        hold.add(timed([&] { store->requestThumbnail(store->clips().front()); }));
        if (!spinUntil([&] { return store->thumbnails().contains(fresh.id); }, hold)) {
            state.SkipWithError("no thumbnail arrived");
            break;
        }
        state.SetIterationTime(double(total.nsecsElapsed()) / 1e9);
    }
    hold.report(state);
    state.counters["jpeg_MB"] = double(jpeg.size()) / 1e6;
}

// The decoding alone, as the work queue runs it, without the event loop around it.
void thumbnailWaited(benchmark::State& state)
{
    const QByteArray& jpeg = photoJpeg();
    const Clip photo = singlePayloadClip(Type::jpeg, jpeg);
    std::unique_ptr<Store> store = transientStore();
    for (auto _ : state) {
        state.PauseTiming();
        Clip fresh = photo;
        fresh.id = QUuid::createUuid();
        store->setClips({fresh});
        state.ResumeTiming();
        store->requestThumbnail(store->clips().front());
        store->waitForBackgroundWork();
    }
}

void registerAll()
{
    for (int count : {10000, 100000, 1000000})
        benchmark::RegisterBenchmark(("Search/" + std::to_string(count)).c_str(), search, count)
            ->Unit(benchmark::kMillisecond)->UseManualTime();
    benchmark::RegisterBenchmark("TypingSearch/1000000", typing, 1000000)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
    for (const Limit limit : {Limit::Below, Limit::At})
        for (const bool busy : {false, true}) {
            const std::string name = std::string("CaptureHold/1000000/") + (limit == Limit::At ? "at_limit" : "below_limit")
                + (busy ? "/busy" : "");
            benchmark::RegisterBenchmark(name.c_str(), captureHold, 1000000, limit, busy)
                ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(captureRounds);
        }
    const std::pair<ToggleCase, const char*> toggles[] = {
        {ToggleCase::EmptyStack, "empty_stack"},
        {ToggleCase::Stack, "stack_of_20"},
        {ToggleCase::ShiftRange1000, "shift_1000_rows"},
        {ToggleCase::ShiftRangeAll, "shift_all_rows"},
    };
    for (int count : {10000, 100000})
        for (const auto& [which, name] : toggles)
            benchmark::RegisterBenchmark(("Toggle/" + std::to_string(count) + "/" + name).c_str(), toggle, count, which)
                ->Unit(benchmark::kMillisecond)->UseManualTime();
    benchmark::RegisterBenchmark("Compose/png_4000x2000_and_text", compose)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("ComposePeak/png_8000x8000_and_text", composePeak)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
    benchmark::RegisterBenchmark("CopyStack/png_4000x2000_and_text", copyStack)
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("Thumbnail/jpeg_6000x4000", thumbnail)->Unit(benchmark::kMillisecond)->UseManualTime();
    benchmark::RegisterBenchmark("Thumbnail/jpeg_6000x4000/waited", thumbnailWaited)
        ->Unit(benchmark::kMillisecond)->UseRealTime();
}

}  // namespace

int main(int argc, char** argv)
{
    return runBenchmarks<QGuiApplication>(argc, argv, [](const QString& scratch) {
        scratchFolder = scratch;
        registerAll();
    });
}
