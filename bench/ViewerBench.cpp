// The viewer: Space to the first paint of "Loading…" and to the first paint of
// the content, for a 6000 × 4000 JPEG and a 10 MB text; a text of one line of
// 1.1 MB going in (the longest hold of the GUI thread, and the time to all of
// it); the same for an HTML table of as many cells as the viewer shows as a
// grid; and zooming a 6000 × 4000 picture (each step's hold, and the longest).
// Offscreen unless QT_QPA_PLATFORM says otherwise.

#include "platform/PictureBudget.h"
#include "platform/TypeIdentifier.h"
#include "interface/RichTextInserter.h"
#include "shell/QuickLookController.h"
#include "shell/QuickLookText.h"
#include "shell/ZoomImageScrollView.h"

#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImageReader>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace {

using namespace tz;

Clip pictureClip;
Clip textClip;
Clip longLineClip;
Clip tableClip;

QImage photo()
{
    QImage image(QSize(6000, 4000), QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(QPointF(0, 0), QPointF(6000, 4000));
    gradient.setColorAt(0, QColor(0xAF, 0x52, 0xDE));
    gradient.setColorAt(1, QColor(0x00, 0x7A, 0xFF));
    painter.fillRect(image.rect(), gradient);
    return image;
}

void makeClips()
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "jpeg").write(photo());
    Payload::Representations picture;
    picture.insert(Type::jpeg, jpeg);
    pictureClip = Clip::make({Payload(picture)}, QStringLiteral("Bench"));
    QByteArray text;
    const QByteArray line = "A line of a long text that someone copied, with some words in it.\n";
    while (text.size() < 10 * 1000 * 1000)
        text += line;
    Payload::Representations plain;
    plain.insert(Type::string, text);
    textClip = Clip::make({Payload(plain)}, QStringLiteral("Bench"));
    // One line without a space: the hardest case for line breaking.
    Payload::Representations oneLine;
    oneLine.insert(Type::string, QByteArray("abcdefghij").repeated(110000));
    longLineClip = Clip::make({Payload(oneLine)}, QStringLiteral("Bench"));
    // The largest table shown as a grid: Qt lays a table out whole.
    const int columns = 5;
    QByteArray table = "<table border=\"1\">";
    for (int row = 0; row < int(RichTextInserter::maxGridCells) / columns; ++row) {
        table += "<tr>";
        for (int column = 0; column < columns; ++column)
            table += "<td>cell " + QByteArray::number(row) + ", " + QByteArray::number(column) + "</td>";
        table += "</tr>";
    }
    Payload::Representations html;
    html.insert(Type::html, table + "</table>");
    tableClip = Clip::make({Payload(html)}, QStringLiteral("Bench"));
}

// Counts the paints of a window's widgets.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

template<typename Done>
void spinUntil(Done done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// Space to the first paint of "Loading…", and to the first paint of the content.
void spaceToPaint(benchmark::State& state, const Clip& clip, bool image)
{
    QWidget owner;
    owner.setGeometry(300, 100, 476, 560);
    owner.show();
    QuickLookController viewer;
    viewer.setOwner(&owner);
    PaintCounter counter;
    double loading = 0, content = 0, slowest = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        viewer.show(clip, std::nullopt, false);
        QWidget* panel = viewer.panel();
        for (QWidget* widget : panel->findChildren<QWidget*>())
            widget->installEventFilter(&counter);
        panel->installEventFilter(&counter);
        counter.paints = 0;
        spinUntil([&] { return counter.paints > 0; });
        const double first = timer.nsecsElapsed() / 1e6;
        const auto installed = [&] {
            if (image)
                return viewer.imageScroll() != nullptr;
            return viewer.panel()->windowTitle() == QLatin1String("Quick Look")
                   && !viewer.panel()->findChildren<QWidget*>(QStringLiteral("qt_scrollarea_viewport")).isEmpty();
        };
        spinUntil(installed);
        for (QWidget* widget : panel->findChildren<QWidget*>())
            widget->installEventFilter(&counter);
        counter.paints = 0;
        QElapsedTimer hold;
        hold.start();
        spinUntil([&] { return counter.paints > 0; });
        slowest = std::max(slowest, hold.nsecsElapsed() / 1e6);
        const double shown = timer.nsecsElapsed() / 1e6;
        state.SetIterationTime(shown / 1000);
        loading += first;
        content += shown;
        viewer.dismiss(false);
        QCoreApplication::processEvents();
    }
    state.counters["loading_paint_ms"] = loading / state.iterations();
    state.counters["content_paint_ms"] = content / state.iterations();
}

void BM_SpaceToPaintJpeg6000x4000(benchmark::State& state) { spaceToPaint(state, pictureClip, true); }
BENCHMARK(BM_SpaceToPaintJpeg6000x4000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SpaceToPaintText10MB(benchmark::State& state) { spaceToPaint(state, textClip, false); }
BENCHMARK(BM_SpaceToPaintText10MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A text from Space until all of it is in the view; each turn of the event
// loop while it goes in is a hold of the GUI thread, and the longest is what a
// user feels.
void allTextIn(benchmark::State& state, const Clip& clip)
{
    QWidget owner;
    owner.setGeometry(300, 100, 476, 560);
    owner.show();
    QuickLookController viewer;
    viewer.setOwner(&owner);
    double longest = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        viewer.show(clip, std::nullopt, false);
        QuickLookText* text = nullptr;
        while (timer.elapsed() < 120000 && !(text && text->isComplete())) {
            QElapsedTimer hold;
            hold.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            // From the text view on: before it, the panel's first show is measured by the benchmarks above.
            if (text)
                longest = std::max(longest, hold.nsecsElapsed() / 1e6);
            text = viewer.panel()->findChild<QuickLookText*>();
        }
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        viewer.dismiss(false);
        QCoreApplication::processEvents();
    }
    state.counters["longest_hold_ms"] = longest;
}

// A one-line text of 1.1 MB.
void BM_LongLineText1_1MB(benchmark::State& state) { allTextIn(state, longLineClip); }
BENCHMARK(BM_LongLineText1_1MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// An HTML table of as many cells as the viewer shows as a grid.
void BM_HtmlTableAtTheGridLimit(benchmark::State& state) { allTextIn(state, tableClip); }
BENCHMARK(BM_HtmlTableAtTheGridLimit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// One zoom step and its repaint, as the GUI thread holds for them; smooth
// copies made meanwhile on worker threads are painted as they arrive.
void BM_ZoomStep6000x4000(benchmark::State& state)
{
    ZoomImageScrollView view;
    view.resize(820, 640);
    view.show();
    const QImage image = photo();
    view.setImage(image, image.size(), view.devicePixelRatioF());
    view.fitImage();
    view.viewport()->repaint();
    double longest = 0;
    bool in = true;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        view.setZoom(in ? view.magnification() * 1.25 : view.magnification() / 1.25);
        view.viewport()->repaint();
        const double hold = timer.nsecsElapsed() / 1e6;
        longest = std::max(longest, hold);
        state.SetIterationTime(hold / 1000);
        if (view.magnification() > 4)
            in = false;
        else if (view.magnification() < 0.05)
            in = true;
        // Whatever arrived meanwhile is painted too, and counts as a hold.
        QElapsedTimer events;
        events.start();
        QCoreApplication::processEvents();
        longest = std::max(longest, events.nsecsElapsed() / 1e6);
    }
    state.counters["longest_hold_ms"] = longest;
}
BENCHMARK(BM_ZoomStep6000x4000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace

int main(int argc, char** argv)
{
    return runBenchmarks<QApplication>(argc, argv, [](const QString&) {
        QImageReader::setAllocationLimit(imageAllocationLimitMiB);
        makeClips();
    });
}
