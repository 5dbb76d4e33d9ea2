// The launch as the user meets it: a fresh process starts the application as
// main() does, on a history of 100,000 short clips (the limit keeps them all), and
// reports from the moment it was started:
// - shown_ms: the main window shown;
// - newest_row_ms (the time of each round): the history list painted with the
//   newest clip's row on it;
// - searchable_ms: a search for a word that only the oldest clip holds, typed as
//   soon as the list is painted, shows that clip: the whole history is loaded
//   and searchable.
// LaunchWindow launches in turn with no history and with that one, and reports the
// main window shown (asked to map) and first painted, medians in ms: a history
// should not hold up the window.
// Offscreen unless QT_QPA_PLATFORM says otherwise; every file lives in a scratch folder.

#include "core/ClipCoding.h"
#include "core/HistoryFile.h"
#include "interface/HistoryListView.h"
#include "interface/HistoryModel.h"
#include "interface/SearchField.h"
#include "platform/Defaults.h"
#include "shell/TezmorinMain.h"

#include "BenchMain.h"
#include "ShortClips.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <vector>

namespace {

using namespace tz;

constexpr int historyClips = 100000;
constexpr int launchDeadlineMs = 60000;
const char* const probeVariable = "TZ_LAUNCH_PROBE";
// A word no generated clip holds; the oldest clip's text ends with it.
const QString oldestWord = QStringLiteral("quokka");

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

double msSince(qint64 startNs) { return double(monotonicNs() - startNs) / 1e6; }

// The window of ours that holds the history list: the main window.
bool inMainWindow(const QWidget& widget) { return widget.window()->findChild<HistoryListView*>() != nullptr; }

// The child's side of LaunchWindow: prints "shown painted", the main window shown
// and its first paint returned, in ms from its start.
class WindowProbe : public QObject {
public:
    explicit WindowProbe(qint64 startNs) : m_startNs(startNs) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The event after the paint: the paint and the window's flush have returned.
        if (m_paintEndsNext) {
            std::printf("%f %f\n", m_shownMs.value_or(-1), msSince(m_startNs));
            std::fflush(stdout);
            std::_Exit(0);
        }
        if (!watched->isWidgetType())
            return false;
        const auto* widget = static_cast<const QWidget*>(watched);
        if (event->type() == QEvent::Show && !m_shownMs && widget->isWindow() && inMainWindow(*widget))
            m_shownMs = msSince(m_startNs);
        if (event->type() == QEvent::Paint && m_shownMs && inMainWindow(*widget)) {
            m_paintEndsNext = true;
            QTimer::singleShot(0, this, [] {});  // an event follows even on an idle loop
        }
        return false;
    }

private:
    const qint64 m_startNs;
    std::optional<double> m_shownMs;
    bool m_paintEndsNext = false;
};

// The child's side: watches the application's own events from the start of its
// QApplication, and prints "shown newest searchable" in ms from its start.
class LaunchProbe : public QObject {
public:
    LaunchProbe(qint64 startNs, QUuid newest, QUuid oldest)
        : m_startNs(startNs), m_newest(newest), m_oldest(oldest)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The event after the list's paint: its paint has returned.
        if (m_paintEndsNext) {
            m_paintEndsNext = false;
            m_newestMs = elapsedMs();
            typeSearch();
        }
        if (event->type() == QEvent::Show && !m_shownMs && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->isWindow() && findList(static_cast<QWidget*>(watched)))
            m_shownMs = elapsedMs();
        if (event->type() == QEvent::Paint && !m_newestMs && m_list && watched == m_list->viewport()
            && showsNewest()) {
            m_paintEndsNext = true;
            QTimer::singleShot(0, this, [] {});  // an event follows even on an idle loop
        }
        return false;
    }

private:
    double elapsedMs() const { return msSince(m_startNs); }

    HistoryListView* findList(QWidget* window)
    {
        if (!m_list)
            m_list = window->findChild<HistoryListView*>();
        return m_list;
    }

    bool showsNewest() const
    {
        const HistoryModel* model = m_list->historyModel();
        const int row = model->rowOf(m_newest);
        return row >= 0 && m_list->viewport()->rect().intersects(m_list->visualRect(model->index(row)));
    }

    // Types the word into the search field key by key, as a user would.
    void typeSearch()
    {
        connect(m_list->historyModel(), &QAbstractItemModel::modelReset, this, [this] {
            const HistoryModel* model = m_list->historyModel();
            if (model->rowCount() == 1 && model->idAt(0) == m_oldest)
                finish(elapsedMs());
        });
        auto* field = m_list->window()->findChild<SearchField*>();
        if (!field) {
            finish(-1);
            return;
        }
        for (const QChar c : oldestWord) {
            QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(field->lineEdit(), &press);
        }
    }

    void finish(double searchableMs)
    {
        std::printf("%f %f %f\n", m_shownMs.value_or(-1), m_newestMs.value_or(-1), searchableMs);
        std::fflush(stdout);
        // No teardown of the history: the figures are taken.
        std::_Exit(0);
    }

    const qint64 m_startNs;
    const QUuid m_newest;
    const QUuid m_oldest;
    HistoryListView* m_list = nullptr;
    bool m_paintEndsNext = false;
    std::optional<double> m_shownMs;
    std::optional<double> m_newestMs;
};

// Installed as the child's QApplication is made: "<start ns> <newest id> <oldest id>",
// or "<start ns> window".
void installProbe()
{
    const QList<QByteArray> probe = qgetenv(probeVariable).split(' ');
    if (probe.size() == 2 && probe[1] == "window")
        qApp->installEventFilter(new WindowProbe(probe[0].toLongLong()));
    else if (probe.size() == 3)
        qApp->installEventFilter(new LaunchProbe(probe[0].toLongLong(), QUuid::fromString(QLatin1String(probe[1])),
                                                 QUuid::fromString(QLatin1String(probe[2]))));
    else
        return;
    // A launch that never gets there ends the child with nothing printed.
    QTimer::singleShot(launchDeadlineMs, qApp, [] { std::_Exit(1); });
}
Q_COREAPP_STARTUP_FUNCTION(installProbe)

// The folders of the launched application: data with the history, config with
// the limit, and the runtime folder of its instance lock.
struct LaunchFolders {
    QString root;
    QUuid newest;
    QUuid oldest;
};

// The settings of a launch (the limit keeps every clip) and its runtime folder.
void writeLaunchSettings(const QString& root)
{
    Defaults(root + QStringLiteral("/config/Tezmorin/Tezmorin.conf")).setInteger(QStringLiteral("historyLimit"), historyClips);
    QDir().mkpath(root + QStringLiteral("/runtime"));
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                  | QFileDevice::ExeOwner);
}

LaunchFolders writeLaunchFolders(const QString& scratch)
{
    LaunchFolders folders{scratch + QStringLiteral("/launch"), {}, {}};
    std::mt19937 random(historyClips);
    std::vector<Clip> clips;
    clips.reserve(historyClips);
    for (int i = 0; i < historyClips; ++i)
        clips.push_back(shortClip(random, i));
    Clip& oldest = clips.front();
    std::vector<Payload> payloads;
    payloads.emplace_back(Payload::Representations{
        {QStringLiteral("public.utf8-plain-text"), oldest.title().toUtf8() + ' ' + oldestWord.toUtf8()}});
    oldest = Clip::make(std::move(payloads), oldest.source());
    oldest.date = 800000000.0;
    folders.oldest = oldest.id;
    folders.newest = clips.back().id;
    const QString history = folders.root + QStringLiteral("/data/Tezmorin/history.json");
    if (const auto saved = HistoryFile::save(history, ClipCoding::encodeClips(clips)); !saved)
        qFatal("history not saved: %s", qPrintable(saved.error().detail));
    writeLaunchSettings(folders.root);
    return folders;
}

const LaunchFolders* launchFolders = nullptr;
// The same settings and no history.
QString emptyRoot;

// Launches the application on the folders under `root` with the probe told `probe`
// after the start time; what it printed, or none when it did not finish well.
std::optional<QList<QByteArray>> launchChild(const QString& root, const QString& probe)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        environment.remove(QLatin1String(variable));
    environment.insert(QStringLiteral("HOME"), root);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    environment.insert(QLatin1String(probeVariable), QString::number(monotonicNs()) + QLatin1Char(' ') + probe);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--launch-child")});
    if (!child.waitForFinished(launchDeadlineMs + 10000) || child.exitCode() != 0)
        return std::nullopt;
    return child.readAllStandardOutput().trimmed().split(' ');
}

// One launch; none when it did not report.
std::optional<std::array<double, 3>> launchOnce(const LaunchFolders& folders)
{
    const std::optional<QList<QByteArray>> child = launchChild(
        folders.root, folders.newest.toString(QUuid::WithoutBraces) + QLatin1Char(' ')
                          + folders.oldest.toString(QUuid::WithoutBraces));
    if (!child)
        return std::nullopt;
    const QList<QByteArray>& reported = *child;
    std::array<double, 3> figures{};
    for (size_t i = 0; i < figures.size(); ++i)
        figures[i] = reported.value(qsizetype(i)).toDouble();
    if (figures[1] <= 0 || figures[2] <= 0)
        return std::nullopt;
    return figures;
}

void BM_LaunchNewestScreenful(benchmark::State& state)
{
    // The first launch remembers the window's place, as every later launch finds it.
    if (!launchOnce(*launchFolders)) {
        state.SkipWithError("the application did not show the history");
        return;
    }
    double shown = 0, searchable = 0;
    for (auto _ : state) {
        const std::optional<std::array<double, 3>> figures = launchOnce(*launchFolders);
        if (!figures) {
            state.SkipWithError("the application did not show the history");
            break;
        }
        state.SetIterationTime((*figures)[1] / 1e3);
        shown += (*figures)[0];
        searchable += (*figures)[2];
    }
    const double rounds = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["shown_ms"] = shown / rounds;
    state.counters["searchable_ms"] = searchable / rounds;
}
BENCHMARK(BM_LaunchNewestScreenful)->Name("LaunchNewestScreenful/short/100000")->Unit(benchmark::kMillisecond)
    ->UseManualTime()->Iterations(5);

// Shown and painted ms of one launch on the folders under `root`; none when it did not report.
std::optional<std::array<double, 2>> launchWindow(const QString& root)
{
    const std::optional<QList<QByteArray>> reported = launchChild(root, QStringLiteral("window"));
    if (!reported || reported->size() != 2)
        return std::nullopt;
    const std::array<double, 2> figures{reported->at(0).toDouble(), reported->at(1).toDouble()};
    if (figures[0] <= 0 || figures[1] <= 0)
        return std::nullopt;
    return figures;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.empty() ? 0 : values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The time of each round: the window painted with the history.
void BM_LaunchWindow(benchmark::State& state)
{
    // A first launch of each remembers the window's place, as every later launch finds it.
    if (!launchWindow(emptyRoot) || !launchWindow(launchFolders->root)) {
        state.SkipWithError("the application did not show its window");
        return;
    }
    // [empty shown, empty painted, history shown, history painted]
    std::array<std::vector<double>, 4> figures;
    for (auto _ : state) {
        const std::optional<std::array<double, 2>> empty = launchWindow(emptyRoot);
        const std::optional<std::array<double, 2>> history = launchWindow(launchFolders->root);
        if (!empty || !history) {
            state.SkipWithError("the application did not show its window");
            break;
        }
        for (size_t i = 0; i < 2; ++i) {
            figures[i].push_back((*empty)[i]);
            figures[2 + i].push_back((*history)[i]);
        }
        state.SetIterationTime((*history)[1] / 1e3);
    }
    const char* const names[] = {"empty_shown_ms", "empty_painted_ms", "shown_ms", "painted_ms"};
    for (size_t i = 0; i < figures.size(); ++i)
        state.counters[names[i]] = median(figures[i]);
    if (const double empty = median(figures[1]); empty > 0)
        state.counters["painted_vs_empty"] = median(figures[3]) / empty;
}
BENCHMARK(BM_LaunchWindow)->Name("LaunchWindow/short/100000")->Unit(benchmark::kMillisecond)->UseManualTime()
    ->Iterations(7);

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--launch-child") == 0)
        return TezmorinMain::main(argc, argv, {});
    return runBenchmarks<QApplication>(argc, argv, [](const QString& scratch) {
        static const LaunchFolders folders = writeLaunchFolders(scratch);
        launchFolders = &folders;
        emptyRoot = scratch + QStringLiteral("/launch-empty");
        writeLaunchSettings(emptyRoot);
    });
}
