// The settings window: its first open (making the window with its view and the
// General page, through to the first paint) and switching tabs (the tab action,
// the new page built and painted). Runs on Qt's offscreen platform; painting
// goes to an image, as a first frame would.

#include "core/Store.h"
#include "platform/Defaults.h"
#include "platform/LoginSetting.h"
#include "platform/Pasteboard.h"
#include "platform/ShortcutManager.h"
#include "settings/SettingsView.h"
#include "settings/SettingsWindow.h"
#include "settings/SettingsWindowFactory.h"

#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <memory>

namespace {

using namespace tz;

// What the delegate hands the factory: a store, a shortcut that registers
// nothing, and a login item in the scratch folder.
struct Objects {
    std::shared_ptr<Defaults> defaults = Defaults::suite(QStringLiteral("Tezmorin.SettingsBench"));
    Store store{Store::Mode::Transient, Pasteboard::withName(QStringLiteral("Tezmorin.SettingsBench")), defaults,
                std::nullopt};
    ShortcutManager shortcut{defaults, false};
    LoginSetting login;
};

void paint(QWidget& window, QImage& image)
{
    image.fill(Qt::transparent);
    window.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
}

void firstOpen(benchmark::State& state)
{
    Objects objects;
    QImage image(SettingsWindow::fullSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        const std::unique_ptr<SettingsWindow> window
            = SettingsWindowFactory::make(&objects.store, &objects.shortcut, &objects.login);
        paint(*window, image);
        benchmark::DoNotOptimize(image.bits());
    }
}
// The very first window of the process also pays for loading the fonts and
// the first palette; it runs first, once.
BENCHMARK(firstOpen)->Name("firstOpen/cold")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(firstOpen)->Unit(benchmark::kMillisecond);

// Each iteration moves to the next tab, round the four.
void tabSwitch(benchmark::State& state)
{
    Objects objects;
    const std::unique_ptr<SettingsWindow> window
        = SettingsWindowFactory::make(&objects.store, &objects.shortcut, &objects.login);
    QImage image(SettingsWindow::fullSize, QImage::Format_ARGB32_Premultiplied);
    paint(*window, image);
    int next = 1;
    for (auto _ : state) {
        window->view()->selectTab(SettingsView::tabNames.at(next));
        paint(*window, image);
        benchmark::DoNotOptimize(image.bits());
        next = (next + 1) % int(SettingsView::tabNames.size());
    }
}
BENCHMARK(tabSwitch)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return runBenchmarks<QApplication>(argc, argv, [](const QString&) {});
}
