// Save and load of the history file at launch-sized and large histories.
// Reports file MB/s (10^6 bytes), clips/s, resident memory per decoded clip, the
// resident memory per clip of a process that launched on the history (as the
// running application is measured from outside), the longest uninterrupted
// slice of the GUI thread while a real store loads, and the time from a launch's
// start to the first save that holds the whole history with the launch's capture.
// Loads read the file from the page cache and start on fresh memory, as a launch
// does; saves include the atomic write's flush to disk.

#include "core/Clip.h"
#include "core/ClipCoding.h"
#include "core/HistoryFile.h"
#include "core/HistoryLaunchRead.h"
#include "core/HistoryPersistence.h"
#include "core/Store.h"
#include "platform/Defaults.h"
#include "platform/Pasteboard.h"

#include "BenchMain.h"
#include "ShortClips.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <map>
#include <memory>
#include <random>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

using namespace tz;

// Text: copies of a paragraph; Short: 45-byte texts, the common copy; Image: 100 KB
// pictures; Screens: 10,000 short texts and 20 screenshots of about 1 MB.
// Spaced: the short clips as many other programs' JSON writers lay them out, a
// space after each comma and colon, which only the general reader reads.
enum class Kind { Text, Short, Image, Screens, Spaced };

constexpr qsizetype imageBytes = 100 * 1024;
constexpr qint64 launchDeadlineMs = 120000;

QString scratchFolder;

const char* kindName(Kind kind)
{
    switch (kind) {
    case Kind::Text: return "text";
    case Kind::Short: return "short";
    case Kind::Image: return "image";
    case Kind::Screens: return "screens";
    case Kind::Spaced: return "spaced";
    }
    return "";
}

constexpr qsizetype screenshotBytes = 1100 * 1024;
constexpr int screenshots = 20;

// Words with quotes, backslashes, tabs and multi-byte characters, so escaping
// and UTF-8 conversion run as they do on real copied text.
QString sampleText(std::mt19937& random)
{
    static const char* const words[] = {
        "the", "meeting", "notes", "for", "Tuesday", "deploy", "release", "branch", "café", "naïve",
        "résumé", "\"config\"", "C:\\Users\\me\\file.txt", "tab\there", "2026-12-16", "→", "—", "🙂",
        "https://example.org/search?q=history&page=2", "return value;", "{\"key\": 42}", "and", "of", "a",
        "customer", "invoice", "number", "password-reset", "link", "please", "review", "Größe", "日本語",
    };
    const size_t target = 200 + random() % 400;
    QString text;
    for (int n = 1; size_t(text.size()) < target; ++n) {
        text += QString::fromUtf8(words[random() % std::size(words)]);
        text += n % 14 == 0 ? QLatin1Char('\n') : QLatin1Char(' ');
    }
    return text.trimmed();
}

Clip textClip(std::mt19937& random, int index)
{
    static const QString sources[] = {QStringLiteral("Web Browser"), QStringLiteral("Text Editor"),
                                      QStringLiteral("Terminal"), QStringLiteral("Mail"), QStringLiteral("Chat")};
    const QString text = sampleText(random);
    Payload::Representations representations;
    representations.insert(QStringLiteral("public.utf8-plain-text"), text.toUtf8());
    if (index % 5 == 0)  // a share of the copies come from web pages with HTML beside the text
        representations.insert(QStringLiteral("public.html"),
                               "<meta charset=\"utf-8\"><p>" + text.toHtmlEscaped().toUtf8() + "</p>");
    std::vector<Payload> payloads;
    payloads.emplace_back(std::move(representations));
    Clip clip = Clip::make(std::move(payloads), sources[random() % std::size(sources)]);
    clip.date = 800000000.0 + index * 37.25;
    return clip;
}

// Incompressible bytes behind a PNG signature: the coding never decodes them.
Clip imageClip(std::mt19937_64& random, int index, qsizetype size = imageBytes)
{
    QByteArray bytes(size, Qt::Uninitialized);
    std::generate(bytes.begin(), bytes.end(), [&] { return char(random() & 0xff); });
    std::copy_n("\x89PNG\r\n\x1a\n", 8, bytes.begin());
    Payload::Representations representations;
    representations.insert(QStringLiteral("public.png"), bytes);
    Clip clip;
    clip.date = 800000000.0 + index * 37.25;
    clip.setSource(QStringLiteral("Image Viewer"));
    clip.payloads.emplace_back(std::move(representations));
    clip.setTitle(QStringLiteral("Image"));
    clip.setKind(QStringLiteral("Image"));
    clip.setMetadata(QStringLiteral("PNG image \u00B7 1,280 \u00D7 800"));
    return clip;
}

// One history, built once and shared by every benchmark of its size.
struct Fixture {
    std::vector<Clip> clips;
    QByteArray json;
    QString folder;
    QString historyPath;  // a saved copy for the load benchmarks
};

// `json` with a space after every comma and colon outside its strings.
QByteArray spacedOut(const QByteArray& json)
{
    QByteArray spaced;
    spaced.reserve(json.size() + json.size() / 4);
    bool inString = false;
    bool escaped = false;
    for (const char c : json) {
        spaced.append(c);
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == ',' || c == ':') {
            spaced.append(' ');
        }
    }
    return spaced;
}

const Fixture& fixture(Kind kind, int count)
{
    static std::map<std::pair<Kind, int>, std::unique_ptr<Fixture>> cache;
    std::unique_ptr<Fixture>& slot = cache[{kind, count}];
    if (slot)
        return *slot;
    slot = std::make_unique<Fixture>();
    std::mt19937 random(count);
    std::mt19937_64 bytes(count);
    slot->clips.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        switch (kind) {
        case Kind::Text: slot->clips.push_back(textClip(random, i)); break;
        case Kind::Short:
        case Kind::Spaced: slot->clips.push_back(shortClip(random, i)); break;
        case Kind::Image: slot->clips.push_back(imageClip(bytes, i)); break;
        case Kind::Screens:
            // Screenshots spread through the history, as a user takes them now and then.
            slot->clips.push_back(i % (count / screenshots) == 0 ? imageClip(bytes, i, screenshotBytes) : shortClip(random, i));
            break;
        }
    }
    slot->json = ClipCoding::encodeClips(slot->clips);
    if (kind == Kind::Spaced)
        slot->json = spacedOut(slot->json);
    slot->folder = QStringLiteral("%1/%2-%3").arg(scratchFolder, QLatin1String(kindName(kind))).arg(count);
    slot->historyPath = slot->folder + QStringLiteral("/data/Tezmorin/history.json");
    if (const auto saved = HistoryFile::save(slot->historyPath, slot->json); !saved)
        qFatal("fixture not saved: %s", qPrintable(saved.error().detail));
    return *slot;
}

qint64 residentBytes()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return qint64(resident) * sysconf(_SC_PAGESIZE);
}

void reportRates(benchmark::State& state, const Fixture& history)
{
    using benchmark::Counter;
    // Shown as "MB=…/s" and "clips=…/s".
    state.counters["MB"] = Counter(double(history.json.size()) / 1e6, Counter::kIsIterationInvariantRate);
    state.counters["clips"] = Counter(double(history.clips.size()), Counter::kIsIterationInvariantRate);
    state.counters["file_MB"] = Counter(double(history.json.size()) / 1e6);
}

void saveHistory(benchmark::State& state, Kind kind, int count)
{
    const Fixture& history = fixture(kind, count);
    const QString path = history.folder + QStringLiteral("/save/Tezmorin/history.json");
    for (auto _ : state) {
        const auto saved = HistoryFile::save(path, ClipCoding::encodeClips(history.clips));
        if (!saved) {
            state.SkipWithError(qPrintable(saved.error().detail));
            break;
        }
    }
    reportRates(state, history);
}

// Read and decode; the resident growth is measured with the decoded clips alive
// and the freed parser memory handed back, so it is what the history costs to keep.
void loadHistory(benchmark::State& state, Kind kind, int count)
{
    const Fixture& history = fixture(kind, count);
    qint64 residentPerClip = 0;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        const qint64 before = residentBytes();
        state.ResumeTiming();
        HistoryLaunchRead::Result result = HistoryLaunchRead(history.historyPath).read();
        state.PauseTiming();
        if (result.status != HistoryLaunchRead::Status::Loaded || result.clips.size() != size_t(count)) {
            state.SkipWithError("the saved history did not load");
            break;
        }
        result.records = {};  // handed to the history writer and dropped
        malloc_trim(0);
        residentPerClip = std::max(residentPerClip, (residentBytes() - before) / count);
        result = {};
        state.ResumeTiming();
    }
    reportRates(state, history);
    state.counters["RSS/clip"] = benchmark::Counter(double(residentPerClip), benchmark::Counter::kDefaults,
                                                    benchmark::Counter::kIs1024);
}

// Read and decode in a process of its own, as a launch meets it: a fresh heap and
// the file in the page cache (the fixture was just written). The child reports the
// time the load took.
void loadInFreshProcess(benchmark::State& state, Kind kind, int count)
{
    const Fixture& history = fixture(kind, count);
    double faults = 0;
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--load-once"), history.historyPath});
        if (!child.waitForFinished(120000) || child.exitCode() != 0) {
            state.SkipWithError("the child process did not load the history");
            break;
        }
        const QList<QByteArray> reported = child.readAllStandardOutput().trimmed().split(' ');
        state.SetIterationTime(reported.value(0).toDouble() / 1e9);
        faults = std::max(faults, reported.value(1).toDouble());
    }
    reportRates(state, history);
    // Page faults of the load: what a fresh process pays for the memory it touches.
    state.counters["faults"] = faults;
}

// The child's side of loadInFreshProcess: prints the nanoseconds of one load and
// the page faults it took.
int loadOnce(const char* path)
{
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    QElapsedTimer timer;
    timer.start();
    const HistoryLaunchRead::Result result = HistoryLaunchRead(QFile::decodeName(path)).read();
    const qint64 ns = timer.nsecsElapsed();
    getrusage(RUSAGE_SELF, &after);
    if (result.status != HistoryLaunchRead::Status::Loaded)
        return 1;
    std::printf("%lld %ld\n", static_cast<long long>(ns), after.ru_minflt - before.ru_minflt);
    return 0;
}

// Resident memory of a whole process, in bytes, as the system reports it from outside.
qint64 processResidentBytes() { return processStatusBytes("VmRSS:"); }

// The child's side of residentPerClip: a store launched on `path` keeping up to
// `limit` clips; prints the process's resident bytes once the launch load is
// merged, its background work (the adoption of the loaded records) is done and
// the heaps have handed back what the load freed, as a running program settles.
int launchResident(const char* path, int limit)
{
    QTemporaryDir config;
    auto defaults = std::make_shared<Defaults>(config.path() + QStringLiteral("/Tezmorin.conf"));
    defaults->setInteger(QStringLiteral("historyLimit"), limit);
    Store store(Store::Mode::Persistent, Pasteboard::withName(QStringLiteral("bench.resident")), defaults,
                QFile::decodeName(path));
    store.waitForBackgroundWork();
    QCoreApplication::processEvents();
    QEventLoop settling;
    QTimer::singleShot(HistoryLaunchRead::releaseScratchDelayMs + 100, &settling, &QEventLoop::quit);
    settling.exec();
    store.waitForBackgroundWork();
    std::printf("%lld %zu\n", static_cast<long long>(processResidentBytes()), store.clips().size());
    return 0;
}

// Resident memory per clip as measured from outside the running application: a
// fresh process launched on the saved history against one launched on an empty
// history, the difference divided by the number of clips.
void residentPerClip(benchmark::State& state, Kind kind, int count)
{
    const Fixture& history = fixture(kind, count);
    const Fixture& empty = fixture(kind, 0);
    const auto resident = [&](const Fixture& launched) -> std::optional<qint64> {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--launch-resident"), launched.historyPath, QString::number(count)});
        if (!child.waitForFinished(launchDeadlineMs) || child.exitCode() != 0)
            return std::nullopt;
        const QList<QByteArray> reported = child.readAllStandardOutput().trimmed().split(' ');
        if (reported.value(1).toULongLong() != launched.clips.size())
            return std::nullopt;
        return reported.value(0).toLongLong();
    };
    qint64 full = std::numeric_limits<qint64>::max(), base = std::numeric_limits<qint64>::max();
    for (auto _ : state) {
        const std::optional<qint64> loaded = resident(history);
        const std::optional<qint64> bare = resident(empty);
        if (!loaded || !bare) {
            state.SkipWithError("the child process did not launch on the history");
            break;
        }
        full = std::min(full, *loaded);
        base = std::min(base, *bare);
    }
    state.counters["RSS/clip"] = benchmark::Counter(double(full - base) / count);
    state.counters["RSS_base_MB"] = benchmark::Counter(double(base) / 1e6);
}

ino_t inodeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// The child's side of firstFullSave: a store launched on `path`, keeping up to
// `limit` clips, is given a copy as it starts. Prints the milliseconds from the
// store's construction to the first history file renamed into place, and the
// copy's id.
int firstSave(const char* path, int limit)
{
    const QString history = QFile::decodeName(path);
    const ino_t original = inodeOf(history);
    QTemporaryDir config;
    auto defaults = std::make_shared<Defaults>(config.path() + QStringLiteral("/Tezmorin.conf"));
    defaults->setInteger(QStringLiteral("historyLimit"), limit);
    std::mt19937 random(limit);
    Clip copied = shortClip(random, limit);
    const QByteArray copiedId = copied.id.toByteArray(QUuid::WithoutBraces);
    QElapsedTimer timer;
    timer.start();
    Store store(Store::Mode::Persistent, Pasteboard::withName(QStringLiteral("bench.first-save")), defaults, history);
    store.append(std::move(copied));
    // Told of the rename by the system, so that no polling takes the launch's time.
    QEventLoop saving;
    QFileSystemWatcher folder({QFileInfo(history).path()});
    const auto check = [&] {
        if (inodeOf(history) != original || timer.elapsed() > launchDeadlineMs)
            saving.quit();
    };
    QObject::connect(&folder, &QFileSystemWatcher::directoryChanged, &saving, check);
    QTimer deadline;
    QObject::connect(&deadline, &QTimer::timeout, &saving, check);
    deadline.start(1000);
    saving.exec();
    std::printf("%f %s\n", double(timer.nsecsElapsed()) / 1e6, copiedId.constData());
    std::fflush(stdout);
    std::_Exit(0);  // no teardown: the figure is taken
}

// From the start of a launch (the store's construction, in a fresh process) on
// a history of `count` clips, with a copy made at once, to the first save that
// holds the whole history and the copy: before it, a kill loses that copy.
void firstFullSave(benchmark::State& state, Kind kind, int count)
{
    const Fixture& history = fixture(kind, count);
    const QString path = history.folder + QStringLiteral("/first-save/Tezmorin/history.json");
    QDir().mkpath(QFileInfo(path).path());
    for (auto _ : state) {
        QFile::remove(path);
        if (!QFile::copy(history.historyPath, path)) {
            state.SkipWithError("the history was not copied");
            break;
        }
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--first-save"), path, QString::number(count + 1)});
        if (!child.waitForFinished(launchDeadlineMs + 30000) || child.exitCode() != 0) {
            state.SkipWithError("the child process did not launch on the history");
            break;
        }
        const QList<QByteArray> reported = child.readAllStandardOutput().trimmed().split(' ');
        QFile saved(path);
        const std::optional<std::vector<Clip>> clips =
            saved.open(QIODevice::ReadOnly) ? ClipCoding::decodeClips(saved.readAll()) : std::nullopt;
        if (!clips || clips->size() != size_t(count + 1) || clips->back().id != QUuid::fromString(reported.value(1))) {
            state.SkipWithError("the first save did not hold the whole history and the copy");
            break;
        }
        state.SetIterationTime(reported.value(0).toDouble() / 1e3);
    }
    reportRates(state, history);
}

std::shared_ptr<Defaults> launchDefaults(const Fixture& history, int count)
{
    auto defaults = std::make_shared<Defaults>(history.folder + QStringLiteral("/config/Tezmorin/Tezmorin.conf"));
    defaults->setInteger(QStringLiteral("historyLimit"), count);  // keep every clip, as a user with a large limit
    return defaults;
}

qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The longest single slice of the GUI thread: wall time as a user would feel it,
// and the thread's own CPU time, which leaves out preemption by other programs.
struct Hold {
    qint64 wallNs = 0;
    qint64 cpuNs = 0;

    void add(qint64 wall, qint64 cpu)
    {
        wallNs = std::max(wallNs, wall);
        cpuNs = std::max(cpuNs, cpu);
    }
};

// Starts a real store and spins the GUI thread's event loop until the launch load
// has merged, timing each round of event processing (the constructor counts as one).
// False when the load never arrives. The store is handed out so that its teardown
// stays outside the timing.
bool launchAndMerge(const std::shared_ptr<Defaults>& defaults, const QString& path, size_t count,
                    std::unique_ptr<Store>& store, Hold& hold)
{
    QElapsedTimer total;
    total.start();
    QElapsedTimer wall;
    wall.start();
    qint64 cpu = threadCpuNs();
    store = std::make_unique<Store>(Store::Mode::Persistent, Pasteboard::withName(QStringLiteral("bench.history")), defaults, path);
    hold.add(wall.nsecsElapsed(), threadCpuNs() - cpu);
    while (store->clips().size() < count) {
        if (total.elapsed() > launchDeadlineMs)
            return false;
        wall.start();
        cpu = threadCpuNs();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        hold.add(wall.nsecsElapsed(), threadCpuNs() - cpu);
    }
    return true;
}

void launchLoad(benchmark::State& state, Kind kind, int count)
{
    const Fixture& history = fixture(kind, count);
    const std::shared_ptr<Defaults> defaults = launchDefaults(history, count);
    Hold hold;
    for (auto _ : state) {
        std::unique_ptr<Store> store;
        const bool merged = launchAndMerge(defaults, history.historyPath, size_t(count), store, hold);
        state.PauseTiming();
        store.reset();
        malloc_trim(0);  // every launch starts with fresh memory, as a new process does
        state.ResumeTiming();
        if (!merged) {
            state.SkipWithError("the launch load did not merge");
            break;
        }
    }
    reportRates(state, history);
    state.counters["gui_hold_ms"] = benchmark::Counter(double(hold.wallNs) / 1e6);
    state.counters["gui_hold_cpu_ms"] = benchmark::Counter(double(hold.cpuNs) / 1e6);
}

// A bare atomic write of `bytes` beside `path` (write, fdatasync, rename), as the
// yardstick of a save: what any program pays to put these bytes on this disk.
qint64 bareAtomicWriteNs(const QString& path, const QByteArray& bytes)
{
    const QByteArray temp = QFile::encodeName(path + QStringLiteral(".bare-saving"));
    const QByteArray target = QFile::encodeName(path + QStringLiteral(".bare"));
    QElapsedTimer timer;
    timer.start();
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t count = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (count <= 0) {
            ::close(fd);
            return -1;
        }
        done += count;
    }
    const bool synced = ::fdatasync(fd) == 0;
    ::close(fd);
    if (!synced || ::rename(temp.constData(), target.constData()) != 0)
        return -1;
    return timer.nsecsElapsed();
}

// From a capture's append to the history file renamed into place, with the store's
// history already saved once (so the first save after launch is not counted).
// Each round also writes the saved file's bytes with a bare atomic write: the
// save's own cost is the difference ("overhead_ms").
void captureToRename(benchmark::State& state, Kind kind, int count)
{
    const Fixture& history = fixture(kind, count);
    const std::shared_ptr<Defaults> defaults = launchDefaults(history, count + 1);
    const QString path = history.folder + QStringLiteral("/capture/Tezmorin/history.json");
    QDir().mkpath(QFileInfo(path).path());
    QFile::remove(path);
    QFile::copy(history.historyPath, path);
    std::unique_ptr<Store> store;
    Hold hold;
    if (!launchAndMerge(defaults, path, size_t(count), store, hold)) {
        state.SkipWithError("the launch load did not merge");
        return;
    }
    std::mt19937 random(7);
    int index = count;
    const auto capture = [&] {
        store->append(shortClip(random, index++));
        store->waitForBackgroundWork();
    };
    capture();  // the first save after launch encodes every clip
    qint64 fileBytes = 0;
    double saveNs = 0, bareNs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        capture();
        const qint64 ns = timer.nsecsElapsed();
        state.SetIterationTime(double(ns) / 1e9);
        QFile saved(store->storagePath());
        const QByteArray bytes = saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray();
        const qint64 bare = bareAtomicWriteNs(store->storagePath(), bytes);
        if (bytes.isEmpty() || bare < 0) {
            state.SkipWithError("the bare write failed");
            break;
        }
        fileBytes = bytes.size();
        saveNs += double(ns);
        bareNs += double(bare);
    }
    const double rounds = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["file_MB"] = double(fileBytes) / 1e6;
    state.counters["bare_write_ms"] = bareNs / rounds / 1e6;
    state.counters["overhead_ms"] = (saveNs - bareNs) / rounds / 1e6;
}

void registerAll()
{
    for (const Kind kind : {Kind::Short, Kind::Spaced})
        benchmark::RegisterBenchmark((std::string("FirstFullSave/") + kindName(kind) + "/300000").c_str(), firstFullSave,
                                     kind, 300000)
            ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
    for (const Kind kind : {Kind::Short, Kind::Spaced})
        benchmark::RegisterBenchmark((std::string("ResidentPerClip/") + kindName(kind) + "/100000").c_str(), residentPerClip,
                                     kind, 100000)
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
    for (const auto& [kind, count] :
         {std::pair{Kind::Short, 10000}, std::pair{Kind::Screens, 10000}, std::pair{Kind::Short, 100000}})
        benchmark::RegisterBenchmark((std::string("CaptureToRename/") + kindName(kind) + "/" + std::to_string(count)).c_str(),
                                     captureToRename, kind, count)
            ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
    const std::pair<Kind, int> sizes[] = {{Kind::Text, 1000}, {Kind::Text, 10000}, {Kind::Text, 100000},
                                          {Kind::Short, 100000}, {Kind::Image, 1000}};
    for (const auto& [kind, count] : sizes) {
        const std::string suffix = std::string("/") + kindName(kind) + "/" + std::to_string(count);
        benchmark::RegisterBenchmark(("Save" + suffix).c_str(), saveHistory, kind, count)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark(("Load" + suffix).c_str(), loadHistory, kind, count)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark(("LoadFreshProcess" + suffix).c_str(), loadInFreshProcess, kind, count)
            ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
        benchmark::RegisterBenchmark(("LaunchLoadMerge" + suffix).c_str(), launchLoad, kind, count)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--load-once") == 0)
        return loadOnce(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "--first-save") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication application(argc, argv);
        return firstSave(argv[2], std::atoi(argv[3]));
    }
    if (argc == 4 && std::strcmp(argv[1], "--launch-resident") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication application(argc, argv);
        return launchResident(argv[2], std::atoi(argv[3]));
    }
    return runBenchmarks<QGuiApplication>(argc, argv, [](const QString& scratch) {
        scratchFolder = scratch;
        registerAll();
    });
}
