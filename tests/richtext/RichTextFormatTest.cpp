/*
 * Tests RichTextFormat, which maps type identifiers to a Kind and routes reading and writing to
 * the RTF, HTML and flat RTFD code. Writer output is fed back through read() for the same kind,
 * and a FlatRtfd text is split into attachment runs. The last test runs readers and writers from
 * eight threads at once and counts any failed result.
 */
#include "RichTextFixtures.h"

#include "platform/ImageInfo.h"
#include "richtext/RichTextFormat.h"


#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace tz {
namespace {

using Kind = RichTextFormat::Kind;

TEST(RichTextFormat, KindsOfTypes)
{
    // The three known identifiers map to their kinds.
    EXPECT_EQ(RichTextFormat::kindOf(QStringLiteral("public.rtf")), Kind::Rtf);
    EXPECT_EQ(RichTextFormat::kindOf(QStringLiteral("public.html")), Kind::Html);
    EXPECT_EQ(RichTextFormat::kindOf(QStringLiteral("com.apple.flat-rtfd")), Kind::FlatRtfd);
    // An identifier with no rich-text kind gives an empty result.
    EXPECT_FALSE(RichTextFormat::kindOf(QStringLiteral("public.png")));
}

TEST(RichTextFormat, ReadsEachKind)
{
    EXPECT_EQ(RichTextFormat::read(Kind::Rtf, "{\\rtf1 a}")->plainString(), QStringLiteral("a"));
    EXPECT_EQ(RichTextFormat::read(Kind::Html, "<b>a</b>")->plainString(), QStringLiteral("a"));
    EXPECT_EQ(RichTextFormat::read(Kind::FlatRtfd, testing::fixture("text-and-image.flatrtfd"))->plainString(),
              QStringLiteral("Hi \uFFFC there"));
    // Input of the wrong kind gives no result, rather than a guess at another format.
    EXPECT_FALSE(RichTextFormat::read(Kind::Rtf, "<b>a</b>"));
    EXPECT_FALSE(RichTextFormat::read(Kind::FlatRtfd, "{\\rtf1 a}"));
}

TEST(RichTextFormat, WritersAgreeWithReaders)
{
    // Markdown-looking text must stay literal text in every format.
    RichText text = RichText::plain(QStringLiteral("## Literal markdown\n"), testing::styled(13));
    text.appendAttachment(testing::picture(QStringLiteral("image.tiff"), testing::tiffBytes(30, 20), QSizeF(30, 20)));
    text.appendText(QStringLiteral("\nB"), testing::styled(13));

    const std::optional<QByteArray> rtfd = RichTextFormat::writeFlatRtfd(text);
    ASSERT_TRUE(rtfd);
    // Flat RTFD keeps the attachment with its bytes and bounds, so the whole text compares equal.
    EXPECT_EQ(RichTextFormat::read(Kind::FlatRtfd, *rtfd), text);

    const std::optional<QByteArray> rtf = RichTextFormat::writeRtf(text);
    ASSERT_TRUE(rtf);
    // Plain RTF drops the picture. "## Literal markdown\n" followed by "\nB" leaves two newlines
    // and no U+FFFC.
    EXPECT_EQ(RichTextFormat::read(Kind::Rtf, *rtf)->plainString(), QStringLiteral("## Literal markdown\n\nB"));

    const std::optional<QByteArray> html = RichTextFormat::writeHtml(text);
    ASSERT_TRUE(html);
    // The TIFF is embedded as a PNG data URI.
    EXPECT_TRUE(html->contains("data:image/png;base64,"));
    const std::optional<RichText> back = RichTextFormat::read(Kind::Html, *html);
    ASSERT_TRUE(back);
    // Only plain strings are compared here, so the U+FFFC for the attachment must come back in the
    // same place.
    EXPECT_EQ(back->plainString(), text.plainString());
}

// What Payload.preservingComposition() does with the layer: an
// RTFD with two images and text between them splits into image, text, image,
// each text run writable as RTF.
TEST(RichTextFormat, CompositionSplit)
{
    RichText text;
    text.appendAttachment(testing::picture(QStringLiteral("image.png"), testing::pngBytes(), QSizeF(3, 2)));
    text.appendText(QStringLiteral("\nB\n"), testing::styled(13, true));
    text.appendAttachment(testing::picture(QStringLiteral("image.tiff"), testing::tiffBytes(), QSizeF(3, 2)));
    const std::optional<RichText> read = RichTextFormat::read(Kind::FlatRtfd, *RichTextFormat::writeFlatRtfd(text));
    ASSERT_TRUE(read);
    // Attachment, text, attachment gives three runs.
    const std::vector<AttachmentRun> runs = read->attachmentRuns();
    ASSERT_EQ(runs.size(), 3u);
    // After the RTFD round trip each image keeps its own format, and the TIFF is not converted.
    EXPECT_EQ(ImageInfo::detectType(*runs[0].attachment->bytes), QStringLiteral("public.png"));
    EXPECT_EQ(ImageInfo::detectType(*runs[2].attachment->bytes), QStringLiteral("public.tiff"));
    const std::optional<QByteArray> rtf = RichTextFormat::writeRtf(runs[1].text);
    ASSERT_TRUE(rtf);
    const std::optional<RichText> part = RichTextFormat::read(Kind::Rtf, *rtf);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->plainString(), QStringLiteral("\nB\n"));
    // Index 1 is the B in "\nB\n", so bold survives the RTF write of the middle run.
    EXPECT_TRUE(part->styleAt(1)->bold);
}

TEST(RichTextFormat, SafeOnManyThreadsAtOnce)
{
    const QByteArray rtfd = testing::fixture("text-and-image.flatrtfd");
    const QByteArray rtf = testing::fixture("cocoa-sample.rtf");
    // Atomic because all eight threads increment the counter.
    std::atomic<int> failures = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                const auto a = RichTextFormat::read(Kind::FlatRtfd, rtfd);
                const auto b = RichTextFormat::read(Kind::Rtf, rtf);
                const auto c = RichTextFormat::read(Kind::Html, "<p>x<b>y</b></p>");
                if (!a || !b || !c || !RichTextFormat::writeHtml(*a) || !RichTextFormat::writeFlatRtfd(*b))
                    ++failures;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace tz
