// Read and write figures of the rich-text layer: a 1 MB RTF, an RTFD with two
// 1 MB images, HTML of the same, and 1 MB of a web page's HTML (headings,
// paragraphs, lists and tables, kept with their layout). Reports bytes per
// second of the document.
#include "richtext/FlatRtfd.h"
#include "richtext/HtmlReader.h"
#include "richtext/HtmlWriter.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

using namespace tz;

// About 1 MB of text in styled runs, some of it outside ASCII.
RichText megabyteText()
{
    RichText text;
    const QString words[] = {QStringLiteral("Lorem ipsum dolor sit amet, "), QStringLiteral("consectetur café "),
                             QStringLiteral("adipiscing 中文 elit. "), QStringLiteral("Sed do eiusmod\n")};
    TextStyle plain;
    plain.pointSize = 13;
    TextStyle bold = plain;
    bold.bold = true;
    TextStyle colored = plain;
    colored.color = Rgb{200, 20, 20};
    const TextStyle* styles[] = {&plain, &bold, &plain, &colored};
    for (int i = 0; text.length() < 1'000'000; ++i)
        text.appendText(words[i % 4], *styles[i % 4]);
    return text;
}

// Two attachments of 1 MB each (random bytes after a PNG signature: the
// layer copies attachment bytes and never decodes them, except HTML's PNG check).
RichText twoMegabyteImages()
{
    RichText text = RichText::plain(QStringLiteral("before "));
    for (int i = 0; i < 2; ++i) {
        QByteArray bytes(1 << 20, Qt::Uninitialized);
        QRandomGenerator generator(i + 1);
        generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        bytes.replace(0, 8, "\x89PNG\r\n\x1a\n");
        text.appendAttachment(TextAttachment{QStringLiteral("image.png"), bytes, QSizeF(640, 480)});
        text.appendText(QStringLiteral(" between "), {});
    }
    return text;
}

void report(benchmark::State& state, qsizetype bytes)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["document_bytes"] = double(bytes);
}

void RtfWrite1MB(benchmark::State& state)
{
    const RichText text = megabyteText();
    qsizetype size = 0;
    for (auto _ : state)
        size = RtfWriter::write(text).size();
    report(state, size);
}
BENCHMARK(RtfWrite1MB)->Unit(benchmark::kMillisecond);

void RtfRead1MB(benchmark::State& state)
{
    const QByteArray rtf = RtfWriter::write(megabyteText());
    for (auto _ : state)
        benchmark::DoNotOptimize(RtfReader::read(rtf));
    report(state, rtf.size());
}
BENCHMARK(RtfRead1MB)->Unit(benchmark::kMillisecond);

void RtfdWriteTwoImages(benchmark::State& state)
{
    const RichText text = twoMegabyteImages();
    qsizetype size = 0;
    for (auto _ : state)
        size = FlatRtfd::write(text)->size();
    report(state, size);
}
BENCHMARK(RtfdWriteTwoImages)->Unit(benchmark::kMillisecond);

void RtfdReadTwoImages(benchmark::State& state)
{
    const QByteArray rtfd = *FlatRtfd::write(twoMegabyteImages());
    for (auto _ : state)
        benchmark::DoNotOptimize(FlatRtfd::read(rtfd));
    report(state, rtfd.size());
}
BENCHMARK(RtfdReadTwoImages)->Unit(benchmark::kMillisecond);

void HtmlWriteTwoImages(benchmark::State& state)
{
    const RichText text = twoMegabyteImages();
    qsizetype size = 0;
    for (auto _ : state)
        size = HtmlWriter::write(text).size();
    report(state, size);
}
BENCHMARK(HtmlWriteTwoImages)->Unit(benchmark::kMillisecond);

void HtmlWrite1MB(benchmark::State& state)
{
    const RichText text = megabyteText();
    qsizetype size = 0;
    for (auto _ : state)
        size = HtmlWriter::write(text).size();
    report(state, size);
}
BENCHMARK(HtmlWrite1MB)->Unit(benchmark::kMillisecond);

void HtmlRead1MB(benchmark::State& state)
{
    const QByteArray html = HtmlWriter::write(megabyteText());
    for (auto _ : state)
        benchmark::DoNotOptimize(HtmlReader::read(html));
    report(state, html.size());
}
BENCHMARK(HtmlRead1MB)->Unit(benchmark::kMillisecond);

// About 1 MB of a web page: sections of a heading, styled paragraphs, a list and a table.
QByteArray webPage()
{
    QByteArray html = "<!DOCTYPE html><html><body>";
    for (int section = 0; html.size() < 1'000'000; ++section) {
        html += "<h2>Section " + QByteArray::number(section) + "</h2>";
        html += "<p style=\"margin-top:0;margin-bottom:8px\">Lorem <b>ipsum</b> dolor sit amet, consectetur "
                "<a href=\"https://example.com/\">adipiscing</a> elit, sed do eiusmod tempor.</p>";
        html += "<ul><li>first point</li><li>second <i>point</i></li></ul>";
        html += "<table border=\"1\"><tr><th>name</th><th>count</th></tr>";
        for (int row = 0; row < 8; ++row)
            html += "<tr><td style=\"padding:2px 3px\">item " + QByteArray::number(row) + "</td><td>"
                    + QByteArray::number(row * 7) + "</td></tr>";
        html += "</table>";
    }
    return html + "</body></html>";
}

void HtmlReadWebPage1MB(benchmark::State& state)
{
    const QByteArray html = webPage();
    for (auto _ : state)
        benchmark::DoNotOptimize(HtmlReader::read(html));
    report(state, html.size());
}
BENCHMARK(HtmlReadWebPage1MB)->Unit(benchmark::kMillisecond);

// Hostile tag soup that gumbo handles in quadratic time: how long the reader
// takes to give up (its budget is one second of CPU time per megabyte, at least one).
void HtmlReadHostileNesting(benchmark::State& state)
{
    QByteArray html;
    for (int i = 0; i < 200'000; ++i)
        html += "<div>";
    html += "x";
    for (auto _ : state)
        benchmark::DoNotOptimize(HtmlReader::read(html));
    report(state, html.size());
}
BENCHMARK(HtmlReadHostileNesting)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
