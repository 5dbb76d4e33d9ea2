// The running application's memory at a large history, as the system reports it
// from outside: a fresh process starts the application as main() does, on a
// history of 1,000,000 short clips (the limit keeps that many), and reads its own
// /proc/self/smaps_rollup once the launch has settled and after each of ten
// captures (another program's copy kept, the history list showing it, the file
// saved, and the resident memory steady again). Reports, in MB:
// - anon_per_capture_MB: how much the anonymous memory grew per capture over the
//   last five, once the first have made what a change needs at this size (the
//   history stays at its limit, so what grows was left behind);
// - anon_first_captures_MB: how much it grew over the first five;
// - launch_anon_MB, launch_file_MB: anonymous and file-backed (the program and
//   its libraries) resident memory after the launch;
// - peak_MB: the most resident memory the process ever had (VmHWM), the history
//   file mapped while a save copies from it included;
// and as the time of each round, the mean capture from the copy to the clip
// shown and saved.
// Offscreen unless QT_QPA_PLATFORM says otherwise; every file lives in a scratch folder.

#include "core/ClipCoding.h"
#include "core/HistoryFile.h"
#include "core/HistoryLaunchRead.h"
#include "interface/HistoryListView.h"
#include "interface/HistoryModel.h"
#include "platform/Defaults.h"
#include "platform/Pasteboard.h"
#include "shell/TezmorinMain.h"

#include "BenchMain.h"
#include "ShortClips.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <sys/stat.h>

namespace {

using namespace tz;

constexpr int historyClips = 1000000;
constexpr int captures = 10;
// Long enough for a launch on a million clips on a loaded machine.
constexpr int childDeadlineMs = 600000;
// After the list shows the whole history: the launch's heaps are handed back by then.
constexpr int launchSettleMs = HistoryLaunchRead::releaseScratchDelayMs + 1000;
// Resident memory counts as steady once it moved less than this over a second.
constexpr qint64 steadyBytes = qint64(1) << 20;
const char* const probeVariable = "TZ_RESIDENT_PROBE";

// Resident memory from /proc/self/smaps_rollup: all of it and its anonymous part, in bytes.
struct Resident {
    qint64 total = 0;
    qint64 anonymous = 0;
};

Resident resident()
{
    Resident figures;
    QFile rollup(QStringLiteral("/proc/self/smaps_rollup"));
    if (!rollup.open(QIODevice::ReadOnly))
        return figures;
    for (const QByteArray& line : rollup.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 2 && fields[0] == "Rss:")
            figures.total = fields[1].toLongLong() * 1024;
        else if (fields.size() >= 2 && fields[0] == "Anonymous:")
            figures.anonymous = fields[1].toLongLong() * 1024;
    }
    return figures;
}

qint64 inodeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? qint64(info.st_ino) : -1;
}

// The child's side: waits until the history list holds the whole history and the
// launch has settled, then copies text clips one after the other as another
// program would, and prints one line per figure: "<resident> <anonymous> <ms>",
// the launch's first (its ms 0), then one after each capture, and last the peak.
class ResidentProbe : public QObject {
public:
    explicit ResidentProbe(QString historyPath) : m_historyPath(std::move(historyPath))
    {
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, &ResidentProbe::step);
        timer->start(10);
    }

private:
    enum class Phase { Launching, Settling, Capturing, AfterCapture };

    void step()
    {
        switch (m_phase) {
        case Phase::Launching:
            if (const HistoryModel* model = findModel(); model && model->rowCount() == historyClips)
                enter(Phase::Settling);
            break;
        case Phase::Settling:
            if (m_since.elapsed() >= launchSettleMs && steady()) {
                print(0);
                copy();
            }
            break;
        case Phase::Capturing:
            if (inodeOf(m_historyPath) != m_inode && shows(m_text)) {
                m_captureMs = double(m_since.nsecsElapsed()) / 1e6;
                enter(Phase::AfterCapture);
            }
            break;
        case Phase::AfterCapture:
            if (steady()) {
                print(m_captureMs);
                if (++m_captured < captures)
                    copy();
                else
                    finish();
            }
            break;
        }
    }

    void enter(Phase phase)
    {
        m_phase = phase;
        m_since.start();
        m_sampled.invalidate();
    }

    // The resident memory moved less than steadyBytes over the last second.
    bool steady()
    {
        if (m_sampled.isValid() && m_sampled.elapsed() < 1000)
            return false;
        const qint64 now = resident().total;
        const bool still = m_sampled.isValid() && std::abs(now - m_sample) < steadyBytes;
        m_sample = now;
        m_sampled.start();
        return still;
    }

    const HistoryModel* findModel()
    {
        if (!m_list)
            for (QWidget* window : QApplication::topLevelWidgets())
                if ((m_list = window->findChild<HistoryListView*>()))
                    break;
        return m_list ? m_list->historyModel() : nullptr;
    }

    // The list's newest row holds `text`, whichever end it is shown at.
    bool shows(const QString& text)
    {
        const HistoryModel* model = findModel();
        for (const int row : {0, model->rowCount() - 1})
            if (const Clip* clip = model->clipAt(row); clip && clip->searchableText() == text)
                return true;
        return false;
    }

    void copy()
    {
        m_text = QStringLiteral("resident capture %1").arg(m_captured);
        m_inode = inodeOf(m_historyPath);
        enter(Phase::Capturing);
        Pasteboard::general()->write({PasteboardItem{{{QStringLiteral("public.utf8-plain-text"), m_text.toUtf8()}}}});
    }

    static void print(double ms)
    {
        const Resident figures = resident();
        std::printf("%lld %lld %f\n", static_cast<long long>(figures.total), static_cast<long long>(figures.anonymous), ms);
    }

    static void finish()
    {
        std::printf("%lld 0 0\n", static_cast<long long>(processStatusBytes("VmHWM:")));
        std::fflush(stdout);
        std::_Exit(0);  // the figures are taken: no teardown of the history
    }

    const QString m_historyPath;
    Phase m_phase = Phase::Launching;
    QElapsedTimer m_since;
    QElapsedTimer m_sampled;
    qint64 m_sample = 0;
    HistoryListView* m_list = nullptr;
    QString m_text;
    qint64 m_inode = -1;
    int m_captured = 0;
    double m_captureMs = 0;
};

// Installed as the child's QApplication is made, when the parent asked for it.
void installProbe()
{
    const QString historyPath = qEnvironmentVariable(probeVariable);
    if (historyPath.isEmpty())
        return;
    new ResidentProbe(historyPath);
    // A child that never gets there ends with nothing printed.
    QTimer::singleShot(childDeadlineMs, qApp, [] { std::_Exit(1); });
}
Q_COREAPP_STARTUP_FUNCTION(installProbe)

QString scratchRoot;

// The data folder with the history and the config folder with its limit.
QString writeHistory()
{
    const QString root = scratchRoot + QStringLiteral("/resident");
    std::mt19937 random(historyClips);
    std::vector<Clip> clips;
    clips.reserve(historyClips);
    for (int i = 0; i < historyClips; ++i)
        clips.push_back(shortClip(random, i));
    if (const auto saved = HistoryFile::save(root + QStringLiteral("/data/Tezmorin/history.json"),
                                             ClipCoding::encodeClips(clips));
        !saved)
        qFatal("history not saved: %s", qPrintable(saved.error().detail));
    Defaults(root + QStringLiteral("/config/Tezmorin/Tezmorin.conf")).setInteger(QStringLiteral("historyLimit"), historyClips);
    return root;
}

// One launch with its captures on a fresh copy of the history: its printed lines.
std::optional<QList<QByteArray>> launchOnce(const QString& root)
{
    const QString history = root + QStringLiteral("/data/Tezmorin/history.json");
    const QString run = root + QStringLiteral("/run");
    QDir(run).removeRecursively();
    QDir().mkpath(run + QStringLiteral("/data/Tezmorin"));
    QDir().mkpath(run + QStringLiteral("/runtime"));
    QFile::setPermissions(run + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::copy(history, run + QStringLiteral("/data/Tezmorin/history.json"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), run);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), run + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), run + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), run + QStringLiteral("/runtime"));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QLatin1String(probeVariable), run + QStringLiteral("/data/Tezmorin/history.json"));
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--launch-child")});
    if (!child.waitForFinished(childDeadlineMs + 10000) || child.exitCode() != 0)
        return std::nullopt;
    const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
    if (lines.size() != captures + 2)
        return std::nullopt;
    return lines;
}

void BM_ResidentAfterCaptures(benchmark::State& state)
{
    static const QString root = writeHistory();
    constexpr int first = captures / 2;
    double perCapture = 0, growthFirst = 0, launchAnon = 0, launchFile = 0, peak = 0;
    for (auto _ : state) {
        const std::optional<QList<QByteArray>> lines = launchOnce(root);
        if (!lines) {
            state.SkipWithError("the application did not report its memory");
            break;
        }
        const auto field = [&](int line, int index) { return lines->at(line).split(' ').value(index).toDouble(); };
        double captureMs = 0;
        for (int i = 1; i <= captures; ++i)
            captureMs += field(i, 2);
        state.SetIterationTime(captureMs / captures / 1e3);
        perCapture += (field(captures, 1) - field(first, 1)) / (captures - first) / 1e6;
        growthFirst += (field(first, 1) - field(0, 1)) / 1e6;
        launchAnon += field(0, 1) / 1e6;
        launchFile += (field(0, 0) - field(0, 1)) / 1e6;
        peak = std::max(peak, field(captures + 1, 0) / 1e6);
    }
    const double rounds = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["anon_per_capture_MB"] = perCapture / rounds;
    state.counters["anon_first_captures_MB"] = growthFirst / rounds;
    state.counters["launch_anon_MB"] = launchAnon / rounds;
    state.counters["launch_file_MB"] = launchFile / rounds;
    state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_ResidentAfterCaptures)->Name("ResidentAfterCaptures/short/1000000")->Unit(benchmark::kMillisecond)
    ->UseManualTime()->Iterations(2);

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--launch-child") == 0)
        return TezmorinMain::main(argc, argv, {});
    return runBenchmarks<QApplication>(argc, argv, [](const QString& scratch) { scratchRoot = scratch; });
}
