/*
 * Checks what Clip::make derives from clipboard payloads, using table-driven cases built with
 * TestClips::payload and encodedImage. Each case runs in one loop that tags every failure with the
 * case name. Clip::make must choose kind, title and metadata, keep the payloads and source, and
 * stamp a new id and time. Other tests cover the searchable text, digit grouping by locale, and
 * how titles and texts survive a ClipCoding encode and decode. The rest cover row metadata,
 * expanding compositions into their parts, and the composable check.
 */
#include "QtPrinters.h"
#include "TestClips.h"

#include "core/Clip.h"
#include "core/ClipCoding.h"
#include "platform/TypeIdentifier.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <gtest/gtest.h>

namespace tz {
namespace {

using TestClips::encodedImage;
using TestClips::payload;

// Separator the row metadata must put between the metadata (or the kind) and the source.
const QString middleDot = QStringLiteral(" \u00B7 ");

// Builds long inputs from a short UTF-8 piece, e.g. repeated("ab\n", 2) gives "ab\nab\n"; it is
// also used for runs of combining marks.
QString repeated(const char* text, int count) { return QString::fromUtf8(text).repeated(count); }

// One expected outcome of Clip::make; payloads is both the input and what clip.payloads must equal
// afterwards.
struct MakeCase {
    const char* name;
    std::vector<Payload> payloads;
    QString kind;
    QString title;
    QString metadata;
};

// Text expectations: the title keeps the first 180 user-perceived characters (grapheme clusters),
// and each "\n" becomes a space while "\r" and tabs stay. Text that is empty or is not valid UTF-8
// falls back to kind "Object", titled by its type names.
std::vector<MakeCase> textCases()
{
    // Two regional indicators form one cluster, so a cut at 180 must keep both or neither.
    const QString flag = QStringLiteral("🇫🇷");
    // Several emoji joined into one cluster; the title keeps it whole even though it spans many
    // code units.
    const QString family = QStringLiteral("👨‍👩‍👧");
    // A base letter plus a combining accent, one cluster of two code points.
    const QString accented = QStringLiteral("e\u0301");
    // A thousand combining marks make a single cluster reach far past the 180th code point, so the
    // cut must look beyond a fixed window.
    const QString longMarks = repeated("\u0301", 1000);
    // Wraps a text as one payload holding only the plain-text type, UTF-8 encoded.
    const auto text = [](const QString& t) { return std::vector<Payload>{payload({{Type::string, t.toUtf8()}})}; };
    // Worked example: 179 "a" followed by "\r\nzz" gives 179 "a" plus "\r ". CR LF is the 180th
    // cluster, and its "\n" turns into a space. With a byte-order mark before "ab\n" repeated, the
    // mark is one cluster, so 179 more remain and the title ends on "b" with no trailing space.
    return {
        {"two lines", text(QStringLiteral("first line\nsecond line")), QStringLiteral("Plain text"),
         QStringLiteral("first line second line"), QStringLiteral("Plain text")},
        {"carriage return and tab stay", text(QStringLiteral("a\r\n\tb")), QStringLiteral("Plain text"),
         QStringLiteral("a\r \tb"), QStringLiteral("Plain text")},
        {"300 characters", text(repeated("x", 300)), QStringLiteral("Plain text"), repeated("x", 180),
         QStringLiteral("Plain text")},
        {"flag at the boundary", text(repeated("a", 179) + flag + flag), QStringLiteral("Plain text"),
         repeated("a", 179) + flag, QStringLiteral("Plain text")},
        {"joined emoji at the boundary", text(repeated("a", 179) + family + QStringLiteral("zz")),
         QStringLiteral("Plain text"), repeated("a", 179) + family, QStringLiteral("Plain text")},
        {"combining accent at the boundary", text(repeated("a", 179) + accented + QStringLiteral("z")),
         QStringLiteral("Plain text"), repeated("a", 179) + accented, QStringLiteral("Plain text")},
        {"cluster longer than the first look", text(repeated("a", 179) + QStringLiteral("e") + longMarks + QStringLiteral("zz")),
         QStringLiteral("Plain text"), repeated("a", 179) + QStringLiteral("e") + longMarks, QStringLiteral("Plain text")},
        {"clusters ending where the first look ends", text(repeated("e\u0301\u0302\u0303", 200)),
         QStringLiteral("Plain text"), repeated("e\u0301\u0302\u0303", 180), QStringLiteral("Plain text")},
        {"CR LF counts as one character", text(repeated("a", 179) + QStringLiteral("\r\nzz")),
         QStringLiteral("Plain text"), repeated("a", 179) + QStringLiteral("\r "), QStringLiteral("Plain text")},
        // A long text is decoded only as far as its title needs, from a prefix that
        // must end where a character ends and hold the whole last cluster.
        {"long text of three-byte characters", text(QStringLiteral("a") + repeated("\u20AC", 3000)),
         QStringLiteral("Plain text"), QStringLiteral("a") + repeated("\u20AC", 179), QStringLiteral("Plain text")},
        {"cluster cut by the first prefix", text(repeated("a", 178) + QStringLiteral("\u00E9e") + repeated("\u20DD", 1000) + QStringLiteral("z")),
         QStringLiteral("Plain text"), repeated("a", 178) + QStringLiteral("\u00E9e") + repeated("\u20DD", 1000), QStringLiteral("Plain text")},
        {"long text with a byte-order mark", text(QStringLiteral("\uFEFF") + repeated("ab\n", 2000)),
         QStringLiteral("Plain text"), QStringLiteral("\uFEFF") + repeated("ab ", 60).chopped(1), QStringLiteral("Plain text")},
        {"invalid UTF-8 is no text", {payload({{Type::string, "a\xff" + QByteArray(4000, 'b')}})}, QStringLiteral("Object"),
         Type::string, QStringLiteral("Object")},
        {"web address", {payload({{Type::url, "https://example.com/"}})}, QStringLiteral("Plain text"),
         QStringLiteral("https://example.com/"), QStringLiteral("Plain text")},
        {"private type", {payload({{QStringLiteral("com.example.object"), "\x01"}})}, QStringLiteral("Object"),
         QStringLiteral("com.example.object"), QStringLiteral("Object")},
        {"private types sorted", {payload({{QStringLiteral("org.b"), "1"}, {QStringLiteral("com.a"), "2"}})},
         QStringLiteral("Object"), QStringLiteral("com.a, org.b"), QStringLiteral("Object")},
        {"empty text is no text", text(QString()), QStringLiteral("Object"), Type::string, QStringLiteral("Object")},
        {"no payloads", {}, QStringLiteral("Object"), QStringLiteral("Clipboard item"), QStringLiteral("Object")},
    };
}

// File and image expectations: file URLs win over images for kind and title, while the metadata
// still describes the image. The image format is read from the bytes, not the declared type; bytes
// that cannot be read leave the metadata as just "Image".
std::vector<MakeCase> fileAndImageCases()
{
    // The sizes show up in the metadata as width × height.
    const QByteArray png = encodedImage(QSize(30, 20), "png");
    const QByteArray jpeg = encodedImage(QSize(8, 6), "jpeg");
    // File titles are the decoded last path component, so "a%20b.txt" reads "a b.txt" and a
    // folder's trailing slash is dropped. Several files are joined with ", ".
    return {
        {"two files", {payload({{Type::fileURL, "file:///tmp/a%20b.txt"}}), payload({{Type::fileURL, "file:///tmp/c.png"}})},
         QStringLiteral("Files"), QStringLiteral("a b.txt, c.png"), QStringLiteral("Files")},
        {"folder", {payload({{Type::fileURL, "file:///tmp/Folder/"}})}, QStringLiteral("Files"), QStringLiteral("Folder"),
         QStringLiteral("Files")},
        {"file beats image", {payload({{Type::png, png}}), payload({{Type::fileURL, "file:///tmp/c.png"}})},
         QStringLiteral("Files"), QStringLiteral("c.png"), QStringLiteral("PNG image · 30 × 20")},
        {"PNG alone", {payload({{Type::png, png}})}, QStringLiteral("Image"), QStringLiteral("Image"),
         QStringLiteral("PNG image · 30 × 20")},
        {"JPEG bytes under the PNG type", {payload({{Type::png, jpeg}})}, QStringLiteral("Image"), QStringLiteral("Image"),
         QStringLiteral("JPEG image · 8 × 6")},
        {"unreadable image", {payload({{Type::png, "not a png"}})}, QStringLiteral("Image"), QStringLiteral("Image"),
         QStringLiteral("Image")},
        {"image and text", {payload({{Type::png, png}}), payload({{Type::string, "caption\nmore"}})},
         QStringLiteral("Rich content"), QStringLiteral("caption more"), QStringLiteral("PNG image · 30 × 20")},
        {"image and text in one item", {payload({{Type::string, "caption"}, {Type::png, png}})},
         QStringLiteral("Rich content"), QStringLiteral("caption"), QStringLiteral("PNG image · 30 × 20")},
    };
}

// Runs both tables through one loop, so each case checks all six observable results of make.
TEST(ClipTest, MakeChoosesKindTitleAndMetadata)
{
    std::vector<MakeCase> cases = textCases();
    // The temporary vector lives until the loop ends, so its cases can be moved out rather than
    // copied.
    for (MakeCase& c : fileAndImageCases())
        cases.push_back(std::move(c));
    for (const MakeCase& c : cases) {
        const Clip clip = Clip::make(c.payloads, QStringLiteral("Editor"));
        EXPECT_EQ(clip.kind(), c.kind) << c.name;
        EXPECT_EQ(clip.title(), c.title) << c.name;
        EXPECT_EQ(clip.metadata(), c.metadata) << c.name;
        EXPECT_EQ(clip.source(), QStringLiteral("Editor")) << c.name;
        // The payloads come back unchanged and in order; make only derives fields from them.
        EXPECT_EQ(clip.payloads, c.payloads) << c.name;
        // The stored search text must match the static helper applied to the same payloads.
        EXPECT_EQ(clip.searchableText(), Clip::searchableTextOf(c.payloads)) << c.name;
    }
}

// Only payloads with text take part: the string and the web address are joined by "\n", the image
// is skipped, and the string's own line break stays.
TEST(ClipTest, SearchableTextJoinsPayloadTextsUnchanged)
{
    const Clip clip = Clip::make({payload({{Type::string, "two\nlines"}}), payload({{Type::png, "P"}}),
                                  payload({{Type::url, "https://example.com/"}})},
                                 QString());
    EXPECT_EQ(clip.searchableText(), QStringLiteral("two\nlines\nhttps://example.com/"));

    // A plain text alone is its own search text, in the very bytes the payload holds.
    const QByteArray plain = QByteArray("caf\xc3\xa9 ").repeated(1000);
    const Clip text = Clip::make({payload({{Type::string, plain}})}, QString());
    // Compares buffer addresses, so the text bytes must share the payload's storage rather than
    // hold their own copy.
    EXPECT_EQ(text.textBytes().constData(), text.payloads.front().data(Type::string)->constData());
    EXPECT_EQ(text.searchableText(), QString::fromUtf8(plain));
}

// Each format is encoded for real so the metadata must recognise it from its bytes.
TEST(ClipTest, MetadataNamesEachImageFormat)
{
    const struct {
        const char* format;
        QString type;
        const char* name;
    } formats[] = {{"png", Type::png, "PNG"},
                   {"jpeg", Type::jpeg, "JPEG"},
                   {"tiff", Type::tiff, "TIFF"},
                   {"webp", Type::webp, "WEBP"},
                   {"bmp", Type::bmp, "BMP"}};
    for (const auto& f : formats) {
        const QByteArray bytes = encodedImage(QSize(37, 23), f.format);
        // An empty result means the format could not be encoded here, which would make the
        // metadata check meaningless.
        ASSERT_FALSE(bytes.isEmpty()) << f.format;
        const Clip clip = Clip::make({payload({{f.type, bytes}})}, QString());
        EXPECT_EQ(clip.metadata(), QString::fromLatin1(f.name) + QStringLiteral(" image · 37 × 23")) << f.format;
    }
}

TEST(ClipTest, MetadataGroupsDigitsForTheLocale)
{
    // Saves the default so the locale change does not leak into other tests.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const Clip clip = Clip::make({payload({{Type::png, encodedImage(QSize(1024, 2), "png")}})}, QString());
    // Restored before the check so the default comes back even when the expectation fails; the
    // metadata was already computed under the US locale.
    QLocale::setDefault(previous);
    // Under that locale 1024 is grouped as "1,024", while 2 needs no separator.
    EXPECT_EQ(clip.metadata(), QStringLiteral("PNG image · 1,024 × 2"));
}

// With only HTML present, both kind and metadata read "Rich text".
TEST(ClipTest, HtmlOnlyIsRichText)
{
    const Clip clip = Clip::make({payload({{Type::html, "<p>Hello <b>world</b></p>"}})}, QString());
    EXPECT_EQ(clip.kind(), QStringLiteral("Rich text"));
    EXPECT_EQ(clip.metadata(), QStringLiteral("Rich text"));
    // The title is the HTML's plain text.
    EXPECT_EQ(clip.title(), QStringLiteral("Hello world"));
}

TEST(ClipTest, MakeStampsAFreshIdAndTheCurrentTime)
{
    // Widened by a second on each side, because currentSecsSinceEpoch drops the fraction of a
    // second the stamp may carry.
    const double before = double(QDateTime::currentSecsSinceEpoch() - 978307200) - 1;
    const Clip a = Clip::make({payload({{Type::string, "same"}})}, QString());
    const Clip b = Clip::make({payload({{Type::string, "same"}})}, QString());
    const double after = double(QDateTime::currentSecsSinceEpoch() - 978307200) + 1;
    // Identical payloads still get distinct ids.
    EXPECT_NE(a.id, b.id);
    EXPECT_FALSE(a.id.isNull());
    EXPECT_GE(a.date, before);
    EXPECT_LE(b.date, after);
}

// The title is kept as a length of the text where it is the text's start, line
// breaks made spaces; any other is kept as it is. Both read back, code and
// decode as the text they were given.
TEST(ClipTest, TitleAndTextReadBackAsGiven)
{
    // A lone high surrogate cannot be written as UTF-8.
    const QString lone = QStringLiteral("a") + QChar(0xd800) + QStringLiteral("b");
    // fromText is true only when the title equals the text's start with each "\n" turned into a
    // space. An empty title counts as a zero-length start. The surrogate case is false even though
    // title and text match.
    const struct {
        const char* name;
        QString text;
        QString title;
        bool fromText;
    } cases[] = {
        {"same", QStringLiteral("see the notes for Tuesday"), QStringLiteral("see the notes for Tuesday"), true},
        {"start", QStringLiteral("café au lait"), QStringLiteral("café"), true},
        {"lines made spaces", QStringLiteral("first\nsecond\n"), QStringLiteral("first second "), true},
        {"line kept in the title", QStringLiteral("first\nsecond"), QStringLiteral("first\nsecond"), false},
        {"space where the text has none", QStringLiteral("first second"), QStringLiteral("first\nsecond"), false},
        {"longer than the text", QStringLiteral("abc"), QStringLiteral("abc def"), false},
        {"elsewhere in the text", QStringLiteral("abc def"), QStringLiteral("def"), false},
        {"empty title", QStringLiteral("abc"), QString(), true},
        {"byte-order mark", QStringLiteral("\uFEFFmarked text"), QStringLiteral("\uFEFFmarked"), true},
        {"unpaired surrogate", lone, lone, false},
    };
    // The text is set before the title, then both reads and the flag are checked for each case.
    for (const auto& c : cases) {
        Clip clip = Clip::make({payload({{Type::string, c.text.toUtf8()}})}, QStringLiteral("Editor"));
        clip.setSearchableText(c.text);
        clip.setTitle(c.title);
        EXPECT_EQ(clip.title(), c.title) << c.name;
        EXPECT_EQ(clip.searchableText(), c.text) << c.name;
        EXPECT_EQ(clip.isTitleFromText(), c.fromText) << c.name;

        // What the coding always wrote: each text as UTF-8, an unpaired surrogate as '?'.
        const QByteArray json = ClipCoding::encodeClip(clip);
        const QJsonObject record = QJsonDocument::fromJson(json).object();
        // Expected values pass through UTF-8 and back, so the lone surrogate is compared in its
        // encoded form.
        EXPECT_EQ(record.value(QStringLiteral("title")).toString(), QString::fromUtf8(c.title.toUtf8())) << c.name;
        EXPECT_EQ(record.value(QStringLiteral("searchableText")).toString(), QString::fromUtf8(c.text.toUtf8())) << c.name;
        // The compact reader, and the general one, which white space calls on.
        for (const QByteArray& document : {"[" + json + "]", "[ " + json + " ]"}) {
            const std::optional<std::vector<Clip>> decoded = ClipCoding::decodeClips(document);
            ASSERT_TRUE(decoded && decoded->size() == 1) << c.name;
            // Re-encoding must reproduce the exact bytes, so decoding keeps the title, the text
            // and whether the title came from the text.
            EXPECT_EQ(ClipCoding::encodeClip(decoded->front()), json) << c.name;
        }
    }
}

// A default clip has no metadata, so the row shows the kind; once metadata is set, it replaces the
// kind.
TEST(ClipTest, RowMetadataFallsBackToKind)
{
    Clip clip;
    clip.setKind(QStringLiteral("Plain text"));
    clip.setSource(QStringLiteral("Editor"));
    EXPECT_EQ(clip.rowMetadata(), QStringLiteral("Plain text") + middleDot + QStringLiteral("Editor"));
    clip.setMetadata(QStringLiteral("PNG image · 1 × 1"));
    EXPECT_EQ(clip.rowMetadata(), QStringLiteral("PNG image · 1 × 1") + middleDot + QStringLiteral("Editor"));
}

TEST(ClipTest, DisplayPayloadsReplaceCompositionsByTheirParts)
{
    const Payload text = payload({{Type::string, "a"}});
    const Payload first = payload({{Type::string, "part 1"}});
    const Payload second = payload({{Type::png, "part 2"}});
    // A composition payload holds a list of payloads encoded by ClipCoding under CompositionType.
    const Payload composition = payload({{CompositionType, ClipCoding::encodePayloads({first, second})}});
    // A composition that decodes to nothing is dropped together with its other types, so "hidden"
    // never appears.
    const Payload empty = payload({{CompositionType, "[]"}, {Type::string, "hidden"}});
    // A composition that cannot be decoded is kept whole, as an ordinary payload.
    const Payload junk = payload({{CompositionType, "junk"}, {Type::string, "shown"}});
    Clip clip;
    clip.payloads = {text, composition, empty, junk};
    // Parts take the composition's place, in order.
    EXPECT_EQ(clip.displayPayloads(), (std::vector<Payload>{text, first, second, junk}));
}

// A clip without payloads is not composable; text and image payloads are, but one file URL payload
// makes the whole clip not composable.
TEST(ClipTest, ComposableNeedsPayloadsThatAllCompose)
{
    Clip clip;
    EXPECT_FALSE(clip.isComposable());
    clip.payloads = {payload({{Type::string, "a"}}), payload({{Type::png, "P"}})};
    EXPECT_TRUE(clip.isComposable());
    clip.payloads.push_back(payload({{Type::fileURL, "file:///tmp/a"}}));
    EXPECT_FALSE(clip.isComposable());
}

}  // namespace
}  // namespace tz
