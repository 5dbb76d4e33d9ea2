/*
 * Checks Composer::compose, which merges several clips into one payload joined by a separator, and
 * the messages Composer::text gives for its failures. Helpers unwrap a successful outcome into its
 * single payload. They then read back its plain text, the attachments in its flat RTFD data and
 * the PNG pictures embedded as data URIs in its HTML. The cases cover empty and file inputs that
 * fail as unsupported, and text joins that keep RTF and record their parts. They also cover images
 * that become one attachment and one data URI and drop RTF, nested composed payloads, and images
 * that do not decode and fail as encoding.
 */
#include "QtPrinters.h"
#include "TestClips.h"
#include "TestImages.h"
#include "core/Composer.h"
#include "richtext/RichTextFormat.h"
#include "platform/TypeIdentifier.h"

#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tz {
namespace {

using TestClips::clipOf;
using TestClips::imageClip;
using TestClips::payload;
using TestClips::textClip;

// Both checks are non-fatal expectations, so a failed outcome yields an empty Payload and the
// caller's later checks fail on it instead of dereferencing an empty outcome.
Payload composed(const Composer::Outcome& outcome)
{
    EXPECT_TRUE(outcome);
    if (!outcome)
        return Payload();
    EXPECT_EQ(outcome->size(), 1u);
    return outcome->front();
}

// A payload with no string data reads as an empty QString.
QString plainText(const Payload& payload) { return QString::fromUtf8(payload.data(Type::string).value_or("")); }

std::vector<TextAttachment> attachmentsOf(const Payload& payload)
{
    // Missing RTFD data is read as an empty byte array. A failed read is recorded as a test
    // failure and yields no attachments; runs without an attachment are skipped.
    const std::optional<RichText> rtfd =
        RichTextFormat::read(RichTextFormat::Kind::FlatRtfd, payload.data(Type::rtfd).value_or(QByteArray()));
    EXPECT_TRUE(rtfd);
    std::vector<TextAttachment> found;
    if (rtfd)
        for (const AttachmentRun& run : rtfd->attachmentRuns())
            if (run.attachment)
                found.push_back(*run.attachment);
    return found;
}

// The pictures of the HTML's data URIs, decoded.
std::vector<QImage> htmlPictures(const Payload& payload)
{
    const QString html = QString::fromUtf8(payload.data(Type::html).value_or(""));
    // Static, so the pattern is built once for all calls. The capture stops at the closing quote,
    // so only PNG data URIs are counted.
    static const QRegularExpression source(QStringLiteral("src=\"data:image/png;base64,([^\"]*)\""));
    std::vector<QImage> pictures;
    for (const QRegularExpressionMatch& match : source.globalMatch(html))
        pictures.push_back(QImage::fromData(QByteArray::fromBase64(match.captured(1).toLatin1()), "png"));
    return pictures;
}

TEST(ComposerTest, NothingOrAFileAmongSeveralCannotBeCombined)
{
    // No clips at all is unsupported. A file URL next to a text clip is unsupported too, even with
    // an empty separator.
    EXPECT_EQ(Composer::compose({}, QStringLiteral("\n")), failed(Failure::unsupported()));
    const Clip file = clipOf({payload({{Type::fileURL, "file:///tmp/a.txt"}})});
    EXPECT_EQ(Composer::compose({file, textClip(QStringLiteral("B"))}, QString()), failed(Failure::unsupported()));
    // One clip goes out as stored, whatever it holds.
    const Composer::Outcome single = Composer::compose({file}, QStringLiteral("\n"));
    ASSERT_TRUE(single);
    // A single clip comes back as its stored payloads, equal to the input.
    EXPECT_EQ(*single, file.payloads);
    EXPECT_EQ(Composer::text(Failure::unsupported()),
              QStringLiteral("These items cannot be combined. Your selection is preserved."));
}

TEST(ComposerTest, TextsJoinWithTheSeparatorAndKeepRtf)
{
    // The empty separator adds no part of its own; the expected parts built below mirror that.
    for (const char* separator : {"", "\n", " ", "\n\n"}) {
        SCOPED_TRACE(testing::PrintToString(QString::fromUtf8(separator)));
        const QString sep = QString::fromUtf8(separator);
        const Clip a = textClip(QStringLiteral("## Literal markdown"));
        const Clip b = textClip(QStringLiteral("B"));
        const Payload result = composed(Composer::compose({a, b}, sep));
        EXPECT_EQ(plainText(result), QStringLiteral("## Literal markdown") + sep + QStringLiteral("B"));
        EXPECT_TRUE(result.data(Type::rtf));
        // The composed payload records its sources in order: a's payloads, then the separator as a
        // string payload, then b's payloads.
        ASSERT_TRUE(result.decodedParts());
        std::vector<Payload> expected = a.payloads;
        if (!sep.isEmpty())
            expected.push_back(payload({{Type::string, sep.toUtf8()}}));
        expected.insert(expected.end(), b.payloads.begin(), b.payloads.end());
        EXPECT_EQ(*result.decodedParts(), expected);
    }
}

TEST(ComposerTest, AnImageBecomesOneAttachmentAndOneDataUriAndDropsRtf)
{
    const Payload result = composed(Composer::compose(
        {textClip(QStringLiteral("## Literal markdown")), imageClip(TestImages::filled({4, 3}, Qt::red, "png")),
         textClip(QStringLiteral("B"))},
        QStringLiteral("\n")));
    // The image stands in the plain text as the marker [Image], joined by the same separator as
    // the texts.
    EXPECT_EQ(plainText(result), QStringLiteral("## Literal markdown\n[Image]\nB"));
    const std::vector<TextAttachment> attachments = attachmentsOf(result);
    ASSERT_EQ(attachments.size(), 1u);
    EXPECT_EQ(attachments.front().fileName, QStringLiteral("image.png"));
    EXPECT_EQ(htmlPictures(result).size(), 1u);
    // Unlike the text-only join, the result carries no RTF once an image is among the clips.
    EXPECT_FALSE(result.data(Type::rtf));
}

TEST(ComposerTest, WideImagesAreShownAt640PointsAndNamedByTheirType)
{
    // A PPM decodes but is of no type the detector knows.
    const QByteArray ppm = QByteArray("P6\n2 1\n255\n") + QByteArray(6, '\x7f');
    // Each case gives the image bytes, the bounds its attachment must carry and the file name it
    // must get.
    const struct {
        const char* name;
        QByteArray bytes;
        QSizeF bounds;
        QString fileName;
    } cases[] = {
        {"wide", TestImages::filled({1280, 100}, Qt::blue, "png"), {640, 50}, QStringLiteral("image.png")},
        {"narrow", TestImages::filled({200, 30}, Qt::blue, "jpeg"), {200, 30}, QStringLiteral("image.jpeg")},
        {"one point", TestImages::filled({1, 5}, Qt::blue, "png"), {1, 5}, QStringLiteral("image.png")},
        {"untyped", ppm, {2, 1}, QStringLiteral("image.image")},
    };
    // Bounds are scaled to a width of 640 with the aspect kept, so 1280 by 100 becomes 640 by 50.
    // Images up to 640 wide keep their size, down to 1 by 5. The extension follows the detected
    // type, and an unknown type gives image.image.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Payload& result =
            composed(Composer::compose({imageClip(c.bytes), textClip(QStringLiteral("B"))}, QString()));
        const std::vector<TextAttachment> attachments = attachmentsOf(result);
        ASSERT_EQ(attachments.size(), 1u);
        EXPECT_EQ(attachments.front().bounds, c.bounds);
        EXPECT_EQ(attachments.front().fileName, c.fileName);
        EXPECT_EQ(attachments.front().bytes, c.bytes);  // the attachment keeps the bytes unchanged
    }
}

TEST(ComposerTest, HtmlPicturesAreEncodedAnewWithoutTheirTextChunks)
{
    QImage screenshot(8, 8, QImage::Format_ARGB32);
    screenshot.fill(QColor(10, 200, 30));
    screenshot.setText(QStringLiteral("Comment"), QStringLiteral("private note"));
    const QByteArray png = TestImages::encoded(screenshot, "png");
    // Confirms the encoder wrote the text chunk, so its absence later shows that the composer
    // dropped it.
    ASSERT_TRUE(png.contains("private note"));
    const Payload& result =
        composed(Composer::compose({imageClip(png), textClip(QStringLiteral("B"))}, QStringLiteral("\n")));
    // A textual check of the HTML bytes for the base64 of the note's start; the decoded pictures
    // are then checked for text keys directly.
    EXPECT_FALSE(result.data(Type::html)->contains(QByteArray("private note").toBase64().left(8)));
    const std::vector<QImage> pictures = htmlPictures(result);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_TRUE(pictures.front().textKeys().isEmpty());
    // The pixel colour survives re-encoding, so the picture is the same image without its
    // metadata.
    EXPECT_EQ(pictures.front().pixelColor(3, 3), QColor(10, 200, 30));
}

TEST(ComposerTest, AStackedStackContributesItsPartsNotItself)
{
    const Payload inner =
        composed(Composer::compose({textClip(QStringLiteral("A")), textClip(QStringLiteral("B"))}, QStringLiteral(" ")));
    const Clip stacked = clipOf({inner});
    const Clip c = textClip(QStringLiteral("C"));
    const Payload result = composed(Composer::compose({stacked, c}, QStringLiteral("\n")));
    EXPECT_EQ(plainText(result), QStringLiteral("A B\nC"));
    ASSERT_TRUE(result.decodedParts());
    // The expected parts are the inner payload's own parts, not the inner payload itself, followed
    // by the new separator and C's payload.
    std::vector<Payload> expected = *inner.decodedParts();
    expected.push_back(payload({{Type::string, "\n"}}));
    expected.push_back(c.payloads.front());
    EXPECT_EQ(*result.decodedParts(), expected);
}

TEST(ComposerTest, AnImageThatDoesNotDecodeFailsWithEncoding)
{
    // Bytes that are not an image make the whole composition fail, rather than leaving that clip
    // out.
    const Composer::Outcome outcome =
        Composer::compose({textClip(QStringLiteral("A")), imageClip("not an image at all")}, QString());
    EXPECT_EQ(outcome, failed(Failure::encoding()));
    EXPECT_EQ(Composer::text(Failure::encoding()),
              QStringLiteral("Could not encode rich content. Your selection is preserved."));
}

}  // namespace
}  // namespace tz
