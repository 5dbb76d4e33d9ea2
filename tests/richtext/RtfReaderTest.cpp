/*
 * Tests RtfReader, which turns RTF bytes into RichText. A parameterised table maps small RTF
 * inputs to the plain string expected from them. Other tests cover input that is malformed, deeply
 * nested or unterminated, character styles and the font and colour tables, hyperlink fields, and a
 * Cocoa-shaped fixture. The last ones cover embedded pictures and \NeXTGraphic attachments, whose
 * bytes come only from an AttachmentResolver passed to read().
 */
#include "RichTextFixtures.h"

#include "richtext/RtfReader.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace tz {
namespace {

// One table row: a name for the generated test name and for messages, the raw RTF bytes, and the
// expected plainString().
struct TextCase {
    const char* name;
    QByteArray rtf;
    QString text;
};

// Lets gtest print a failing case by its name instead of dumping the byte array.
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class RtfReaderText : public ::testing::TestWithParam<TextCase> {};

TEST_P(RtfReaderText, ReadsThePlainString)
{
    // Read with no resolver, so \NeXTGraphic attachments cannot appear in these cases.
    const std::optional<RichText> read = RtfReader::read(GetParam().rtf);
    ASSERT_TRUE(read) << GetParam().name;
    EXPECT_EQ(read->plainString(), GetParam().text) << GetParam().name;
}

// What a reader must get right.
INSTANTIATE_TEST_SUITE_P(
    Table, RtfReaderText,
    ::testing::Values(
        TextCase{"group", "{\\rtf1\\ansi P {\\b b}}", QStringLiteral("P b")},
        TextCase{"cp1252 quotes", "{\\rtf1\\ansi \\'93x\\'94}", QStringLiteral("“x”")},
        TextCase{"cp1251", "{\\rtf1\\ansi\\ansicpg1251 \\'c0}", QStringLiteral("А")},
        TextCase{"font charset 128, two bytes", "{\\rtf1\\ansi{\\fonttbl\\f0\\fnil\\fcharset128 MS Gothic;}\\f0 \\'82\\'a0}",
                 QStringLiteral("あ")},
        TextCase{"cp950 via ansicpg", "{\\rtf1\\ansi\\ansicpg950 \\'a4\\'a4}", QStringLiteral("中")},
        TextCase{"mac roman", "{\\rtf1\\mac \\'8e}", QStringLiteral("é")},
        TextCase{"uc0 unicode", "{\\rtf1\\ansi \\uc0\\u9500 x}", QStringLiteral("├x")},
        TextCase{"surrogate pair with fallbacks", "{\\rtf1\\ansi\\uc1\\u-10179?\\u-8704?}", QStringLiteral("😀")},
        TextCase{"uc2 skips two hex bytes", "{\\rtf1\\ansi\\uc2\\u8364 \\'80\\'80!}", QStringLiteral("€!")},
        TextCase{"uc restored after group", "{\\rtf1\\ansi{\\uc0\\u233 a}\\u233?b}", QStringLiteral("éaéb")},
        TextCase{"u above 32767 unsigned", "{\\rtf1\\ansi\\uc0\\u32768 }", QString(QChar(0x8000))},
        TextCase{"lone surrogate", "{\\rtf1\\ansi\\uc0\\u-10179 x}", QStringLiteral("\uFFFDx")},
        TextCase{"fonttbl without inner braces", "{\\rtf1{\\fonttbl\\f0\\fswiss Helvetica;\\f1 Courier;}\\f1 a}",
                 QStringLiteral("a")},
        TextCase{"fonttbl with braces and panose",
                 "{\\rtf1{\\fonttbl{\\f0\\froman{\\*\\panose 02020603050405020304}Times;}}\\f0 a}", QStringLiteral("a")},
        TextCase{"unknown starred destination", "{\\rtf1 a{\\*\\unknown x}b}", QStringLiteral("ab")},
        TextCase{"info", "{\\rtf1{\\info{\\title T}{\\author A}}a}", QStringLiteral("a")},
        TextCase{"stylesheet", "{\\rtf1{\\stylesheet{\\s0 Normal;}}a}", QStringLiteral("a")},
        TextCase{"field shows its result",
                 "{\\rtf1 {\\field{\\*\\fldinst{HYPERLINK \"https://a.example\"}}{\\fldrslt here}}}", QStringLiteral("here")},
        TextCase{"bin skips raw bytes", "{\\rtf1 a\\bin4 }}{{b}", QStringLiteral("ab")},
        TextCase{"wmf picture skipped", "{\\rtf1 a{\\pict\\wmetafile8 0100}b}", QStringLiteral("ab")},
        TextCase{"backslash newline is a paragraph", "{\\rtf1 a\\\nb\\\r\nc}", QStringLiteral("a\nb\nc")},
        TextCase{"line, tab, literal tab", "{\\rtf1 a\\line b\\tab c\td}", QStringLiteral("a\u2028b\tc\td")},
        TextCase{"raw line breaks ignored", "{\\rtf1 a\r\nb\nc}", QStringLiteral("abc")},
        TextCase{"par and specials", "{\\rtf1 a\\par b\\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote}",
                 QStringLiteral("a\nb—–•‘’“”")},
        TextCase{"symbols", "{\\rtf1 a\\~b\\-c\\_d\\\\\\{\\}}", QStringLiteral("a\u00A0bc\u2011d\\{}")},
        TextCase{"cells and rows", "{\\rtf1 a\\cell b\\cell\\row c}", QStringLiteral("a\tb\t\nc")},
        TextCase{"shppict kept, nonshppict dropped",
                 "{\\rtf1 a{\\*\\shppict{\\pict\\emfblip 00}}{\\nonshppict{\\pict\\wmetafile8 00}}b}", QStringLiteral("ab")},
        TextCase{"upr prefers ud", "{\\rtf1 {\\upr{a}{\\*\\ud{\\uc0\\u233 }}}}", QStringLiteral("é")},
        TextCase{"object shows its result", "{\\rtf1 {\\object{\\*\\objdata 0102}{\\result r}}}", QStringLiteral("r")},
        TextCase{"leading blanks before the header", "\r\n {\\rtf1 x}", QStringLiteral("x")},
        TextCase{"raw high bytes read as the code page", "{\\rtf1\\ansi caf\xe9}", QStringLiteral("café")},
        TextCase{"literal attachment character dropped", "{\\rtf1 a\\uc0\\u65532 b}", QStringLiteral("ab")},
        TextCase{"listtext is shown", "{\\rtf1 {\\listtext\\tab \\uc0\\u8226 \\tab }item}",
                 QStringLiteral("\t•\titem")}),
    [](const auto& info) { return testing::caseName(info.param.name); });

// Broken input ends cleanly and quickly, with what was read up to the fault.
TEST(RtfReader, MalformedInputEndsCleanly)
{
    const struct {
        const char* name;
        QByteArray rtf;
        std::optional<QString> text;
    } cases[] = {
        {"not rtf", "hello", std::nullopt},
        {"empty", "", std::nullopt},
        {"only a brace", "{", std::nullopt},
        {"unterminated", "{\\rtf1 abc", QStringLiteral("abc")},
        {"braces past the root", "{\\rtf1 a}}}b", QStringLiteral("a")},
        {"bad hex escape", "{\\rtf1 a\\'g1b}", QStringLiteral("ag1b")},
        {"short hex escape at end", "{\\rtf1 a\\'", QStringLiteral("a")},
        {"bare u", "{\\rtf1 a\\u b}", QStringLiteral("ab")},
        {"huge u, its fallback skipped", "{\\rtf1 a\\u99999999999 bc}", QStringLiteral("a\uFFFFc")},
        {"backslash at end", "{\\rtf1 a\\", QStringLiteral("a")},
        {"hundred-letter word", "{\\rtf1 a\\" + QByteArray(100, 'x') + " b}", QStringLiteral("ab")},
        {"huge bin", "{\\rtf1 a\\bin999999999 b}", QStringLiteral("a")},
        {"negative bin", "{\\rtf1 a\\bin-5 b}", QStringLiteral("ab")},
        {"nul bytes", QByteArray("{\\rtf1 a\0b}", 11), QStringLiteral("ab")},
        {"huge font size", "{\\rtf1\\fs99999999999 a}", QStringLiteral("a")},
        {"huge uc", "{\\rtf1\\uc999999999\\u233 abc\\par d}", QStringLiteral("é\nd")},
    };
    // The has_value check is an ASSERT, so the first case that fails or succeeds wrongly stops the
    // test, naming that case.
    for (const auto& c : cases) {
        const std::optional<RichText> read = RtfReader::read(c.rtf);
        ASSERT_EQ(read.has_value(), c.text.has_value()) << c.name;
        if (read) {
            EXPECT_EQ(read->plainString(), *c.text) << c.name;
        }
    }
}

TEST(RtfReader, DeepNestingIsBoundedInTimeAndDepth)
{
    QElapsedTimer timer;
    timer.start();
    // 100,000 nested groups around "x". Groups past the reader's depth limit are skipped, so only
    // the outer "a" and "b" remain.
    const QByteArray deep = "{\\rtf1 a" + QByteArray(100'000, '{') + "x" + QByteArray(100'000, '}') + "b}";
    const std::optional<RichText> read = RtfReader::read(deep);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->plainString(), QStringLiteral("ab"));  // groups past the depth limit are skipped
    // The same depth, never closed, must still give a result and not run past the end.
    const QByteArray open = "{\\rtf1 a" + QByteArray(100'000, '{') + "x";
    ASSERT_TRUE(RtfReader::read(open));
    // Both reads together must finish within two seconds.
    EXPECT_LT(timer.elapsed(), 2000);
}

TEST(RtfReader, ReadsStyles)
{
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl\\f0\\fswiss Helvetica;\\f1\\fmodern Courier;}"
                           "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                           "\\f0\\fs26 plain {\\b bold}{\\i italic}{\\ul under}{\\strike gone}"
                           "{\\cf1 red}{\\cb2 blue}{\\cf99 nine}{\\f1\\fs21 small}{\\up6 up}{\\dn4 down}"
                           "{\\ul\\ulnone no}{\\b\\plain reset}}";
    const std::optional<RichText> read = RtfReader::read(rtf);
    ASSERT_TRUE(read);
    // Finds the first occurrence of the word. A missing word (index -1) or an index with no style
    // gives a default TextStyle, which fails the checks without crashing.
    const auto at = [&](const char* word) {
        const qsizetype index = read->plainString().indexOf(QLatin1String(word));
        return read->styleAt(index).value_or(TextStyle{});
    };
    EXPECT_EQ(at("plain").family, QStringLiteral("Helvetica"));
    EXPECT_EQ(at("plain").pointSize, 13);
    EXPECT_TRUE(at("bold").bold);
    EXPECT_FALSE(at("plain").bold);
    EXPECT_TRUE(at("italic").italic);
    EXPECT_TRUE(at("under").underline);
    EXPECT_TRUE(at("gone").strike);
    EXPECT_EQ(at("red").color, TextColor(Rgb{255, 0, 0}));
    EXPECT_EQ(at("blue").background, (Rgb{0, 0, 255}));
    // A \cf index past the table's end leaves the default colour.
    EXPECT_EQ(at("nine").color, TextColor());
    EXPECT_EQ(at("small").family, QStringLiteral("Courier"));
    EXPECT_EQ(at("small").pointSize, 10.5);
    EXPECT_EQ(at("up").baselineOffset, 3);
    EXPECT_EQ(at("down").baselineOffset, -2);
    EXPECT_FALSE(at("no").underline);
    EXPECT_EQ(at("reset").family, QStringLiteral("Helvetica"));
    EXPECT_EQ(at("reset").pointSize, 12);
    EXPECT_FALSE(at("reset").bold);
}

TEST(RtfReader, DefaultFontAppliesBeforeAnyFontWord)
{
    // \deff1 makes font 1, "Bee", apply to text before any \f word.
    const std::optional<RichText> read = RtfReader::read("{\\rtf1\\deff1{\\fonttbl\\f0 A;\\f1 Bee;} x}");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->styleAt(0)->family, QStringLiteral("Bee"));
    // A font named .AppleSystemUIFont is read as an empty family.
    EXPECT_EQ(RtfReader::read("{\\rtf1{\\fonttbl\\f0 .AppleSystemUIFont;}\\f0 x}")->styleAt(0)->family, QString());
}

TEST(RtfReader, HyperlinkFieldSetsTheLink)
{
    const std::optional<RichText> read = RtfReader::read(
        "{\\rtf1 a {\\field{\\*\\fldinst{HYPERLINK \"https://a.example/x?q=1\"}}{\\fldrslt link}} b}");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->plainString(), QStringLiteral("a link b"));
    EXPECT_EQ(read->styleAt(2)->link, QStringLiteral("https://a.example/x?q=1"));
    EXPECT_TRUE(read->styleAt(0)->link.isEmpty());
    EXPECT_TRUE(read->styleAt(7)->link.isEmpty());
}

// A sample shaped like the RTF that the other platform writes: cocoartf header,
// font and colour tables, backslash-newline paragraphs, code-page quotes.
TEST(RtfReader, CocoaShapedSample)
{
    const std::optional<RichText> read = RtfReader::read(testing::fixture("cocoa-sample.rtf"));
    ASSERT_TRUE(read);
    // Index 6 is in "bold", 11 is in "red" and 15 is the start of "second".
    EXPECT_EQ(read->plainString(), QStringLiteral("Plain bold red\nsecond\tline “quoted” ├ café"));
    EXPECT_EQ(read->styleAt(0)->family, QStringLiteral("Helvetica"));
    EXPECT_TRUE(read->styleAt(6)->bold);
    EXPECT_EQ(read->styleAt(6)->family, QStringLiteral("Helvetica-Bold"));
    EXPECT_EQ(read->styleAt(11)->color, TextColor(Rgb{251, 2, 7}));
    EXPECT_EQ(read->styleAt(15)->color, TextColor());
}

TEST(RtfReader, PngAndJpegPicturesBecomeAttachments)
{
    const QByteArray png = testing::pngBytes();
    const std::optional<RichText> read = RtfReader::read(
        "{\\rtf1 a{\\pict\\pngblip\\picw3\\pich2\\picwgoal600\\pichgoal400\\picscalex50\\picscaley100 " + png.toHex()
        + "}b{\\pict\\jpegblip\\bin3 \xff\xd8\xff}}");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->plainString(), QStringLiteral("a\uFFFCb\uFFFC"));
    const auto runs = read->attachmentRuns();
    ASSERT_EQ(runs.size(), 4u);
    // The attachment names come from the picture type: image.png and image.jpg.
    EXPECT_EQ(runs[1].attachment->fileName, QStringLiteral("image.png"));
    EXPECT_EQ(runs[1].attachment->bytes, png);
    EXPECT_EQ(runs[1].attachment->bounds, QSizeF(15, 20));
    EXPECT_EQ(runs[3].attachment->fileName, QStringLiteral("image.jpg"));
    EXPECT_EQ(runs[3].attachment->bytes, QByteArray("\xff\xd8\xff"));
}

// RTFD attachments: a \NeXTGraphic picture exists only where a resolver supplies its bytes.
TEST(RtfReader, NeXTGraphicNeedsAResolver)
{
    const QByteArray rtf = "{\\rtf1 a{{\\NeXTGraphic image.png \\width600 \\height400}\\'ac}b}";
    // With no resolver the picture and its marker character are both dropped, leaving "ab".
    EXPECT_EQ(RtfReader::read(rtf)->plainString(), QStringLiteral("ab"));  // plain RTF: none
}

TEST(RtfReader, NeXTGraphicForms)
{
    const QByteArray png = testing::pngBytes();
    QStringList asked;
    // Records every name the reader asks for. missing.png gets no bytes and every other name gets
    // the PNG.
    const AttachmentResolver resolver = [&](const QString& name) -> std::optional<QByteArray> {
        asked << name;
        if (name == QLatin1String("missing.png"))
            return std::nullopt;
        return png;
    };
    const struct {
        const char* name;
        QByteArray rtf;
        QString fileName;
    } cases[] = {
        {"raw marker", "{\\rtf1 a{{\\NeXTGraphic image.png \\width600 \\height400}\xac}b}", QStringLiteral("image.png")},
        {"escaped marker", "{\\rtf1 a{{\\NeXTGraphic image.png \\width600 \\height400}\\'ac}b}", QStringLiteral("image.png")},
        {"spaces in name", "{\\rtf1 a{{\\NeXTGraphic Pasted Graphic.tiff \\width600 \\height400 \\appleattachmentpadding0 "
                           "\\appleembedtype0 \\appleaqc\n}\xac}b}",
         QStringLiteral("Pasted Graphic.tiff")},
        {"unicode name", "{\\rtf1 a{{\\NeXTGraphic Caf\\u233?.png \\width600 \\height400}\xac}b}", QStringLiteral("Café.png")},
        {"cp1252 name", "{\\rtf1\\ansi a{{\\NeXTGraphic Caf\\'e9.png \\width600 \\height400}\xac}b}", QStringLiteral("Café.png")},
    };
    for (const auto& c : cases) {
        asked.clear();
        const std::optional<RichText> read = RtfReader::read(c.rtf, resolver);
        ASSERT_TRUE(read) << c.name;
        EXPECT_EQ(read->plainString(), QStringLiteral("a\uFFFCb")) << c.name;
        // The marker byte must not leak into the text as the character '¬'.
        EXPECT_FALSE(read->plainString().contains(u'¬')) << c.name;
        const auto runs = read->attachmentRuns();
        ASSERT_EQ(runs.size(), 3u) << c.name;
        EXPECT_EQ(runs[1].attachment->fileName, c.fileName) << c.name;
        EXPECT_EQ(runs[1].attachment->bytes, png) << c.name;
        EXPECT_EQ(runs[1].attachment->bounds, QSizeF(30, 20)) << c.name;
        // The resolver is called exactly once per attachment, with the decoded file name.
        EXPECT_EQ(asked, QStringList{c.fileName}) << c.name;
    }
    const std::optional<RichText> missing =
        RtfReader::read("{\\rtf1 {{\\NeXTGraphic missing.png \\width600 \\height400}\xac}}", resolver);
    ASSERT_TRUE(missing);
    ASSERT_EQ(missing->attachmentCount(), 1);
    // When the resolver has no bytes, the attachment is kept but without bytes.
    EXPECT_FALSE(missing->attachmentRuns()[0].attachment->bytes.has_value());

    const std::optional<RichText> adjacent = RtfReader::read(
        "{\\rtf1 {{\\NeXTGraphic a.png \\width20 \\height20}\xac}{{\\NeXTGraphic b.png \\width20 \\height20}\xac}}", resolver);
    ASSERT_TRUE(adjacent);
    const auto runs = adjacent->attachmentRuns();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].attachment->fileName, QStringLiteral("a.png"));
    EXPECT_EQ(runs[1].attachment->fileName, QStringLiteral("b.png"));
    // Two attachments with nothing between them stay separate, and b.png sits right after a.png's
    // single unit.
    EXPECT_EQ(runs[1].location, 1);
}

}  // namespace
}  // namespace tz
