/*
 * Tests that HtmlWriter turns rich text into HTML where the only markup is its own. Text, file
 * names and style values are escaped. Each attachment becomes one <img> with a data URI, and
 * characters HTML cannot hold become numeric references. The output reads back through HtmlReader
 * unchanged. The helper tags() and the two patterns find image tags and their sources in the
 * written output, the same way a later tag-rewriting step would.
 */
#include "RichTextFixtures.h"

#include "richtext/HtmlReader.h"
#include "richtext/HtmlWriter.h"

#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tz {
namespace {

using testing::picture;
using testing::styled;

// The patterns with which the composer finds image tags and their sources.
const QRegularExpression imageTag(QStringLiteral("<img\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
// Group 1 captures the opening quote, the lazy [\s\S]*? can span newlines, and \1 ends the value
// only at the same kind of quote. So src='a"b' matches as a whole, and a stray quote of the other
// kind cannot end it early.
const QRegularExpression sourceAttribute(QStringLiteral("src\\s*=\\s*([\"'])[\\s\\S]*?\\1"),
                                         QRegularExpression::CaseInsensitiveOption);

// Returns every imageTag match in document order. Any unescaped "<img" that leaks from text, names
// or attributes adds an entry, which is what the count checks catch.
QStringList tags(const QString& html)
{
    QStringList found;
    for (auto it = imageTag.globalMatch(html); it.hasNext();)
        found << it.next().captured();
    return found;
}

// Each attachment becomes exactly one <img> with its own data URI, in order;
// nothing in the text, the file names or the styles can open another tag.
TEST(HtmlWriter, OneImageTagPerAttachmentInOrder)
{
    // The plain text holds literal img markup in both letter cases. Unless it is escaped, tags()
    // would find more than the four attachment tags.
    RichText text = RichText::plain(QStringLiteral("text <img src=\"q\"> & <IMG src='x'>"), styled(13));
    // Each name carries a quote, a '>' or a src= fragment. Any of them reaching an attribute
    // unescaped would end the tag early or add a second source.
    const char* names[] = {"a\"b.png", "x>y.png", "src=1.png", "src='z'.png"};
    int index = 0;
    for (const char* name : names) {
        // Widths 1, 2, 3 and 4 (1 + index) let the decoded pictures prove that the tags come out
        // in attachment order.
        text.appendAttachment(picture(QString::fromLatin1(name), testing::encodedImage("PNG", 1 + index, 1)));
        text.appendText(QStringLiteral(" src=\"no\" "), styled(13));
        ++index;
    }
    // Family and link carry markup, both quote kinds and a backslash. These values may end up in
    // style or href attributes, where they must not open a tag either.
    TextStyle hostile = styled(13);
    hostile.family = QStringLiteral("<img src=\"f\">'\\");
    hostile.link = QStringLiteral("https://a.example/?<img src=x>");
    text.appendText(QStringLiteral("styled"), hostile);

    const QByteArray bytes = HtmlWriter::write(text);
    EXPECT_TRUE(QByteArrayView(bytes).isValidUtf8());
    const QString html = QString::fromUtf8(bytes);
    const QStringList found = tags(html);
    // Exactly four: one per attachment and none from the text, names or styles.
    ASSERT_EQ(found.size(), 4);
    for (int i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].count(sourceAttribute), 1) << found[i].toStdString();
        // Each tag's picture, in order: 1, 2, 3, 4 pixels wide.
        const QString uri = sourceAttribute.match(found[i]).captured().mid(5).chopped(1);
        ASSERT_TRUE(uri.startsWith(QLatin1String("data:image/png;base64,")));
        // mid(22) skips the 22 characters of "data:image/png;base64,", leaving the base64 payload
        // to decode.
        const QImage image = QImage::fromData(QByteArray::fromBase64(uri.mid(22).toLatin1()));
        EXPECT_EQ(image.width(), i + 1);
    }

    // The Composer's rewrite then leaves only its own data URIs as sources.
    QString rewritten = html;
    // All matches are collected before any edit, so their offsets refer to the unmodified html.
    QList<QRegularExpressionMatch> matches;
    for (auto it = imageTag.globalMatch(html); it.hasNext();)
        matches << it.next();
    // Replacing from the last match back to the first keeps earlier offsets valid even though each
    // replacement changes the string length.
    for (qsizetype k = matches.size() - 1; k >= 0; --k) {
        QString tag = matches[k].captured();
        tag.replace(sourceAttribute, QStringLiteral("src=\"data:image/png;base64,K%1\"").arg(k));
        rewritten.replace(matches[k].capturedStart(), matches[k].capturedLength(), tag);
    }
    QStringList sources;
    // This scans the whole document, not just tags. The " src=\"no\" " text only stays out of this
    // list if its quotes were escaped, so exactly the four rewritten sources must remain.
    for (auto it = QRegularExpression(QStringLiteral("src=\"([^\"]*)\"")).globalMatch(rewritten); it.hasNext();)
        sources << it.next().captured(1);
    EXPECT_EQ(sources, (QStringList{"data:image/png;base64,K0", "data:image/png;base64,K1",
                                    "data:image/png;base64,K2", "data:image/png;base64,K3"}));
}

// Covers each kind of attachment bytes: TIFF is re-encoded as PNG, JPEG keeps its own type,
// unrecognised bytes get a generic type and absent bytes get an empty source.
TEST(HtmlWriter, ImageKinds)
{
    RichText text;
    text.appendAttachment(picture(QStringLiteral("a.tiff"), testing::tiffBytes(5, 4), QSizeF(30, 20)));
    text.appendAttachment(picture(QStringLiteral("b.jpg"), testing::encodedImage("JPEG")));
    text.appendAttachment(picture(QStringLiteral("c.bin"), QByteArray("not a picture")));
    text.appendAttachment(picture(QStringLiteral("d.png"), std::nullopt));
    const QString html = QString::fromUtf8(HtmlWriter::write(text));
    const QStringList found = tags(html);
    ASSERT_EQ(found.size(), 4);
    EXPECT_TRUE(found[0].startsWith(QLatin1String("<img src=\"data:image/png;base64,"))) << "TIFF becomes PNG";
    // Bounds of 30 x 20 become width and height attributes.
    EXPECT_TRUE(found[0].contains(QLatin1String("width=\"30\" height=\"20\"")));
    EXPECT_TRUE(found[1].startsWith(QLatin1String("<img src=\"data:image/jpeg;base64,")));
    EXPECT_TRUE(found[2].startsWith(QLatin1String("<img src=\"data:application/octet-stream;base64,")));
    // No bytes and empty bounds give a bare tag with an empty src and no size attributes.
    EXPECT_EQ(found[3], QStringLiteral("<img src=\"\">"));
}

TEST(HtmlWriter, TextIsEscapedAndLinesBreak)
{
    const QString html = QString::fromUtf8(HtmlWriter::write(RichText::plain(QStringLiteral("a<b>&\"c\"\nd"))));
    // Each of < > & " becomes an entity reference, and the newline becomes <br>.
    EXPECT_TRUE(html.contains(QLatin1String("a&lt;b&gt;&amp;&quot;c&quot;<br>d")));
}

// Found by the fuzzer: characters that HTML text cannot hold as they are.
TEST(HtmlWriter, ControlCharactersSurviveAsReferences)
{
    // A C0 control, CR, DEL, the noncharacters U+FFFE and U+1FFFF and a form feed. None of these
    // may appear in HTML text as raw characters.
    const QString text = QStringLiteral("a\x01" "b\rc\x7F" "d\uFFFE" "e\U0001FFFF" "f\x0C" "g");
    const QByteArray html = HtmlWriter::write(RichText::plain(text));
    // Each one is written as a lowercase hexadecimal character reference.
    EXPECT_TRUE(html.contains("a&#x1;b&#xd;c&#x7f;d&#xfffe;e&#x1ffff;f&#xc;g"));
    const std::optional<RichText> read = HtmlReader::read(html);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->plainString(), text);
    // C1 controls have no form in HTML at all.
    EXPECT_EQ(HtmlReader::read(HtmlWriter::write(RichText::plain(QStringLiteral("x\u0085y"))))->plainString(),
              QStringLiteral("x\uFFFDy"));
    // A byte order mark inside or at the start of the text is text, not a signature.
    for (const QString& bom : {QStringLiteral("\uFEFFlead"), QStringLiteral("in\uFEFFside"), QStringLiteral("\uFEFF")}) {
        // This includes a text that is nothing but the mark, which must still come back as one
        // character rather than as empty text.
        const std::optional<RichText> again = HtmlReader::read(HtmlWriter::write(RichText::plain(bom)));
        ASSERT_TRUE(again);
        EXPECT_EQ(again->plainString(), bom);
    }
}

// Every style field is set to a non-default value somewhere, alongside leading and trailing
// spaces, a tab, a blank line, a sized attachment, a non-BMP character, U+2028 and a final
// newline. The reader must rebuild an equal RichText, which means the same runs and styles.
TEST(HtmlWriter, RoundTripsThroughTheReader)
{
    // A fractional size of 10.5 checks that sizes are not rounded.
    TextStyle fancy = styled(10.5, true);
    fancy.family = QStringLiteral("Courier New");
    fancy.italic = fancy.underline = fancy.strike = true;
    fancy.color = Rgb{200, 10, 20};
    fancy.background = Rgb{1, 2, 3};
    TextStyle linked = styled(13);
    // The & and # in the link must survive attribute escaping.
    linked.link = QStringLiteral("https://example.com/a?q=one&b=two#part");
    TextStyle raised = styled(12);
    raised.baselineOffset = 3;
    RichText text = RichText::plain(QStringLiteral("  lead  spaces\tand tab\n\nblank line "), styled(13));
    text.appendText(QStringLiteral("fancy"), fancy);
    text.appendText(QStringLiteral("link"), linked);
    text.appendText(QStringLiteral("up"), raised);
    text.appendAttachment(picture(QStringLiteral("image.png"), testing::pngBytes(), QSizeF(3, 2)));
    text.appendText(QStringLiteral("é😀 <tag> & \u2028 end\n"), styled(13));
    const std::optional<RichText> read = HtmlReader::read(HtmlWriter::write(text));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, text);
}

}  // namespace
}  // namespace tz
