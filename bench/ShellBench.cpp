// The application shell: launch until the main window shows, over a history of
// 10,000 clips on disk, and showing and hiding the window set. Offscreen unless
// QT_QPA_PLATFORM says otherwise; every file lives in a scratch folder.

#include "core/Store.h"
#include "platform/Defaults.h"
#include "platform/DisplayIdentity.h"
#include "platform/LoginItem.h"
#include "platform/Pasteboard.h"
#include "shell/AppDelegate.h"

#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>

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

}  // namespace

int main(int argc, char** argv)
{
    return runBenchmarks<QApplication>(argc, argv, [](const QString& scratch) {
        scratchFolder = scratch;
        writeHistory();
    });
}
