// The main window's history list at large histories: building the view and
// painting its first screen of rows, and re-filtering while a query is typed.
// Runs on Qt's offscreen platform; painting goes to an image.

#include "core/Store.h"
#include "interface/HistoryListView.h"
#include "interface/HistoryModel.h"
#include "interface/MainView.h"
#include "platform/Defaults.h"
#include "platform/Pasteboard.h"
#include "platform/TypeIdentifier.h"

#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <memory>

namespace {

using namespace tz;

std::unique_ptr<Store> storeWith(int count)
{
    auto store = std::make_unique<Store>(Store::Mode::Transient, Pasteboard::withName(QStringLiteral("Tezmorin.InterfaceBench")),
                                         Defaults::standard(), std::nullopt);
    std::vector<Clip> clips;
    clips.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        Payload::Representations representations;
        representations.insert(Type::string,
                               QStringLiteral("Clip number %1 with some words to search").arg(i).toUtf8());
        clips.push_back(Clip::make({Payload(representations)}, QStringLiteral("Benchmark")));
    }
    store->setClips(std::move(clips));
    return store;
}

void paint(QWidget& view, QImage& image)
{
    image.fill(Qt::transparent);
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
}

// Constructing the main view (its list snapshot included) and painting it once.
void firstScreen(benchmark::State& state)
{
    const std::unique_ptr<Store> store = storeWith(int(state.range(0)));
    QImage image(MainView::viewWidth, MainView::viewHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        MainView view(store.get());
        paint(view, image);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(firstScreen)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One keystroke: the query grows by a character, the list takes a new snapshot
// and the list repaints.
void typing(benchmark::State& state)
{
    const std::unique_ptr<Store> store = storeWith(int(state.range(0)));
    MainView view(store.get());
    QImage image(MainView::viewWidth, MainView::viewHeight, QImage::Format_ARGB32_Premultiplied);
    const QString typed = QStringLiteral("number 9999");
    int length = 0;
    for (auto _ : state) {
        length = length % typed.size() + 1;
        store->setQuery(typed.left(length));
        view.list()->historyModel()->refreshNow();
        paint(*view.list(), image);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(typing)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return runBenchmarks<QApplication>(argc, argv, [](const QString&) {});
}
