/*
 * Round-trip tests for the RTF writer and reader and for the flat RTFD writer: each table sample
 * is written, written again to confirm identical bytes, read back and compared with the original
 * RichText. Plain RTF must stay 7-bit and keep only the text around attachments. Flat RTFD must
 * keep attachments with their names, bytes and bounds. Further cases cover missing attachment
 * bytes, renaming of clashing or path-like names, and bold surviving an RTF pass followed by an
 * RTFD pass.
 */
#include "RichTextFixtures.h"

#include "richtext/FlatRtfd.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"

#include <gtest/gtest.h>

namespace tz {
namespace {

using testing::picture;
using testing::styled;

// One table row: the name labels the generated test case and its printed value, and the text is
// what gets written and read back.
struct Sample {
    const char* name;
    RichText text;
};

// gtest finds this through argument-dependent lookup, so a failing case prints its row name
// instead of the object's raw bytes.
void PrintTo(const Sample& s, std::ostream* out) { *out << s.name; }

// One text whose runs set colour and background, a fractional size with bold, a named family,
// italic, underline and strike together, a link with query and fragment characters, and raised and
// lowered baselines, one of them fractional and negative.
RichText mixed()
{
    TextStyle red = styled(13);
    red.color = Rgb{200, 10, 20};
    red.background = Rgb{1, 2, 3};
    TextStyle fancy = styled(10.5, true);
    fancy.family = QStringLiteral("Courier New");
    fancy.italic = fancy.underline = fancy.strike = true;
    fancy.baselineOffset = 3;
    TextStyle linked = styled(13);
    linked.link = QStringLiteral("https://example.com/a?q=one&b=two#part");
    TextStyle lowered = styled(12);
    lowered.baselineOffset = -2.5;
    RichText text = RichText::plain(QStringLiteral("mid"), styled(13));
    text.appendText(QStringLiteral("word"), styled(13, true));  // a style change inside a word
    text.appendText(QStringLiteral(" red "), red);
    text.appendText(QStringLiteral("fancy"), fancy);
    text.appendText(QStringLiteral("link"), linked);
    text.appendText(QStringLiteral("low"), lowered);
    return text;
}

// A 12-point style with the given family, so the family name itself is what the round trip must
// carry.
RichText withFamily(const QString& family, const QString& content)
{
    TextStyle style = styled(12);
    style.family = family;
    return RichText::plain(content, style);
}

// Every row must come back equal through both formats; the strings hit characters RTF has to
// escape or encode, such as backslash and braces, accented, CJK and surrogate-pair text, U+2028,
// tabs, newlines, a carriage return, a control character and blanks at both ends.
std::vector<Sample> samples()
{
    return {
        {"empty", RichText()},
        {"ascii", RichText::plain(QStringLiteral("Hello, world"), styled(13))},
        {"accents", RichText::plain(QStringLiteral("é à ü ß"), styled(13))},
        {"euro", RichText::plain(QStringLiteral("€100"), styled(13))},
        {"cjk", RichText::plain(QStringLiteral("中文 日本語 한국어"), styled(13))},
        {"emoji", RichText::plain(QStringLiteral("a😀b👍🏽"), styled(13))},
        {"line separator", RichText::plain(QStringLiteral("a\u2028b"), styled(13))},
        {"rtf specials", RichText::plain(QStringLiteral("\\ { } \\par {\\b}"), styled(13))},
        {"blanks at both ends", RichText::plain(QStringLiteral("  a  b  "), styled(13))},
        {"only newlines", RichText::plain(QStringLiteral("\n\n"), styled(13))},
        {"tabs and paragraphs", RichText::plain(QStringLiteral("a\tb\nc\n"), styled(13))},
        {"digits after a paragraph", RichText::plain(QStringLiteral("a\n123"), styled(13))},
        {"carriage return and controls", RichText::plain(QStringLiteral("a\rb\x01" "c"), styled(13))},
        {"no final newline", RichText::plain(QStringLiteral("last line"), styled(13))},
        {"size 10.5", RichText::plain(QStringLiteral("small"), styled(10.5))},
        {"default size 12", RichText::plain(QStringLiteral("twelve"), styled(12))},
        {"mixed styles", mixed()},
        {"font family with specials", withFamily(QStringLiteral("A;B {x} \\ Ünï"), QStringLiteral("f"))},
    };
}

class RtfRoundTrip : public ::testing::TestWithParam<Sample> {};

TEST_P(RtfRoundTrip, PlainRtf)
{
    const QByteArray rtf = RtfWriter::write(GetParam().text);
    // Every byte must be below 0x80, so non-ASCII text can reach the output only through RTF
    // escapes.
    for (const char c : rtf)
        ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "RTF output is 7-bit";
    EXPECT_EQ(RtfWriter::write(GetParam().text), rtf) << "deterministic";
    const std::optional<RichText> read = RtfReader::read(rtf);
    ASSERT_TRUE(read) << rtf.toStdString();
    EXPECT_EQ(*read, GetParam().text) << rtf.toStdString();
}

TEST_P(RtfRoundTrip, FlatRtfd)
{
    const std::optional<QByteArray> rtfd = FlatRtfd::write(GetParam().text);
    ASSERT_TRUE(rtfd);
    EXPECT_EQ(FlatRtfd::write(GetParam().text), rtfd) << "deterministic";
    const std::optional<RichText> read = FlatRtfd::read(*rtfd);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, GetParam().text);
}

// The lambda names each generated case from its row through caseName.
INSTANTIATE_TEST_SUITE_P(Table, RtfRoundTrip, ::testing::ValuesIn(samples()),
                         [](const auto& info) { return testing::caseName(info.param.name); });

// Four attachments among styled text: a PNG, a TIFF with fractional bounds, a non-ASCII name
// holding two raw bytes, and one whose bytes are present but empty.
RichText withAttachments()
{
    RichText text = RichText::plain(QStringLiteral("before "), styled(13));
    text.appendAttachment(picture(QStringLiteral("image.png"), testing::pngBytes(), QSizeF(30, 20)));
    text.appendText(QStringLiteral(" between "), styled(13, true));
    text.appendAttachment(picture(QStringLiteral("Pasted Graphic.tiff"), testing::tiffBytes(), QSizeF(640, 427.5)));
    text.appendAttachment(picture(QStringLiteral("Café.png"), QByteArray("\x00\xff", 2), QSizeF(1, 1)));
    text.appendAttachment(picture(QStringLiteral("empty.bin"), QByteArray(), QSizeF(2, 2)));
    text.appendText(QStringLiteral("after"), styled(13));
    return text;
}

TEST(RtfRoundTripAttachments, FlatRtfdKeepsAttachments)
{
    const RichText text = withAttachments();
    const std::optional<QByteArray> rtfd = FlatRtfd::write(text);
    ASSERT_TRUE(rtfd);
    const std::optional<RichText> read = FlatRtfd::read(*rtfd);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, text);
    // attachmentRuns lists text runs too: "before ", the PNG, " between ", three adjacent
    // attachments and "after" make seven.
    EXPECT_EQ(read->attachmentRuns().size(), 7u);
}

TEST(RtfRoundTripAttachments, PlainRtfDropsAttachments)
{
    const QByteArray rtf = RtfWriter::write(withAttachments());
    EXPECT_FALSE(rtf.contains("NeXTGraphic"));
    const std::optional<RichText> read = RtfReader::read(rtf);
    ASSERT_TRUE(read);
    // Dropped attachments leave no character, so "before " and " between " meet with two spaces,
    // and the three attachments before "after" vanish.
    EXPECT_EQ(read->plainString(), QStringLiteral("before  between after"));
}

TEST(RtfRoundTripAttachments, MissingBytesStayMissing)
{
    RichText text;
    // std::nullopt is not the empty array used for empty.bin; the read must give nullopt again,
    // not an empty file.
    text.appendAttachment(picture(QStringLiteral("gone.png"), std::nullopt, QSizeF(10, 10)));
    const std::optional<RichText> read = FlatRtfd::read(*FlatRtfd::write(text));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, text);
}

TEST(RtfRoundTripAttachments, UnsafeAndDuplicateNamesAreRenamed)
{
    RichText text;
    // The names cover a parent-relative path, a slash, a lone dot, the text entry's own name,
    // case-only and exact duplicates, and the preferred-name marker.
    for (const char* name : {"../evil.png", "a/b.png", ".", "TXT.rtf", "x.png", "X.PNG", "x.png", "__@PreferredName@__"})
        text.appendAttachment(picture(QString::fromLatin1(name), testing::pngBytes()));
    const std::optional<RichText> read = FlatRtfd::read(*FlatRtfd::write(text));
    ASSERT_TRUE(read);
    QStringList names;
    for (const AttachmentRun& run : read->attachmentRuns())
        names << run.attachment->fileName;
    // Traced: "../evil.png" becomes "image.png", "a/b.png" gets "_" for its slash, "." and
    // "TXT.rtf" become "image 1.png" and "image 2.png", the first "x.png" stays, "X.PNG" clashes
    // ignoring case and becomes "X 1.PNG", the second "x.png" becomes "x 2.png", and the marker
    // becomes "image 3.png".
    EXPECT_EQ(names, (QStringList{"image.png", "a_b.png", "image 1.png", "image 2.png", "x.png", "X 1.PNG", "x 2.png",
                                  "image 3.png"}));
    for (const AttachmentRun& run : read->attachmentRuns())
        EXPECT_EQ(run.attachment->bytes, testing::pngBytes());
}

// Bold text written as RTF, read back, combined with another clip's text and
// written as RTFD, then read again, keeps its bold at the start: a stack keeps
// the styles of the clips it joins.
TEST(RtfRoundTripAttachments, BoldSurvivesRtfThenRtfd)
{
    const QByteArray rtf = RtfWriter::write(RichText::plain(QStringLiteral("Bold"), styled(13, true)));
    std::optional<RichText> combined = RtfReader::read(rtf);
    ASSERT_TRUE(combined);
    // The space gets a default-constructed style, unlike the two styled runs beside it.
    combined->appendText(QStringLiteral(" "), {});
    combined->appendText(QStringLiteral("B"), styled(13));
    const std::optional<RichText> read = FlatRtfd::read(*FlatRtfd::write(*combined));
    ASSERT_TRUE(read);
    ASSERT_TRUE(read->styleAt(0));
    EXPECT_TRUE(read->styleAt(0)->bold);
    EXPECT_EQ(read->styleAt(0)->pointSize, 13);
    // The RTF pass must not give the bold run a family it did not have.
    EXPECT_TRUE(read->styleAt(0)->family.isEmpty());
    EXPECT_EQ(read->plainString(), QStringLiteral("Bold B"));
}

}  // namespace
}  // namespace tz
