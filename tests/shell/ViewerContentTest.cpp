/*
 * Exercises the quick-look viewer from loading to display. LoadedQuickLook::load turns a clip into
 * Image, File, Text or Unsupported content, and these tests pin which one each kind of payload
 * yields, including refusals of pictures whose declared size breaks PictureBudget. Helpers forge
 * PNG headers, unwrap the content variant and read the process's peak memory. The later suites
 * check ImageZoom's arithmetic, CenteredClipView's placement and ZoomImageScrollView's response to
 * zoom calls, wheels, pinches, resizes and scale changes.
 */
#include "QtPrinters.h"
#include "TestImages.h"
#include "core/TestClips.h"
#include "core/Composer.h"
#include "platform/PictureBudget.h"
#include "platform/TypeIdentifier.h"
#include "richtext/RichTextFormat.h"
#include "shell/CenteredClipView.h"
#include "shell/ImageZoom.h"
#include "shell/LoadedQuickLook.h"
#include "shell/ZoomImageScrollView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QWheelEvent>

#include <cmath>

namespace tz {
namespace {

using TestClips::clipOf;
using TestClips::payload;

QByteArray png(QSize size) { return TestImages::filled(size, Qt::darkCyan, "png"); }

// Bitwise CRC-32 as PNG chunks use it: start with all bits set and shift one bit at a time. The
// constant is XORed in only when the bit shifted out was 1, since 0 - (crc & 1) is all ones then
// and zero otherwise. The result is inverted at the end.
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFF;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

// Writes the value most significant byte first, as PNG stores integers; bytes must already hold at
// + 4 bytes.
void putBigEndian(QByteArray& bytes, int at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (24 - 8 * i)) & 0xFF);
}

// A PNG of a few hundred bytes whose header declares `size`.
QByteArray declaringPng(QSize size)
{
    // Starts from a real small PNG so the signature and chunk layout are valid, then overwrites
    // only the declared width and height.
    QByteArray bytes = png(QSize(8, 8));
    // IHDR: length at 8, type at 12, width at 16, height at 20, CRC at 29.
    putBigEndian(bytes, 16, quint32(size.width()));
    putBigEndian(bytes, 20, quint32(size.height()));
    // The CRC covers the chunk type and its 13 data bytes, 17 bytes from offset 12. It must be
    // recomputed after the edit, or a reader may reject the header before it sees the size.
    putBigEndian(bytes, 29, crc32(bytes.mid(12, 17)));
    return bytes;
}

class ViewerContentTest : public ::testing::Test {
protected:
    // The allocation limit is global to the process and is raised once for the whole suite;
    // DecodeLimitAdmitsLargePhotos needs it above Qt's default.
    static void SetUpTestSuite() { QImageReader::setAllocationLimit(imageAllocationLimitMiB); }
};

const LoadedQuickLook::Text& textOf(const LoadedQuickLook& loaded)
{
    // A static empty Text gives callers a valid reference when the content is not text; the EXPECT
    // records the failure and the test goes on.
    static const LoadedQuickLook::Text none;
    const auto* text = std::get_if<LoadedQuickLook::Text>(&loaded.content);
    EXPECT_NE(text, nullptr) << "not text";
    return text ? *text : none;
}

QString messageOf(const LoadedQuickLook& loaded)
{
    const auto* message = std::get_if<LoadedQuickLook::Unsupported>(&loaded.content);
    // A sentinel that no real message equals, so a comparison fails visibly when the content is
    // not Unsupported.
    return message ? message->message : QStringLiteral("<not a message>");
}

TEST_F(ViewerContentTest, SinglePartsShowAsPictureFileOrHonestMessage)
{
    // An empty clip has nothing to show and yields noPreview.
    EXPECT_EQ(messageOf(LoadedQuickLook::load(clipOf({}), std::nullopt)), LoadedQuickLook::noPreview);

    const auto image = LoadedQuickLook::load(clipOf({payload({{Type::png, png(QSize(400, 300))}})}), std::nullopt);
    ASSERT_TRUE(std::holds_alternative<LoadedQuickLook::Image>(image.content));
    EXPECT_EQ(std::get<LoadedQuickLook::Image>(image.content).pixels, QSize(400, 300));

    // Turned upright: the stored 300 × 200 picture is 200 × 300 on screen.
    const QImage wide(QSize(300, 200), QImage::Format_RGB32);
    const QByteArray oriented = TestImages::encoded(wide, "jpeg", QImageIOHandler::TransformationRotate90);
    const auto upright = LoadedQuickLook::load(clipOf({payload({{Type::jpeg, oriented}})}), std::nullopt);
    ASSERT_TRUE(std::holds_alternative<LoadedQuickLook::Image>(upright.content));
    EXPECT_EQ(std::get<LoadedQuickLook::Image>(upright.content).pixels, QSize(200, 300));

    // Undecodable picture bytes win over the text beside them.
    const Clip corrupt = clipOf({payload({{Type::png, QByteArray("\x01\x02\x03", 3)}, {Type::string, "text"}})});
    EXPECT_EQ(messageOf(LoadedQuickLook::load(corrupt, std::nullopt)), LoadedQuickLook::notDecoded);

    // The percent-escaped space in the URL comes back as a real space in the local path.
    const Clip file = clipOf({payload({{Type::fileURL, "file:///tmp/some%20file.txt"}})});
    const auto loadedFile = LoadedQuickLook::load(file, std::nullopt);
    ASSERT_TRUE(std::holds_alternative<LoadedQuickLook::File>(loadedFile.content));
    EXPECT_EQ(std::get<LoadedQuickLook::File>(loadedFile.content).url.toLocalFile(), QStringLiteral("/tmp/some file.txt"));
}

TEST_F(ViewerContentTest, HostileImagesEndInTheHonestMessage)
{
    // Only the first third of a 600 × 400 JPEG is kept, so its data stops partway through the
    // picture.
    QByteArray truncatedJpeg = TestImages::filled(QSize(600, 400), Qt::red, "jpeg");
    truncatedJpeg.truncate(truncatedJpeg.size() / 3);
    // The header-only case keeps 40 bytes. The 8-byte signature and the whole 25-byte IHDR chunk
    // fit, so a small size is readable, but no pixel data follows, which gives notDecoded.
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
    } cases[] = {
        // Its header alone puts it beyond the budget: never decoded.
        {"30,000 × 30,000 PNG of a few bytes", declaringPng(QSize(30000, 30000)),
         PictureBudget::imageRefusal(QSize(30000, 30000))},
        {"header only", png(QSize(10, 10)).left(40), LoadedQuickLook::notDecoded},
    };
    for (const Case& c : cases)
        EXPECT_EQ(messageOf(LoadedQuickLook::load(clipOf({payload({{Type::png, c.bytes}})}), std::nullopt)), c.message)
            << c.name;
    // A truncated JPEG decodes what it has (grey below), or is refused; it never hangs or crashes.
    const auto partial = LoadedQuickLook::load(clipOf({payload({{Type::jpeg, truncatedJpeg}})}), std::nullopt);
    EXPECT_TRUE(std::holds_alternative<LoadedQuickLook::Image>(partial.content)
                || messageOf(partial) == LoadedQuickLook::notDecoded);
}

TEST_F(ViewerContentTest, DecodeLimitAdmitsLargePhotos)
{
    // 5800 × 5800 at 32 bits is about 135 MB: above Qt's default limit of 128 MB,
    // below ours. A bitmap keeps encoding and decoding quick.
    const QByteArray big = TestImages::filled(QSize(5800, 5800), Qt::white, "bmp", QImage::Format_RGB32);
    const auto loaded = LoadedQuickLook::load(clipOf({payload({{Type::bmp, big}})}), std::nullopt);
    ASSERT_TRUE(std::holds_alternative<LoadedQuickLook::Image>(loaded.content)) << messageOf(loaded).toStdString();
    // The full 5800 × 5800 comes back, so the picture was neither refused nor scaled down.
    EXPECT_EQ(std::get<LoadedQuickLook::Image>(loaded.content).pixels, QSize(5800, 5800));
}

TEST_F(ViewerContentTest, JoinedTextSeparatesPlainPartsButNotCompositionParts)
{
    // Two plain parts join with a line feed between them. The text gets 14-point Label styling,
    // while the line feed at index 1 keeps the default style.
    const Clip two = clipOf({payload({{Type::string, "a"}}), payload({{Type::string, "b"}})});
    const LoadedQuickLook loaded = LoadedQuickLook::load(two, std::nullopt);
    const RichText& joined = textOf(loaded).text;
    EXPECT_EQ(joined.plainString(), QStringLiteral("a\nb"));
    EXPECT_EQ(joined.styleAt(0)->pointSize, 14);
    EXPECT_EQ(joined.styleAt(0)->color, TextColor(SemanticColor::Label));
    EXPECT_EQ(joined.styleAt(1), TextStyle{}) << "the line feed carries no attributes";

    // Composer::compose with an empty separator builds one composition clip, and its parts come
    // back joined with nothing between them: "ab" rather than "a\nb".
    const Composer::Outcome composed =
        Composer::compose({clipOf({payload({{Type::string, "a"}})}), clipOf({payload({{Type::string, "b"}})})}, QString());
    ASSERT_TRUE(composed);
    const Clip composition = clipOf(*composed);
    EXPECT_EQ(textOf(LoadedQuickLook::load(composition, std::nullopt)).text.plainString(), QStringLiteral("ab"));
}

TEST_F(ViewerContentTest, InlinePicturesAreAtMost640PointsWide)
{
    // The 1280 × 400 picture is laid out at the 640-point cap with its height halved to 200; 300 ×
    // 100 is under the cap and stays. The decoded image keeps all 1280 × 400 pixels, so only the
    // layout bounds shrink.
    const Clip clip = clipOf({payload({{Type::png, png(QSize(1280, 400))}}), payload({{Type::png, png(QSize(300, 100))}})});
    const LoadedQuickLook loaded = LoadedQuickLook::load(clip, std::nullopt);
    const LoadedQuickLook::Text& text = textOf(loaded);
    std::vector<QSizeF> bounds;
    for (const RichText::Element& element : text.text.elements())
        if (const auto* attachment = std::get_if<TextAttachment>(&element))
            bounds.push_back(attachment->bounds);
    EXPECT_EQ(bounds, (std::vector<QSizeF>{QSizeF(640, 200), QSizeF(300, 100)}));
    ASSERT_EQ(text.pictures.size(), 2u);
    EXPECT_EQ(text.pictures[0].image.size(), QSize(1280, 400));
}

TEST_F(ViewerContentTest, RichDocumentsAndOpaqueTypes)
{
    // A flat RTFD with one picture attachment loads as text carrying that attachment and its
    // decoded 20 × 10 picture.
    TextAttachment picture{QStringLiteral("image.png"), png(QSize(20, 10)), {}};
    RichText withPicture = RichText::plain(QStringLiteral("before "));
    withPicture.appendAttachment(picture);
    const QByteArray rtfd = *RichTextFormat::writeFlatRtfd(withPicture);
    const auto single = LoadedQuickLook::load(clipOf({payload({{Type::rtfd, rtfd}})}), std::nullopt);
    EXPECT_EQ(textOf(single).text.attachmentCount(), 1);
    ASSERT_EQ(textOf(single).pictures.size(), 1u);
    EXPECT_EQ(textOf(single).pictures[0].image.size(), QSize(20, 10));

    // Without pictures the RTFD is read through the joined text.
    const QByteArray plainRtfd = *RichTextFormat::writeFlatRtfd(RichText::plain(QStringLiteral("just text")));
    EXPECT_EQ(textOf(LoadedQuickLook::load(clipOf({payload({{Type::rtfd, plainRtfd}})}), std::nullopt)).text.plainString(),
              QStringLiteral("just text"));

    // Types with no viewer are listed under a heading, sorted by name, in 13-point SecondaryLabel
    // text. org.example.a comes first although it was added second.
    const Clip opaque = clipOf({payload({{QStringLiteral("org.example.z"), "1"}, {QStringLiteral("org.example.a"), "2"}})});
    const LoadedQuickLook loadedOpaque = LoadedQuickLook::load(opaque, std::nullopt);
    const RichText& line = textOf(loadedOpaque).text;
    EXPECT_EQ(line.plainString(),
              QStringLiteral("Preview unavailable for these representations:\norg.example.a\norg.example.z"));
    EXPECT_EQ(line.styleAt(0)->pointSize, 13);
    EXPECT_EQ(line.styleAt(0)->color, TextColor(SemanticColor::SecondaryLabel));
}

// The peak memory of this test's process so far, in bytes.
qint64 peakMemory()
{
    // VmHWM in Linux's /proc/self/status is the resident high-water mark in kB, so the number
    // after the "VmHWM:" label is multiplied by 1024. The result is -1 when the file cannot be
    // opened or lacks that line.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toLongLong() * 1024;
    return -1;
}

TEST_F(ViewerContentTest, PictureBombsStayWithinTheViewsBudget)
{
    // A one-colour WebP compresses to few bytes while declaring 16383 × 16383, so only its header
    // reveals the size. Loaded alone, it is refused with that size in the message.
    const QByteArray bomb = TestImages::oneColourWebp(QSize(16383, 16383));
    ASSERT_EQ(PictureBudget::declaredSize(bomb), QSize(16383, 16383)) << "a real bomb, as its header says";
    const auto single = LoadedQuickLook::load(clipOf({payload({{Type::webp, bomb}})}), std::nullopt);
    EXPECT_EQ(messageOf(single), PictureBudget::imageRefusal(QSize(16383, 16383)));

    // The same bytes are embedded four times as base64 data URLs in HTML. Each becomes a null
    // image with a placeholder naming its size instead of being decoded.
    const QByteArray picture = "<img src=\"data:image/webp;base64," + bomb.toBase64() + "\">";
    const QByteArray html = "<p>four " + picture + picture + picture + picture + " bombs</p>";
    const auto rich = LoadedQuickLook::load(clipOf({payload({{Type::html, html}})}), std::nullopt);
    ASSERT_EQ(textOf(rich).pictures.size(), 4u);
    for (const AttachmentPicture& shown : textOf(rich).pictures) {
        EXPECT_TRUE(shown.image.isNull());
        EXPECT_EQ(shown.placeholder, PictureBudget::placeholder(QSize(16383, 16383))) << "the place says why";
    }
    // Peak resident memory must stay under 1500 MiB (1500 << 20 bytes); decoding four 16383 ×
    // 16383 pictures at four bytes a pixel would need about 4 GiB.
    EXPECT_LT(peakMemory(), qint64(1500) << 20);
}

TEST(ImageZoomTest, FitAndClamp)
{
    // The expectations match the smaller of the width and height ratios times the scale:
    // min(800/4000, 600/3000) = 0.2, times 2 is 0.4. For 4000 × 2000 the width ratio, 0.2, is
    // still the smaller. A small image would get 12 and is held at 1, a zero size on either side
    // gives 1, and 1e-9 is raised to 0.001.
    EXPECT_DOUBLE_EQ(ImageZoom::fit(QSizeF(4000, 3000), QSizeF(800, 600), 2), 0.4);
    EXPECT_DOUBLE_EQ(ImageZoom::fit(QSizeF(4000, 2000), QSizeF(800, 600), 2), 0.4);
    EXPECT_DOUBLE_EQ(ImageZoom::fit(QSizeF(100, 100), QSizeF(800, 600), 2), 1);
    EXPECT_DOUBLE_EQ(ImageZoom::fit(QSizeF(0, 100), QSizeF(800, 600), 2), 1);
    EXPECT_DOUBLE_EQ(ImageZoom::fit(QSizeF(100, 100), QSizeF(800, 0), 2), 1);
    EXPECT_DOUBLE_EQ(ImageZoom::fit(QSizeF(1e9, 1e9), QSizeF(1, 1), 1), 0.001);
    // clamp keeps zoom within 0.001 to 32 and maps NaN and infinity to 1, not to a bound.
    EXPECT_DOUBLE_EQ(ImageZoom::clamp(100), 32);
    EXPECT_DOUBLE_EQ(ImageZoom::clamp(0), 0.001);
    EXPECT_DOUBLE_EQ(ImageZoom::clamp(std::nan("")), 1);
    EXPECT_DOUBLE_EQ(ImageZoom::clamp(INFINITY), 1);
}

TEST(CenteredClipViewTest, CentresSmallDocumentsAndKeepsLargeOnesInside)
{
    // A document smaller than the view is centred by negative origins: (200 - 400) / 2 = -100 and
    // (100 - 300) / 2 = -100. A larger one keeps the view inside it: x 900 is pulled back to 1000
    // - 400 = 600 and y -50 up to 0.
    EXPECT_EQ(CenteredClipView::constrainBoundsRect(QRectF(0, 0, 400, 300), QSizeF(200, 100)),
              QRectF(-100, -100, 400, 300));
    EXPECT_EQ(CenteredClipView::constrainBoundsRect(QRectF(900, -50, 400, 300), QSizeF(1000, 1000)),
              QRectF(600, 0, 400, 300));
}

class ZoomImageScrollViewTest : public ::testing::Test {
protected:
    // A 4000 × 3000 image at backing scale 2 in an 800 × 600 view. The counter is hooked up after
    // setImage, so only the changes the tests make are counted.
    ZoomImageScrollViewTest()
    {
        view.resize(800, 600);
        view.show();
        QImage image(QSize(4000, 3000), QImage::Format_RGB32);
        image.fill(Qt::gray);
        view.setImage(image, image.size(), 2);
        view.changed = [this] { ++changes; };
    }
    void wheel(QPoint angle, QPoint pixels, Qt::KeyboardModifiers modifiers)
    {
        // The event is aimed at the viewport's centre and carries both an angle delta (wheel
        // notches) and a pixel delta, either of which may be empty.
        QWheelEvent event(QPointF(400, 300), view.mapToGlobal(QPointF(400, 300)), pixels, angle, Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view.viewport(), &event);
    }

    ZoomImageScrollView view;
    int changes = 0;
};

TEST_F(ZoomImageScrollViewTest, ZoomIsClampedAndReported)
{
    view.setZoom(100);
    EXPECT_DOUBLE_EQ(view.magnification(), 32);
    view.setZoom(0);
    EXPECT_DOUBLE_EQ(view.magnification(), 0.001);
    view.setZoom(std::nan(""));
    EXPECT_DOUBLE_EQ(view.magnification(), 1);
    // Each of the three calls reported a change, whether clamped or not.
    EXPECT_EQ(changes, 3);
    EXPECT_FALSE(view.isFitting());
    // In these expectations imageFrame is the pixel size over the backing scale, 4000 / 2 by 3000
    // / 2, whatever the magnification.
    EXPECT_EQ(view.imageFrame(), QSizeF(2000, 1500)) << "one image pixel per device pixel at scale 2";
}

TEST_F(ZoomImageScrollViewTest, ZoomAboutAPointKeepsItInPlace)
{
    view.setZoom(1);
    const QPointF point(1000, 700);  // image coordinates
    // The point's place in the viewport: image coordinates scaled by the magnification, less the
    // scroll offset.
    const QPointF before = point * view.magnification() - view.visibleRect().topLeft();
    view.setZoom(2, point);
    const QPointF after = point * view.magnification() - view.visibleRect().topLeft();
    EXPECT_NEAR(after.x(), before.x(), 1);
    EXPECT_NEAR(after.y(), before.y(), 1);
}

TEST_F(ZoomImageScrollViewTest, ControlWheelAndPinchZoom)
{
    view.setZoom(0.5);
    wheel(QPoint(), QPoint(0, 10), Qt::ControlModifier);
    // Ten pixels with Control multiply the zoom by e^0.15, and a 120-unit notch gives the same
    // factor. A pinch value of 0.1 multiplies by 1.1, taking 0.5 to 0.55.
    EXPECT_NEAR(view.magnification(), 0.5 * std::exp(0.15), 1e-9);
    view.setZoom(0.5);
    wheel(QPoint(0, 120), QPoint(), Qt::ControlModifier);
    EXPECT_NEAR(view.magnification(), 0.5 * std::exp(0.15), 1e-9) << "a notch counts as 10";
    view.setZoom(0.5);
    wheel(QPoint(0, 120), QPoint(), Qt::NoModifier);
    EXPECT_DOUBLE_EQ(view.magnification(), 0.5) << "a plain wheel scrolls";
    QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, QPointF(400, 300),
                              QPointF(400, 300), view.mapToGlobal(QPointF(400, 300)), 0.1, QPointF(), 0);
    QCoreApplication::sendEvent(view.viewport(), &pinch);
    EXPECT_NEAR(view.magnification(), 0.55, 1e-9);
}

TEST_F(ZoomImageScrollViewTest, ResizeRefitsOnlyWhileFitting)
{
    view.fitImage();
    EXPECT_TRUE(view.isFitting());
    const double fitted = view.magnification();
    EXPECT_LE(fitted, 1);
    view.resize(400, 300);
    EXPECT_TRUE(view.isFitting());
    // Halving both sides of the view halves the fitted magnification. After an explicit setZoom
    // the view no longer fits, so a resize leaves 0.3 alone.
    EXPECT_NEAR(view.magnification(), fitted / 2, 0.01);
    view.setZoom(0.3);
    view.resize(800, 600);
    EXPECT_DOUBLE_EQ(view.magnification(), 0.3);
}

TEST_F(ZoomImageScrollViewTest, ScaleChangeKeepsFitOrPixelExactness)
{
    view.setImage(view.image(), view.pixels(), 1);
    view.fitImage();
    // A fitting view stays fitting when the scale changes. An exact magnification of 1 stays 1
    // while the frame doubles from 2000 × 1500 to 4000 × 3000.
    view.updateBackingScale(2);
    EXPECT_TRUE(view.isFitting());
    EXPECT_EQ(view.imageFrame(), QSizeF(2000, 1500));
    view.setZoom(1);
    view.updateBackingScale(1);
    EXPECT_DOUBLE_EQ(view.magnification(), 1);
    EXPECT_EQ(view.imageFrame(), QSizeF(4000, 3000));
}

}  // namespace
}  // namespace tz
