// The application shell: launch until the main window shows, over a history of
// 10,000 clips on disk, and showing and hiding the window set; and the GUI
// thread's work for a capture into the shown main window over a million clips,
// every slice of it. Offscreen unless QT_QPA_PLATFORM says otherwise; every file
// lives in a scratch folder.

#include "core/ClipCoding.h"
#include "core/HistoryFile.h"
#include "core/HistoryLaunchRead.h"
#include "core/Store.h"
#include "interface/HistoryListView.h"
#include "interface/HistoryModel.h"
#include "platform/Defaults.h"
#include "platform/DisplayIdentity.h"
#include "platform/LoginItem.h"
#include "platform/Pasteboard.h"
#include "shell/AppDelegate.h"

#include "BenchMain.h"
#include "ShortClips.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMetaEnum>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <random>

#include <sys/stat.h>
#include <time.h>

namespace {

using namespace tz;

constexpr int historyClips = 10000;

QString scratchFolder;

QString historyPath() { return scratchFolder + QStringLiteral("/history.json"); }

// Writes the history file once: 10,000 text clips.
void writeHistory()
{
    Store writer(Store::Mode::Persistent, Pasteboard::withName(QStringLiteral("bench.writer")), Defaults::suite(QStringLiteral("bench.writer")),
                 historyPath());
    writer.setHistoryLimit(historyClips);
    std::vector<Clip> clips;
    for (int i = 0; i < historyClips; ++i) {
        Payload::Representations representations;
        representations.insert(QStringLiteral("public.utf8-plain-text"),
                               QStringLiteral("clip %1 with some copied words in it").arg(i).toUtf8());
        clips.push_back(Clip::make({Payload(representations)}, QStringLiteral("Bench")));
    }
    writer.setClips(std::move(clips));
    writer.persist();
    writer.waitForBackgroundWork();
}

std::unique_ptr<AppDelegate> makeDelegate(const QString& name)
{
    auto defaults = Defaults::suite(name);
    defaults->setInteger(QStringLiteral("historyLimit"), historyClips);
    auto store = std::make_unique<Store>(Store::Mode::Persistent, Pasteboard::withName(name), defaults, historyPath());
    auto login = std::make_shared<LoginItemAutostart>(scratchFolder + QStringLiteral("/autostart"),
                                                      QStringLiteral("/usr/bin/tezmorin"), QStringList());
    return std::make_unique<AppDelegate>(
        AppDelegate::Services{std::move(store), defaults, login, DisplayIdentity::system()});
}

// From creating the delegate (which opens the store) until the main window is
// shown, as on every launch after the first: the window's position is already
// remembered. The history itself finishes loading in the background afterwards.
void BM_LaunchToMainWindowShown(benchmark::State& state)
{
    const QString name = QStringLiteral("bench.launch.") + QUuid::createUuid().toString(QUuid::Id128);
    makeDelegate(name)->applicationDidFinishLaunching();
    for (auto _ : state) {
        auto delegate = makeDelegate(name);
        delegate->applicationDidFinishLaunching();
        benchmark::DoNotOptimize(delegate->mainWindow()->isVisible());
        state.PauseTiming();
        delegate->store().waitForBackgroundWork();
        if (delegate->store().clips().size() != size_t(historyClips))
            state.SkipWithError("the history did not load");
        delegate.reset();
        state.ResumeTiming();
    }
    Defaults::removeSuite(name);
}
BENCHMARK(BM_LaunchToMainWindowShown)->Unit(benchmark::kMillisecond);

// The window set with the stack shelf up: show() then hide(), each timed apart.
void BM_ShowAndHideWindowSet(benchmark::State& state)
{
    const bool showing = state.range(0) == 1;
    const QString name = QStringLiteral("bench.show.") + QUuid::createUuid().toString(QUuid::Id128);
    auto delegate = makeDelegate(name);
    delegate->applicationDidFinishLaunching();
    Store& store = delegate->store();
    store.waitForBackgroundWork();
    store.toggle(store.clips().front(), false);
    for (auto _ : state) {
        state.PauseTiming();
        showing ? delegate->hide() : delegate->show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        showing ? delegate->show() : delegate->hide();
        QCoreApplication::processEvents();
    }
    state.SetLabel(showing ? "show" : "hide");
    delegate.reset();
    Defaults::removeSuite(name);
}
BENCHMARK(BM_ShowAndHideWindowSet)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// One slice of GUI-thread work: an event the event loop delivered, with all the
// work done inside it (direct signals, nested sends), named by its receiver and
// the event's type.
struct Slice {
    QByteArray name;
    qint64 ns = 0;
    qint64 cpuNs = 0;
};

qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// A timer is named after the object that owns it.
QByteArray sliceName(const QObject* receiver, const QEvent* event)
{
    QByteArray name = receiver->metaObject()->className();
    if (qobject_cast<const QTimer*>(receiver) && receiver->parent())
        name = receiver->parent()->metaObject()->className() + QByteArray("/QTimer");
    const char* type = QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type());
    return name + ' ' + (type ? QByteArray(type) : QByteArray::number(int(event->type())));
}

// The application, timing every event its event loop delivers on the GUI thread
// while it records.
class SliceApplication : public QApplication {
public:
    // Slices of at least this long are work; shorter ones may be idle ticks (the capture poll).
    static constexpr qint64 workNs = 100000;

    using QApplication::QApplication;

    // Slices are kept from now until take().
    void record()
    {
        m_slices.clear();
        m_sinceWork.start();
        m_recording = true;
    }
    std::vector<Slice> take()
    {
        m_recording = false;
        return std::exchange(m_slices, {});
    }
    // Since the last slice of work ended, or since record().
    qint64 msSinceWork() const { return m_sinceWork.elapsed(); }

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (!m_recording || m_depth > 0 || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        Slice slice{sliceName(receiver, event)};
        const qint64 cpu = threadCpuNs();
        QElapsedTimer timer;
        timer.start();
        ++m_depth;
        const bool result = QApplication::notify(receiver, event);
        --m_depth;
        slice.ns = timer.nsecsElapsed();
        slice.cpuNs = threadCpuNs() - cpu;
        if (slice.ns >= workNs)
            m_sinceWork.start();
        m_slices.push_back(std::move(slice));
        return result;
    }

private:
    bool m_recording = false;
    int m_depth = 0;
    std::vector<Slice> m_slices;
    QElapsedTimer m_sinceWork;
};

constexpr int captureRounds = 8;
// Past the list showing the clip and the file holding it, the loop must go this
// long without work to count as settled: longer than any delay before work a
// change causes, shorter than the list's redraw of its dates every second.
constexpr qint64 settleQuietMs = 500;
// How long the GUI thread's work with nothing copied is recorded.
constexpr qint64 idleMs = 3000;
constexpr qint64 launchDeadlineMs = 600000;
constexpr qint64 captureDeadlineMs = 120000;

qint64 fileInode(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? qint64(info.st_ino) : -1;
}

// A history file of `count` short clips, oldest first, made once.
QString historySource(int count)
{
    static std::map<int, QString> made;
    QString& path = made[count];
    if (path.isEmpty()) {
        path = scratchFolder + QStringLiteral("/history-%1.json").arg(count);
        std::mt19937 random{unsigned(count)};
        std::vector<Clip> clips;
        clips.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            clips.push_back(shortClip(random, i));
        if (const auto saved = HistoryFile::save(path, ClipCoding::encodeClips(clips)); !saved)
            qFatal("history not saved: %s", qPrintable(saved.error().detail));
    }
    return path;
}

// The application as it runs on a user's history: its main window shown over a
// fresh copy of a history of `count` clips, with the largest limit.
struct Running {
    std::unique_ptr<AppDelegate> delegate;
    std::shared_ptr<Pasteboard> clipboard;
    QString historyPath;
    HistoryModel* model = nullptr;
};

Running launchOn(int count)
{
    const QString folder = scratchFolder + QStringLiteral("/slices-%1").arg(count);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    Running running;
    running.historyPath = folder + QStringLiteral("/history.json");
    QFile::copy(historySource(count), running.historyPath);
    auto defaults = std::make_shared<Defaults>(folder + QStringLiteral("/settings.conf"));
    defaults->setInteger(QStringLiteral("historyLimit"), Store::maximumHistoryLimit);
    running.clipboard = Pasteboard::withName(QStringLiteral("bench.slices.%1").arg(count));
    auto store = std::make_unique<Store>(Store::Mode::Persistent, running.clipboard, defaults, running.historyPath,
                                         Store::LaunchRead::NewestFirst);
    auto login = std::make_shared<LoginItemAutostart>(folder + QStringLiteral("/autostart"),
                                                      QStringLiteral("/usr/bin/tezmorin"), QStringList());
    running.delegate = std::make_unique<AppDelegate>(
        AppDelegate::Services{std::move(store), defaults, login, DisplayIdentity::system()});
    running.delegate->applicationDidFinishLaunching();
    running.model = running.delegate->mainWindow()->findChild<HistoryListView*>()->historyModel();
    return running;
}

// Turns the event loop until `done` or the deadline; the longest turn is kept in `longestNs`.
template<typename Done>
bool spinUntil(Done&& done, qint64 deadlineMs, qint64& longestNs)
{
    QElapsedTimer total;
    total.start();
    QElapsedTimer turn;
    while (!done()) {
        if (total.elapsed() > deadlineMs)
            return false;
        turn.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        longestNs = std::max(longestNs, turn.nsecsElapsed());
    }
    return true;
}

// The whole history is in the list, and the launch's scratch memory handed back.
bool launchSettled(Running& running, int count)
{
    qint64 longestNs = 0;
    Store& store = running.delegate->store();
    if (!spinUntil([&] { return store.isLaunchFinished() && running.model->rowCount() == count; }, launchDeadlineMs,
                   longestNs))
        return false;
    QElapsedTimer settling;
    settling.start();
    return spinUntil([&] { return settling.elapsed() > HistoryLaunchRead::releaseScratchDelayMs + 1000; },
                     launchDeadlineMs, longestNs);
}

// The newest clip holds `text` and the list shows it, whichever end it is shown at.
bool shows(const Store& store, const HistoryModel& model, const QString& text)
{
    if (store.clips().empty() || store.clips().back().searchableText() != text)
        return false;
    const QUuid& newest = store.clips().back().id;
    return model.idAt(0) == newest || model.idAt(model.rowCount() - 1) == newest;
}

// The sum of slices over idleMs with nothing copied, per second.
double idleWorkMsPerSecond()
{
    auto* application = static_cast<SliceApplication*>(qApp);
    application->record();
    QElapsedTimer idle;
    idle.start();
    qint64 longestNs = 0;
    spinUntil([&] { return idle.elapsed() >= idleMs; }, 2 * idleMs, longestNs);
    qint64 sumNs = 0;
    for (const Slice& slice : application->take())
        sumNs += slice.ns;
    return double(sumNs) / 1e6 / (double(idle.elapsed()) / 1e3);
}

// What one capture cost the GUI thread, from the copy until it settled.
struct CaptureWork {
    std::vector<Slice> slices;
    // The longest turn of the event loop: how long an event arriving then (a window
    // manager's ping) waited at most.
    qint64 longestTurnNs = 0;
};

// Another program copies `text`; the loop turns until the list shows it, the
// history file holds it and no work followed for settleQuietMs.
std::optional<CaptureWork> captureOnce(Running& running, const QString& text)
{
    auto* application = static_cast<SliceApplication*>(qApp);
    const qint64 inode = fileInode(running.historyPath);
    const Store& store = running.delegate->store();
    CaptureWork work;
    bool shownAndSaved = false;
    application->record();
    running.clipboard->write({PasteboardItem{{{QStringLiteral("public.utf8-plain-text"), text.toUtf8()}}}});
    const bool settled = spinUntil(
        [&] {
            shownAndSaved = shownAndSaved || (shows(store, *running.model, text) && fileInode(running.historyPath) != inode);
            return shownAndSaved && application->msSinceWork() >= settleQuietMs;
        },
        captureDeadlineMs, work.longestTurnNs);
    work.slices = application->take();
    return settled ? std::optional(std::move(work)) : std::nullopt;
}

// The slices of all captures by name: their total and longest, in ns.
struct NamedWork {
    qint64 totalNs = 0;
    qint64 longestNs = 0;
};

// The names that took the most, with their mean per capture and longest slice, in ms.
std::string namedSummary(const std::map<QByteArray, NamedWork>& named, int captures)
{
    std::vector<std::pair<QByteArray, NamedWork>> sorted(named.begin(), named.end());
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second.totalNs > b.second.totalNs; });
    std::string summary;
    for (size_t i = 0; i < std::min<size_t>(sorted.size(), 6); ++i)
        summary += (i ? "; " : "") + sorted[i].first.toStdString() + " "
            + QString::number(double(sorted[i].second.totalNs) / 1e6 / captures, 'f', 2).toStdString() + "/"
            + QString::number(double(sorted[i].second.longestNs) / 1e6, 'f', 2).toStdString();
    return summary;
}

// A capture into the shown main window over `count` clips, the limit at a million:
// below it, and at it, where each capture also trims the oldest clip. The time of
// a round is the sum of every slice of GUI-thread work from the copy until the
// list, the file and the window have settled; the counters give the longest slice
// and the longest turn of the event loop over all rounds, the thread's own CPU
// time of a round, and the work with nothing copied (idle_ms_per_s: a round
// holds some of it); the label names the receivers that took the most (mean ms
// per capture / longest slice).
void BM_CaptureSlices(benchmark::State& state)
{
    const int count = int(state.range(0));
    historySource(count);
    Running running = launchOn(count);
    if (!launchSettled(running, count)) {
        state.SkipWithError("the history did not load");
        return;
    }
    state.counters["idle_ms_per_s"] = idleWorkMsPerSecond();
    std::map<QByteArray, NamedWork> named;
    qint64 longestNs = 0, longestTurnNs = 0, cpuNs = 0;
    int round = 0;
    for (auto _ : state) {
        const std::optional<CaptureWork> work = captureOnce(running, QStringLiteral("captured text %1").arg(round++));
        if (!work) {
            state.SkipWithError("the capture did not settle");
            break;
        }
        qint64 sumNs = 0;
        for (const Slice& slice : work->slices) {
            sumNs += slice.ns;
            cpuNs += slice.cpuNs;
            longestNs = std::max(longestNs, slice.ns);
            NamedWork& work = named[slice.name];
            work.totalNs += slice.ns;
            work.longestNs = std::max(work.longestNs, slice.ns);
        }
        longestTurnNs = std::max(longestTurnNs, work->longestTurnNs);
        state.SetIterationTime(double(sumNs) / 1e9);
    }
    if (running.delegate->store().clips().size() != size_t(std::min(count + round, Store::maximumHistoryLimit)))
        state.SkipWithError("the history has not the size asked for");
    state.counters["longest_slice_ms"] = double(longestNs) / 1e6;
    state.counters["longest_turn_ms"] = double(longestTurnNs) / 1e6;
    state.counters["cpu_ms"] = double(cpuNs) / 1e6 / std::max(round, 1);
    state.SetLabel(namedSummary(named, std::max(round, 1)));
}
// The limit is 1,000,000: 999,990 clips are below it, 1,000,000 at it.
BENCHMARK(BM_CaptureSlices)->Name("CaptureSlices")->Arg(999990)->Arg(1000000)->Unit(benchmark::kMillisecond)
    ->UseManualTime()->Iterations(captureRounds);

}  // namespace

int main(int argc, char** argv)
{
    return runBenchmarks<SliceApplication>(argc, argv, [](const QString& scratch) {
        scratchFolder = scratch;
        writeHistory();
    });
}
