// The launch as the user meets it: a fresh process starts the application as
// main() does, on a history of 100,000 short clips (the limit keeps them all), and
// reports from the moment it was started:
// - shown_ms: the main window shown;
// - newest_row_ms (the time of each round): the history list painted with the
//   newest clip's row on it;
// - searchable_ms: a search for a word that only the oldest clip holds, typed as
//   soon as the list is painted, shows that clip: the whole history is loaded
//   and searchable.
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

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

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
    double elapsedMs() const { return double(monotonicNs() - m_startNs) / 1e6; }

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

// Installed as the child's QApplication is made: "<start ns> <newest id> <oldest id>".
void installProbe()
{
    const QList<QByteArray> probe = qgetenv(probeVariable).split(' ');
    if (probe.size() != 3)
        return;
    qApp->installEventFilter(new LaunchProbe(probe[0].toLongLong(), QUuid::fromString(QLatin1String(probe[1])),
                                             QUuid::fromString(QLatin1String(probe[2]))));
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
    Defaults(folders.root + QStringLiteral("/config/Tezmorin/Tezmorin.conf"))
        .setInteger(QStringLiteral("historyLimit"), historyClips);
    QDir().mkpath(folders.root + QStringLiteral("/runtime"));
    QFile::setPermissions(folders.root + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                          | QFileDevice::ExeOwner);
    return folders;
}

const LaunchFolders* launchFolders = nullptr;

// One launch; none when it did not report.
std::optional<std::array<double, 3>> launchOnce(const LaunchFolders& folders)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        environment.remove(QLatin1String(variable));
    environment.insert(QStringLiteral("HOME"), folders.root);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folders.root + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folders.root + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), folders.root + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folders.root + QStringLiteral("/runtime"));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 start = monotonicNs();
    environment.insert(QLatin1String(probeVariable), QStringLiteral("%1 %2 %3")
                                                         .arg(start)
                                                         .arg(folders.newest.toString(QUuid::WithoutBraces),
                                                              folders.oldest.toString(QUuid::WithoutBraces)));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--launch-child")});
    if (!child.waitForFinished(launchDeadlineMs + 10000) || child.exitCode() != 0)
        return std::nullopt;
    const QList<QByteArray> reported = child.readAllStandardOutput().trimmed().split(' ');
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

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--launch-child") == 0)
        return TezmorinMain::main(argc, argv, {});
    return runBenchmarks<QApplication>(argc, argv, [](const QString& scratch) {
        static const LaunchFolders folders = writeLaunchFolders(scratch);
        launchFolders = &folders;
    });
}
