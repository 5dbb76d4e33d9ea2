/*
 * Tests the preview shelf in several parts: byte-count and date formatting, and file properties
 * read from the filesystem. It also covers the choice of presentation for a payload, image
 * properties from headers, and bounded image decoding. Further tests cover cut-short long text and
 * rich-text decoding where only the newest result is kept. Background work goes through the global
 * thread pool or BackgroundWork's executor. drain() flushes it, and HeldJobs swaps the executor so
 * a test runs queued jobs in its own order. View tests call build() and then focus(), and inspect
 * the resulting presentations, buttons and emitted signals.
 */
#include "InterfaceFixture.h"
#include "core/TestClips.h"
#include "QtPrinters.h"
#include "TestImages.h"
#include "interface/FileFormatting.h"
#include "interface/FileIcon.h"
#include "interface/FilePreview.h"
#include "interface/IconTheme.h"
#include "interface/PayloadImage.h"
#include "interface/PreviewText.h"
#include "interface/PreviewView.h"
#include "interface/PrimaryButton.h"
#include "interface/RichPreview.h"
#include "interface/SymbolButton.h"
#include "interface/ThemedLabel.h"
#include "platform/BackgroundWork.h"
#include "platform/Pasteboard.h"
#include "platform/PictureBudget.h"
#include "richtext/RichTextFormat.h"
#include "platform/TypeIdentifier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QThreadPool>

#include <cmath>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tz {
namespace {

using TestClips::fileClip;
using TestClips::imageClip;
using TestClips::payload;
using TestClips::textClip;

// Each round waits for the pool and then delivers posted events. Repeating the round lets work
// started by those events finish too, up to three levels deep.
void drain()
{
    for (int round = 0; round < 3; ++round) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The program's allocation limit for one decode while it lives: Qt's default
// would refuse the picture bombs before any budget of ours could.
struct ProgramAllocationLimit {
    // qtLimit is initialised before the constructor body runs, so it captures Qt's previous limit.
    // The destructor puts that value back.
    ProgramAllocationLimit() { QImageReader::setAllocationLimit(imageAllocationLimitMiB); }
    ~ProgramAllocationLimit() { QImageReader::setAllocationLimit(qtLimit); }
    const int qtLimit = QImageReader::allocationLimit();
};

// Dots per metre set the stated resolution: 2835 is about 72 dpi and 5669 about 144 dpi.
QByteArray pngAt(QSize size, int perMetre)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.setDotsPerMeterX(perMetre);
    image.setDotsPerMeterY(perMetre);
    return TestImages::encoded(image, "png");
}

TEST(FileFormattingTest, SizesReadAsFileManagersCountThem)
{
    // Units step by 1000, not 1024. So 999499 rounds to 999 KB, 999500 rounds up to 1 MB, 1048576
    // also reads 1 MB, and 1234567890 reads 1.23 GB.
    const std::pair<qint64, const char*> cases[] = {
        {0, "Zero KB"}, {1, "1 byte"}, {999, "999 bytes"}, {1000, "1 KB"}, {12345, "12 KB"},
        {999499, "999 KB"}, {999500, "1 MB"}, {1200000, "1.2 MB"}, {1048576, "1 MB"}, {1234567890, "1.23 GB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(FileFormatting::byteCount(bytes), QString::fromUtf8(text)) << bytes;
    const QDateTime time(QDate(2026, 12, 17), QTime(17, 5), Qt::LocalTime);
    EXPECT_EQ(FileFormatting::dateTime(time), QStringLiteral("Dec 17, 2026 at 5:05\u00a0PM"));
}

TEST(FilePropertiesTest, OnlyARegularFileHasASize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("big.bin")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Resizing gives the file 1,200,000 bytes without writing them.
    file.resize(1200000);
    file.close();
    const FileProperties regular = FileProperties::read(file.fileName());
    EXPECT_EQ(regular.fileSize, 1200000);
    EXPECT_TRUE(regular.contentModificationDate);
    EXPECT_FALSE(regular.isFolder);

    const FileProperties folder = FileProperties::read(dir.path());
    EXPECT_TRUE(folder.isFolder);
    EXPECT_FALSE(folder.fileSize);

    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    // mkfifo creates a named pipe, which is not a regular file, so it must report no size.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const FileProperties pipe = FileProperties::read(fifo);  // a read would block: only stat is done
    EXPECT_FALSE(pipe.fileSize);
    EXPECT_TRUE(pipe.contentModificationDate);
    EXPECT_EQ(pipe.typeName, QStringLiteral("inode/fifo"));

    // /dev/zero is a character device and has no size either.
    const FileProperties device = FileProperties::read(QStringLiteral("/dev/zero"));
    EXPECT_FALSE(device.fileSize);

    // For a path that does not exist, the size and both dates stay empty.
    const FileProperties gone = FileProperties::read(dir.filePath(QStringLiteral("vanished.txt")));
    EXPECT_FALSE(gone.fileSize || gone.creationDate || gone.contentModificationDate);
}

// The type comes from the content where the name says nothing, and from the
// name alone where the file cannot be read.
TEST(FilePropertiesTest, TheTypeComesFromTheNameAndTheContent)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The names without an extension (noname, script) force the type to be found from the content.
    const struct {
        const char* name;
        QByteArray content;
        const char* type;
    } cases[] = {{"report.pdf", "%PDF-1.4\n", "application/pdf"},
                 {"build.sh", "#!/bin/sh\necho hi\n", "application/x-shellscript"},
                 {"noname", "%PDF-1.4\n", "application/pdf"},
                 {"script", "#!/bin/sh\necho hi\n", "application/x-shellscript"}};
    for (const auto& c : cases) {
        QFile file(dir.filePath(QLatin1String(c.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();
        EXPECT_EQ(FileProperties::read(file.fileName()).typeName, QLatin1String(c.type)) << c.name;
    }
    EXPECT_EQ(FileProperties::read(dir.path()).typeName, QStringLiteral("inode/directory"));
    // typeFromName never opens the file, so a missing PDF still types by extension, and a trailing
    // slash means a directory.
    EXPECT_EQ(FileIcon::typeFromName(dir.filePath(QStringLiteral("gone.pdf"))), QStringLiteral("application/pdf"));
    EXPECT_EQ(FileIcon::typeFromName(QStringLiteral("/gone/folder/")), QStringLiteral("inode/directory"));
}

TEST(PreviewViewRulesTest, ThePresentationIsTheFirstTestThatHolds)
{
    using P = PreviewView::Presentation;
    const QByteArray png = pngAt({4, 4}, 2835);
    const QByteArray file = QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt")).toString().toUtf8();
    struct Case {
        const char* name;
        Payload payload;
        P expected;
    };
    // Each case makes one earlier rule fail, so the first rule that holds decides: a file URL,
    // then RTFD, then an image, then text, and otherwise opaque.
    const Case cases[] = {
        {"a file wins over text and image", payload({{Type::fileURL, file}, {Type::string, "a"}, {Type::png, png}}),
         P::File},
        {"RTFD wins over an image", payload({{Type::rtfd, "x"}, {Type::png, png}}), P::Rich},
        {"an image", payload({{Type::png, png}, {Type::string, "caption"}}), P::Image},
        {"text", payload({{Type::string, "hello"}}), P::Text},
        {"a private type", payload({{QStringLiteral("com.example.private"), "\x01"}}), P::Opaque},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PreviewView::presentationFor(c.payload), c.expected) << c.name;
}

TEST(PreviewViewRulesTest, ImagePropertiesComeFromTheHeaders)
{
    using Rows = PreviewView::Rows;
    // 5669 dots per metre reads as 144 dpi. The BMP case expects no Resolution row at all.
    EXPECT_EQ(PreviewView::imageProperties(payload({{Type::png, pngAt({1200, 800}, 5669)}})),
              (Rows{{"Format", "PNG"}, {"Dimensions", "1200 × 800 px"}, {"Resolution", "144 dpi"}}));
    EXPECT_EQ(PreviewView::imageProperties(payload({{Type::bmp, TestImages::filled({30, 20}, Qt::red, "bmp")}})),
              (Rows{{"Format", "BMP"}, {"Dimensions", "30 × 20 px"}}))
        << "a format without a stated resolution";
    // Bytes that are no image give no rows, not partial ones.
    EXPECT_TRUE(PreviewView::imageProperties(payload({{Type::png, "\x01\x02\x03"}})).isEmpty());
}

TEST(PayloadImageTest, DecodesSmallAndShowsTheFallbackForBytesThatAreNoImage)
{
    // 1200×800 is scaled to a width of 1024, so the height is 1024·800/1200 ≈ 682.67, hence the
    // ±1.
    const QImage big = PayloadImage::decode(pngAt({1200, 800}, 2835));
    EXPECT_EQ(big.width(), 1024);
    EXPECT_NEAR(big.height(), 683, 1);
    // An image already within 1024 keeps its size.
    EXPECT_EQ(PayloadImage::decode(pngAt({300, 200}, 2835)).size(), QSize(300, 200));
    // The program's limit stays in force for the rest of this test. A 2048×1536 WebP decodes and
    // halves to 1024×768, while a 12000×12000 one yields a null image.
    const ProgramAllocationLimit limit;
    EXPECT_EQ(PayloadImage::decode(TestImages::oneColourWebp({2048, 1536})).size(), QSize(1024, 768))
        << "read whole within the shelf's budget, then scaled";
    EXPECT_TRUE(PayloadImage::decode(TestImages::oneColourWebp({12000, 12000})).isNull())
        << "read whole beyond the shelf's budget";

    // Construction starts decoding in the background, so the state reads Decoding until drain()
    // runs the job.
    PayloadImage corrupt(QByteArray("\x01\x02\x03"));
    EXPECT_EQ(corrupt.state(), PayloadImage::State::Decoding);
    drain();
    EXPECT_EQ(corrupt.state(), PayloadImage::State::Unavailable) << "no endless spinner";
}

TEST(PreviewTextTest, AVeryLongTextShowsItsBeginningAndSaysSo)
{
    // Three times the limit: the document keeps the first shownLimit characters, then a blank
    // line, then the remainder note.
    const QString text(PreviewText::shownLimit * 3, QLatin1Char('a'));
    const auto document = PreviewText::document(text);
    EXPECT_TRUE(document->toPlainText().startsWith(QString(PreviewText::shownLimit, QLatin1Char('a')) + "\n\n"));
    EXPECT_TRUE(document->toPlainText().endsWith(PreviewText::remainderNote(text.size())));
    EXPECT_EQ(PreviewText::remainderNote(60000), QStringLiteral("Showing the first 10,000 of 60,000 characters"));
    // A short text passes through unchanged, with no note.
    EXPECT_EQ(PreviewText::document(QStringLiteral("short\ntext"))->toPlainText(), QStringLiteral("short\ntext"));
}

// Jobs run when the test says, in the order it says.
struct HeldJobs {
    // Queued jobs run only when the test calls them, in any order it picks. The destructor hands
    // an empty function back to BackgroundWork.
    std::vector<std::function<void()>> jobs;
    HeldJobs()
    {
        BackgroundWork::setDefaultExecutor([this](std::function<void()> job) { jobs.push_back(std::move(job)); });
    }
    ~HeldJobs() { BackgroundWork::setDefaultExecutor({}); }
};

// Dereferences the optional result of writeFlatRtfd, so the input must encode.
QByteArray rtfd(const QString& text) { return *RichTextFormat::writeFlatRtfd(RichText::plain(text)); }

TEST(RichPreviewTest, OnlyTheLatestDecodingReachesTheView)
{
    HeldJobs held;
    RichPreview preview(rtfd(QStringLiteral("first")));
    // Updating with bytes equal to the current ones queues no second job.
    preview.updateData(rtfd(QStringLiteral("first")));
    EXPECT_EQ(held.jobs.size(), 1u) << "equal bytes decode once";
    preview.updateData(rtfd(QStringLiteral("second")));
    ASSERT_EQ(held.jobs.size(), 2u);
    // Runs the newer job first and the stale one last. The text still reads "second", so a
    // finished older decode does not overwrite a newer one.
    held.jobs[1]();
    QCoreApplication::sendPostedEvents();
    held.jobs[0]();  // the stale one finishes last
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(preview.toPlainText(), QStringLiteral("second"));

    // The broken preview's job is the last one queued. Running it leaves the text empty.
    RichPreview broken(QByteArray("not rtfd"));
    held.jobs.back()();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(broken.toPlainText().isEmpty());
}

TEST(RichPreviewTest, APictureBecomesAnImageInTheText)
{
    RichText text = RichText::plain(QStringLiteral("before "));
    text.appendAttachment({QStringLiteral("image.png"), pngAt({400, 200}, 2835), {}});
    text.appendText(QStringLiteral(" after"), TextStyle{});
    RichPreview preview(*RichTextFormat::writeFlatRtfd(text));
    drain();
    EXPECT_TRUE(preview.toPlainText().startsWith(QStringLiteral("before ")));
    EXPECT_TRUE(preview.toPlainText().endsWith(QStringLiteral(" after"))) << "the text goes on past the picture";
    EXPECT_TRUE(preview.document()->toHtml().contains(QStringLiteral("<img"))) << "the picture is shown";
}

TEST(RichPreviewTest, APictureBeyondTheShelfsBudgetSaysSoInItsPlace)
{
    // The too-large picture is replaced by a note with its pixel size, and the undecodable one by
    // its file name in brackets.
    const ProgramAllocationLimit limit;
    RichText text = RichText::plain(QStringLiteral("a "));
    text.appendAttachment({QStringLiteral("bomb.webp"), TestImages::oneColourWebp({12000, 12000}), {}});
    text.appendText(QStringLiteral(" b "), TextStyle{});
    text.appendAttachment({QStringLiteral("broken.png"), QByteArray("\x01\x02\x03"), {}});
    RichPreview preview(*RichTextFormat::writeFlatRtfd(text));
    drain();
    EXPECT_EQ(preview.toPlainText(), QStringLiteral("a [Picture too large to show: 12000 × 12000 pixels] b [broken.png]"));
}

class PreviewViewTest : public InterfaceFixture {
protected:
    // Each build makes a new view, destroying the previous one. It counts shelf-update requests
    // and records each quick-look request as the clip id plus whether a payload came with actual
    // size.
    void build()
    {
        m_view = std::make_unique<PreviewView>(m_store.get());
        QObject::connect(m_view.get(), &PreviewView::shelvesUpdateRequested, [this] { ++m_shelves; });
        QObject::connect(m_view.get(), &PreviewView::quickLookRequested,
                         [this](const Clip& clip, const std::optional<Payload>& payload, bool actualSize) {
                             m_quickLooks.push_back({clip.id, payload.has_value() && actualSize});
                         });
        m_view->resize(225, 460);
        drain();
    }
    // The existing clips are copied first, so setting the list keeps them and adds the new clip
    // before it is focused.
    void focus(const Clip& clip)
    {
        std::vector<Clip> clips(m_store->clips().begin(), m_store->clips().end());
        clips.push_back(clip);
        m_store->setClips(clips);
        m_store->setFocus(clip.id);
        drain();
    }

    std::unique_ptr<PreviewView> m_view;
    int m_shelves = 0;
    std::vector<std::pair<QUuid, bool>> m_quickLooks;
};

TEST_F(PreviewViewTest, WithoutAFocusedClipNothingShowsAndCopyAgainIsAbsent)
{
    build();
    EXPECT_TRUE(m_view->presentations().isEmpty());
    // isVisibleTo checks visibility relative to the view, which works while the view is not shown.
    EXPECT_FALSE(m_view->copyButton()->isVisibleTo(m_view.get()));
}

TEST_F(PreviewViewTest, TextCopyAgainAndClose)
{
    build();
    const Clip clip = textClip(QStringLiteral("hello preview"));
    focus(clip);
    ASSERT_EQ(m_view->presentations().size(), 1);
    auto* text = qobject_cast<PreviewText*>(m_view->presentations().at(0));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("hello preview"));
    EXPECT_TRUE(m_view->copyButton()->isVisibleTo(m_view.get()));

    // Copy Again writes the clip's text to the fixture's named pasteboard, read back below.
    m_view->copyButton()->click();
    const auto pasteboard = Pasteboard::withName(m_pasteboardName);
    EXPECT_EQ(pasteboard->data(Type::string), QByteArray("hello preview"));

    // Closing clears the focus and asks for one shelf update at once. The presentations are
    // removed only after drain().
    const int shelves = m_shelves;
    m_view->closeButton()->click();
    EXPECT_FALSE(m_store->focus());
    EXPECT_EQ(m_shelves, shelves + 1);
    drain();
    EXPECT_TRUE(m_view->presentations().isEmpty());
}

TEST_F(PreviewViewTest, AnImageOpensTheViewerAtActualSize)
{
    build();
    const Clip clip = imageClip(pngAt({64, 32}, 2835));
    focus(clip);
    ASSERT_EQ(m_view->presentations().size(), 1);
    auto* image = m_view->presentations().at(0)->findChild<PayloadImage*>();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->state(), PayloadImage::State::Shown);
    // Clicking the image asks for quick look with its payload at actual size, recorded as (clip
    // id, true).
    image->click();
    ASSERT_EQ(m_quickLooks.size(), 1u);
    EXPECT_EQ(m_quickLooks[0], std::make_pair(clip.id, true));
}

TEST_F(PreviewViewTest, ACompositionShowsOnePresentationPerPart)
{
    build();
    // copyStack appends a new Stack clip at the end of the store. settle() and drain() let it be
    // built before it is focused.
    std::vector<Clip> parts = {textClip("one"), imageClip(pngAt({8, 8}, 2835)), textClip("three")};
    m_store->setClips(parts);
    OrderedSelection selection;
    for (const Clip& part : parts)
        selection.ids.push_back(part.id);
    m_store->setSelection(selection);
    m_store->copyStack();
    settle();
    drain();
    const Clip* stack = &m_store->clips().back();
    ASSERT_EQ(stack->kind(), QStringLiteral("Stack"));
    m_store->setFocus(stack->id);
    drain();
    const QList<QWidget*> shown = m_view->presentations();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_TRUE(qobject_cast<PreviewText*>(shown[0]));
    EXPECT_TRUE(shown[1]->findChild<PayloadImage*>());
    EXPECT_TRUE(qobject_cast<PreviewText*>(shown[2]));
}

// A stack copied with a separator holds it as a part of its own; its blank
// lines are not drawn, so the parts stand one spacing apart.
TEST_F(PreviewViewTest, AStacksPartsStandOneSpacingApartWhateverTheSeparator)
{
    build();
    m_view->show();
    // Each separator gives a three-part stack whose middle part, the separator, stays in the list
    // but is not drawn.
    for (const char* separator : {"\n\n", " ", "\n"}) {
        Preferences prefs = m_store->prefs();
        prefs.separator = QString::fromLatin1(separator);
        m_store->setPrefs(prefs);
        const std::vector<Clip> parts = {textClip("one"), textClip("two")};
        m_store->setClips(parts);
        m_store->setSelection(OrderedSelection{{parts[0].id, parts[1].id}, std::nullopt});
        m_store->copyStack();
        settle();
        drain();
        m_store->setFocus(m_store->clips().back().id);
        drain();
        QList<QWidget*> drawn;
        for (QWidget* shown : m_view->presentations())
            if (shown->isVisibleTo(m_view.get()))
                drawn.append(shown);
        ASSERT_EQ(drawn.size(), 2) << "separator " << QByteArray(separator).toPercentEncoding().toStdString();
        // geometry().bottom() is y + height − 1, hence the −1: the gap between the two drawn parts
        // must be exactly 16 pixels.
        EXPECT_EQ(drawn[1]->y() - drawn[0]->geometry().bottom() - 1, 16);
        EXPECT_EQ(m_view->presentations().size(), 3) << "the separator keeps its place";
    }
}

TEST_F(PreviewViewTest, AClipOfManyPartsFillsInAsItsEndIsScrolledIntoView)
{
    build();
    m_view->show();
    std::vector<Clip> parts;
    OrderedSelection selection;
    // Sixty parts are far more than the 460-pixel view shows at once. The waits let the view fill
    // in step by step.
    for (int i = 0; i < 60; ++i) {
        parts.push_back(textClip(QStringLiteral("part %1").arg(i)));
        selection.ids.push_back(parts.back().id);
    }
    m_store->setClips(parts);
    m_store->setSelection(selection);
    m_store->copyStack();
    settle();
    m_store->setFocus(m_store->clips().back().id);
    for (int i = 0; i < 10; ++i) {
        drain();
        QTest::qWait(60);
    }
    // After the waits at least 12 parts are shown but not all 60. Each scroll to the bottom adds
    // more, up to 40 tries.
    const qsizetype first = m_view->presentations().size();
    EXPECT_GE(first, 12);
    EXPECT_LT(first, 60) << "parts far below the visible area wait";
    QScrollBar* bar = m_view->scrollArea()->verticalScrollBar();
    for (int i = 0; i < 40 && m_view->presentations().size() < 60; ++i) {
        bar->setValue(bar->maximum());
        drain();
        QTest::qWait(60);
    }
    EXPECT_EQ(m_view->presentations().size(), 60);
}

TEST_F(PreviewViewTest, AFileClipShowsItsNameFolderAndProperties)
{
    QTemporaryDir dir;
    // "# hi\n" is 5 bytes, matching the Size row below.
    QFile file(dir.filePath(QStringLiteral("README.md")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# hi\n");
    file.close();
    build();
    focus(fileClip(file.fileName()));
    ASSERT_EQ(m_view->presentations().size(), 1);
    auto* preview = qobject_cast<FilePreview*>(m_view->presentations().at(0));
    ASSERT_TRUE(preview);
    const auto rows = preview->rows();
    ASSERT_GE(rows.size(), 3);
    // Location is the containing folder's absolute path, and Modified is always the last row.
    EXPECT_EQ(rows[0], std::make_pair(QStringLiteral("Location"), QDir(dir.path()).absolutePath()));
    EXPECT_EQ(rows[1], std::make_pair(QStringLiteral("Size"), QStringLiteral("5 bytes")));
    EXPECT_EQ(rows.back().first, QStringLiteral("Modified"));
    EXPECT_FALSE(preview->showsFolder());
}

// The fewest lines `text` takes at `width` however it wraps: its letters (the
// spaces it may break at left out) laid end to end, cut into widths.
int fewestLines(const QString& text, const QFont& font, int width)
{
    // Spaces are dropped because a wrap may fall at them. Each line counts at least one, and the
    // width is held at 1 or more to avoid dividing by zero. For example, a 250-pixel line at width
    // 100 needs 3 lines.
    const QFontMetricsF metrics(font);
    int lines = 0;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line.remove(QLatin1Char(' '));
        lines += std::max(1, int(std::ceil(metrics.horizontalAdvance(line) / std::max(width, 1))));
    }
    return lines;
}

// The texts of `content` that the shelf cuts: a wrapped one lower than its
// lines need at its width (as it says, or as its letters do: a word wider than
// the label cut at its edge) or laid out wider than the label (selectable text
// shows its layout), a one-line one narrower than its text, or one that
// reaches past the content's padding or below the scrolled content.
QStringList cutTexts(const QWidget* content, int padding)
{
    QStringList cut;
    const auto check = [&](const QWidget* label, const QString& text) {
        if (!label->isVisibleTo(content))
            return;
        // The label's rectangle in the content's coordinates, used for the edge checks below.
        const QRect box(label->mapTo(content, QPoint()), label->size());
        // A label that wraps answers a height for its width whatever its size policy says.
        const int wrappedHeight = label->heightForWidth(label->width());
        // A lower bound on the height: the fewest lines the text can take, times the font's line
        // height.
        const qreal lettersHeight = fewestLines(text, label->font(), label->width()) * QFontMetricsF(label->font()).height();
        const QTextDocument* layout = label->findChild<QTextDocument*>();
        // A wrapping label fits if three things hold: its height covers the height it answers, it
        // is within 1 pixel of the letters' bound, and any text layout's ideal width is within
        // half a pixel of its width. Any other label fits only if it is at least as large as its
        // size hint in both directions.
        const bool fits = wrappedHeight >= 0 ? label->height() >= wrappedHeight && label->height() + 1 >= lettersHeight
                                                   && (!layout || layout->idealWidth() <= label->width() + 0.5)
                                             : label->size().expandedTo(label->sizeHint()) == label->size();
        // A text is also cut if its right edge reaches into the content's right padding, or its
        // bottom reaches the content's height.
        if (!fits || box.right() >= content->width() - padding || box.bottom() >= content->height())
            cut << QStringLiteral("%1 at %2,%3 %4x%5").arg(text).arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height());
    };
    // QLabel and ThemedLabel children are searched separately, and each label's own text is
    // checked.
    for (const QLabel* label : content->findChildren<QLabel*>())
        check(label, label->text());
    for (const ThemedLabel* label : content->findChildren<ThemedLabel*>())
        check(label, label->text());
    return cut;
}

// A preview of several files shows every line whole, as a single file's does:
// long values wrap (a word without a break that fits inside itself) and the
// column grows, to be scrolled.
TEST_F(PreviewViewTest, EveryLineOfAFilePreviewFitsTheShelf)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Projects")));
    // Names and a folder without a break that fits the shelf's width.
    const QString longName = QStringLiteral("Quarterly_report_for_the_board_of_directors_2026_final_version.pdf");
    const QString inLongFolder = QStringLiteral("Minutes_of_the_board_of_directors_2026_every_meeting/notes.txt");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QFileInfo(inLongFolder).path()));
    // Every file gets the same shell-script line. Only the names and the folder differ across the
    // cases.
    for (const QString& name : {QStringLiteral("Quarterly report for the board.pdf"), QStringLiteral("notes.txt"),
                                QStringLiteral("build.sh"), longName, inLongFolder}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
    }
    const struct {
        const char* name;
        QStringList files;
    } cases[] = {
        {"one file", {QStringLiteral("Quarterly report for the board.pdf")}},
        {"three files", {QStringLiteral("Quarterly report for the board.pdf"), QStringLiteral("notes.txt"),
                         QStringLiteral("build.sh")}},
        {"a folder and two files", {QStringLiteral("Projects"), QStringLiteral("notes.txt"), QStringLiteral("build.sh")}},
        {"a long name without spaces", {longName, QStringLiteral("notes.txt")}},
        {"a file in a folder with a long name", {inLongFolder, QStringLiteral("build.sh")}},
    };
    for (const auto& c : cases) {
        std::vector<Payload> items;
        for (const QString& name : c.files)
            items.push_back(payload({{Type::fileURL, QUrl::fromLocalFile(dir.filePath(name)).toEncoded()}}));
        build();
        m_view->show();
        focus(Clip::make(items, QLatin1String(c.name)));
        // Each file gets its own presentation, and each must have its property values read.
        ASSERT_EQ(m_view->presentations().size(), c.files.size()) << c.name;
        for (QWidget* shown : m_view->presentations()) {
            const auto* preview = qobject_cast<FilePreview*>(shown);
            ASSERT_TRUE(preview && preview->values()) << c.name;
        }
        // 16 is the padding the content keeps on its right.
        EXPECT_EQ(cutTexts(m_view->scrollArea()->widget(), 16), QStringList()) << c.name;
    }
}

TEST_F(PreviewViewTest, APdfAndAShellScriptShowTheirThemesDifferentIcons)
{
    // The test is skipped, not failed, when the icon theme lacks either type's icon.
    IconTheme::useInstalledWhenNoneConfigured();
    if (FileIcon::themeIcon(QStringLiteral("application/pdf")).isNull()
        || FileIcon::themeIcon(QStringLiteral("application/x-shellscript")).isNull())
        GTEST_SKIP() << "the icon theme " << QIcon::themeName().toStdString() << " has no icon for these types";
    QTemporaryDir dir;
    // Writes the file, builds a fresh view and focuses a one-file clip. It returns the preview's
    // rendered picture, or a null image if no file preview appeared.
    const auto shown = [&](const char* name, const QByteArray& content) {
        QFile file(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        build();
        focus(Clip::make({payload({{Type::fileURL, QUrl::fromLocalFile(file.fileName()).toString().toUtf8()}})},
                         QLatin1String(name)));
        auto* preview = qobject_cast<FilePreview*>(m_view->presentations().value(0));
        EXPECT_TRUE(preview);
        if (!preview)
            return QImage();
        EXPECT_TRUE(preview->values().has_value());
        EXPECT_FALSE(preview->icon().isNull()) << name;
        return preview->grab().toImage();
    };
    // The pictures differ too, not only the icons' names.
    EXPECT_NE(shown("report.pdf", "%PDF-1.4\n"), shown("build.sh", "#!/bin/sh\n"));
}

}  // namespace
}  // namespace tz
