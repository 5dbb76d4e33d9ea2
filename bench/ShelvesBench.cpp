// The two shelves with large content: the preview shelf showing a 10 MB text,
// a 6000 × 4000 JPEG and an RTFD with 50 pictures (time to the first paint
// after the focus changes, and the longest single stretch of GUI-thread work
// until the content is shown), a rich preview decoding the pictures in its text,
// and the stack shelf with 10,000 stacked clips (building it with its first
// paint, and one reorder with its repaint).
// Runs on Qt's offscreen platform; painting goes to an image.

#include "core/Store.h"
#include "interface/PayloadImage.h"
#include "interface/PreviewText.h"
#include "interface/PreviewView.h"
#include "interface/RichPreview.h"
#include "interface/StackView.h"
#include "platform/Defaults.h"
#include "platform/Pasteboard.h"
#include "richtext/RichTextFormat.h"
#include "platform/TypeIdentifier.h"

#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QThread>
#include <QThreadPool>

#include <memory>

namespace {

using namespace tz;

std::unique_ptr<Store> emptyStore()
{
    return std::make_unique<Store>(Store::Mode::Transient, Pasteboard::withName(QStringLiteral("Tezmorin.ShelvesBench")),
                                   Defaults::standard(), std::nullopt);
}

Clip clipOf(const QString& type, const QByteArray& bytes)
{
    Payload::Representations representations;
    representations.insert(type, bytes);
    return Clip::make({Payload(representations)}, QStringLiteral("Benchmark"));
}

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

QImage gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QLinearGradient fill(0, 0, width, height);
    fill.setColorAt(0, QColor(0xe8, 0xba, 0xad));
    fill.setColorAt(1, QColor(0x29, 0x47, 0x4f));
    QPainter(&image).fillRect(image.rect(), fill);
    return image;
}

QByteArray tenMegabytesOfText()
{
    QByteArray line = "The quick brown fox jumps over the lazy dog, line after line of a long log. ";
    QByteArray text;
    text.reserve(10 * 1024 * 1024);
    while (text.size() < 10 * 1024 * 1024)
        text += line + '\n';
    return text;
}

QByteArray rtfdWithPictures(int count)
{
    const QByteArray picture = encoded(gradient(400, 300), "png");
    RichText text;
    for (int i = 0; i < count; ++i) {
        text.appendText(QStringLiteral("Picture %1 ").arg(i), {});
        text.appendAttachment({QStringLiteral("image%1.png").arg(i), picture, {}});
    }
    return *RichTextFormat::writeFlatRtfd(text);
}

void paint(QWidget& view, QImage& image)
{
    image.fill(Qt::transparent);
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
}

bool contentReady(const PreviewView& view)
{
    for (QWidget* shown : view.presentations()) {
        if (auto* text = qobject_cast<PreviewText*>(shown); text && !text->isReady())
            return false;
        if (auto* image = shown->findChild<PayloadImage*>(); image && image->state() == PayloadImage::State::Decoding)
            return false;
        if (auto* rich = qobject_cast<RichPreview*>(shown); rich && rich->toPlainText().isEmpty())
            return false;
    }
    return true;
}

// Focus the clip and paint (the first paint), then turn the event loop with a
// paint per turn until the content is in; each turn is one hold of the GUI thread.
void preview(benchmark::State& state, const Clip& clip)
{
    const std::unique_ptr<Store> store = emptyStore();
    store->setClips({clip});
    PreviewView view(store.get());
    view.resize(225, 460);
    QImage image(225, 460, QImage::Format_ARGB32_Premultiplied);
    paint(view, image);
    double firstPaint = 0, longest = 0, total = 0;
    for (auto _ : state) {
        store->setFocus(std::nullopt);
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        store->setFocus(clip.id);
        paint(view, image);
        const double first = timer.nsecsElapsed() / 1e6;
        double hold = first;
        while (!contentReady(view)) {
            QThread::msleep(1);
            QElapsedTimer turn;
            turn.start();
            QApplication::processEvents();
            paint(view, image);
            hold = std::max(hold, turn.nsecsElapsed() / 1e6);
        }
        // The turn that shows the content, laid out and painted.
        QElapsedTimer last;
        last.start();
        QApplication::processEvents();
        paint(view, image);
        hold = std::max(hold, last.nsecsElapsed() / 1e6);
        firstPaint = std::max(firstPaint, first);
        longest = std::max(longest, hold);
        total += timer.nsecsElapsed() / 1e6;
    }
    state.counters["first_paint_ms"] = firstPaint;
    state.counters["longest_hold_ms"] = longest;
    state.counters["until_shown_ms"] = total / double(state.iterations());
}

void previewText(benchmark::State& state) { preview(state, clipOf(Type::string, tenMegabytesOfText())); }
BENCHMARK(previewText)->Iterations(3)->Unit(benchmark::kMillisecond);

void previewJpeg(benchmark::State& state)
{
    static const QByteArray jpeg = encoded(gradient(6000, 4000), "jpeg");
    preview(state, clipOf(Type::jpeg, jpeg));
}
BENCHMARK(previewJpeg)->Iterations(3)->Unit(benchmark::kMillisecond);

void previewRtfd(benchmark::State& state)
{
    preview(state, clipOf(Type::rtfd, rtfdWithPictures(int(state.range(0)))));
}
BENCHMARK(previewRtfd)->Arg(50)->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond);

// The history splits an RTFD of pictures into parts, so the shelf shows the
// pictures in a text only for an RTFD kept whole: here its preview is made
// directly, and timed until its document, pictures decoded, is shown.
void richPreviewPictures(benchmark::State& state)
{
    const QByteArray rtfd = rtfdWithPictures(int(state.range(0)));
    for (auto _ : state) {
        RichPreview preview(rtfd);
        while (preview.toPlainText().isEmpty()) {
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::sendPostedEvents();
        }
    }
}
BENCHMARK(richPreviewPictures)->Arg(50)->Arg(1000)->Unit(benchmark::kMillisecond);

std::unique_ptr<Store> stackOf(int count)
{
    std::unique_ptr<Store> store = emptyStore();
    std::vector<Clip> clips;
    OrderedSelection selection;
    for (int i = 0; i < count; ++i) {
        clips.push_back(clipOf(Type::string, "Stacked clip " + QByteArray::number(i)));
        selection.ids.push_back(clips.back().id);
    }
    store->setClips(std::move(clips));
    store->setSelection(std::move(selection));
    return store;
}

// Building the stack shelf over 10,000 stacked clips and painting it once.
void stackShelf(benchmark::State& state)
{
    const std::unique_ptr<Store> store = stackOf(int(state.range(0)));
    QImage image(225, 460, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        StackView view(store.get());
        view.resize(225, 460);
        paint(view, image);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(stackShelf)->Arg(10000)->Unit(benchmark::kMillisecond);

// One reorder in a stack of 10,000 (the last clip to the top), with the repaint.
void stackReorder(benchmark::State& state)
{
    const std::unique_ptr<Store> store = stackOf(int(state.range(0)));
    StackView view(store.get());
    view.resize(225, 460);
    QImage image(225, 460, QImage::Format_ARGB32_Premultiplied);
    paint(view, image);
    for (auto _ : state) {
        store->moveSelection(store->selection().ids.back(), 0);
        paint(view, image);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(stackReorder)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return runBenchmarks<QApplication>(argc, argv, [](const QString&) {});
}
