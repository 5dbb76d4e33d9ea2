/*
 * Checks what a Payload derives from its representations (text, image bytes, file URL, whether it
 * is composable, its decoded composition parts, its composition-preserving copy) and how
 * PayloadList copies, moves and assigns. Each test builds a table of named cases from pairs of a
 * type identifier and bytes through TestClips::payload, then checks every case in a loop and
 * streams the case name into any failure, so one bad case leaves the rest still checked.
 */
#include "QtPrinters.h"
#include "TestClips.h"

#include "core/ClipCoding.h"
#include "core/Payload.h"
#include "platform/TypeIdentifier.h"

#include <gtest/gtest.h>

namespace tz {
namespace {

using TestClips::payload;

// An identifier that none of the rules below recognise; a payload holding only this type has no
// text.
const QString privateType = QStringLiteral("com.example.private");

// An empty QString and std::nullopt differ here: the first expects text() to give a present but
// empty string, the second expects no text at all.
struct TextCase {
    const char* name;
    Payload payload;
    std::optional<QString> text;
};

// As the cases show, a valid UTF-8 string wins outright. Otherwise the URL representation is
// tried, and a mail address, an invalid UTF-8 URL, an unparsable URL or another scheme gives no
// text without falling on to the file URL. A file URL counts only when it holds a web address.
// Overlong, surrogate and truncated UTF-8 are all rejected.
TEST(PayloadTest, TextFollowsPlainThenWebAddressRules)
{
    const TextCase cases[] = {
        {"plain text", payload({{Type::string, "hello"}}), QStringLiteral("hello")},
        {"empty plain text is still text", payload({{Type::string, ""}}), QString()},
        {"invalid UTF-8 falls through to the web address",
         payload({{Type::string, "\xff\xfe"}, {Type::url, "https://example.com/"}}), QStringLiteral("https://example.com/")},
        {"overlong encoding is invalid", payload({{Type::string, QByteArray("\xc0\x80", 2)}}), std::nullopt},
        {"surrogate code point is invalid", payload({{Type::string, "\xed\xa0\x80"}}), std::nullopt},
        {"truncated sequence is invalid", payload({{Type::string, "abc\xe2\x82"}}), std::nullopt},
        {"capital scheme kept as stored", payload({{Type::url, "HTTPS://Example.COM/Path?q=A"}}),
         QStringLiteral("HTTPS://Example.COM/Path?q=A")},
        {"mail address ends the rule, file URL not consulted",
         payload({{Type::url, "mailto:someone@example.com"}, {Type::fileURL, "file:///tmp/notes.txt"}}), std::nullopt},
        {"mail address ends the rule even before a web file URL",
         payload({{Type::url, "mailto:someone@example.com"}, {Type::fileURL, "https://example.com/"}}), std::nullopt},
        {"invalid UTF-8 URL ends the rule",
         payload({{Type::url, "https://example.com/\xff"}, {Type::fileURL, "https://example.org/"}}), std::nullopt},
        {"unparsable URL", payload({{Type::url, "https://exa mple.com/"}}), std::nullopt},
        {"other scheme", payload({{Type::url, "ftp://example.com/file"}}), std::nullopt},
        {"file URL holding a web address", payload({{Type::fileURL, "http://example.com/a"}}),
         QStringLiteral("http://example.com/a")},
        {"file URL of a file", payload({{Type::fileURL, "file:///tmp/a.txt"}}), std::nullopt},
        {"private type only", payload({{privateType, "bytes"}}), std::nullopt},
        {"no representations", payload({}), std::nullopt},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(c.payload.text(), c.text) << c.name;
}

// Each pair is inserted with the preferred type last or first in turn, so the expected bytes show
// the preference does not follow insertion order. An identifier unknown to the type system never
// counts as an image, whatever its name says.
TEST(PayloadTest, ImageDataPrefersPngThenTiffThenFirstImageIdentifier)
{
    const struct {
        const char* name;
        Payload payload;
        std::optional<QByteArray> image;
    } cases[] = {
        {"png before tiff", payload({{Type::tiff, "T"}, {Type::png, "P"}}), QByteArray("P")},
        {"tiff before jpeg", payload({{Type::jpeg, "J"}, {Type::tiff, "T"}}), QByteArray("T")},
        {"heic sorts before jpeg", payload({{Type::jpeg, "J"}, {Type::heic, "H"}}), QByteArray("H")},
        {"gif sorts before jpeg", payload({{Type::jpeg, "J"}, {Type::gif, "G"}}), QByteArray("G")},
        {"text is no image", payload({{Type::string, "x"}, {Type::html, "<b>x</b>"}}), std::nullopt},
        {"unknown identifiers conform to nothing", payload({{QStringLiteral("com.example.image"), "I"}}), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.payload.imageData(), c.image) << c.name;
}

// Only the file scheme yields a URL; a bare path, a web address, empty bytes and invalid UTF-8 all
// give none, and a folder keeps its trailing slash.
TEST(PayloadTest, FileUrlOnlyForFileScheme)
{
    const struct {
        const char* name;
        QByteArray bytes;
        std::optional<QUrl> url;
    } cases[] = {
        {"file", "file:///tmp/a.txt", QUrl(QStringLiteral("file:///tmp/a.txt"))},
        {"folder", "file:///tmp/folder/", QUrl(QStringLiteral("file:///tmp/folder/"))},
        {"web address", "https://example.com/a.txt", std::nullopt},
        {"bare path", "/tmp/a.txt", std::nullopt},
        {"empty", "", std::nullopt},
        {"invalid UTF-8", "file:///tmp/\xff", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(payload({{Type::fileURL, c.bytes}}).fileURL(), c.url) << c.name;
}

// A real file URL makes the payload non-composable even beside text or an image, while a web
// address in the file URL slot is composable. Rich text counts even when its bytes cannot be
// parsed. A lone mail address, which has no text, is not composable, nor is an empty payload.
TEST(PayloadTest, ComposableRules)
{
    const struct {
        const char* name;
        Payload payload;
        bool composable;
    } cases[] = {
        {"text", payload({{Type::string, "x"}}), true},
        {"image", payload({{Type::png, "P"}}), true},
        {"rich text without plain string", payload({{Type::rtfd, "not really rtfd"}}), true},
        {"file URL with text", payload({{Type::fileURL, "file:///tmp/a"}, {Type::string, "a"}}), false},
        {"file URL with image", payload({{Type::fileURL, "file:///tmp/a.png"}, {Type::png, "P"}}), false},
        {"web address in the file URL", payload({{Type::fileURL, "https://example.com/"}}), true},
        {"mail address only", payload({{Type::url, "mailto:someone@example.com"}}), false},
        {"nothing", payload({}), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.payload.isComposable(), c.composable) << c.name;
}

// Decoding is all or nothing: one bad element among good ones, or any non-array, makes
// decodedParts give null rather than the good parts.
TEST(PayloadTest, CompositionPartsDecodeOnlyFromAnArrayOfPayloadRecords)
{
    const QByteArray onePart = ClipCoding::encodePayloads({payload({{Type::string, "part"}})});
    const struct {
        const char* name;
        QByteArray bytes;
        std::optional<size_t> parts;
    } cases[] = {
        {"empty array", "[]", 0},
        {"one part", onePart, 1},
        {"junk", "junk", std::nullopt},
        {"object", "{\"representations\":{}}", std::nullopt},
        {"element without representations", "[{}]", std::nullopt},
        {"element with bad Base64", "[{\"representations\":{\"public.utf8-plain-text\":\"!!\"}}]", std::nullopt},
        {"one bad element among good ones", "[{\"representations\":{}},5]", std::nullopt},
    };
    for (const auto& c : cases) {
        // The payload's own text sits beside the composition bytes to show it plays no part in
        // decoding them.
        const Payload composition = payload({{CompositionType, c.bytes}, {Type::string, "own text"}});
        const auto& parts = composition.decodedParts();
        ASSERT_EQ(parts != nullptr, c.parts.has_value()) << c.name;
        if (parts) {
            EXPECT_EQ(parts->size(), *c.parts) << c.name;
        }
    }
}

// Rich text that cannot be split comes back equal to the input, with no composition representation
// added.
TEST(PayloadTest, PreservingCompositionLeavesUnsplittableRichTextAlone)
{
    const Payload junk = payload({{Type::rtfd, "not an rtfd"}, {Type::string, "x"}});
    const Payload kept = junk.preservingComposition();
    EXPECT_EQ(kept, junk);
    EXPECT_FALSE(kept.data(CompositionType));
    EXPECT_FALSE(kept.isComposition());

    const Payload plain = payload({{Type::string, "x"}});
    EXPECT_EQ(plain.preservingComposition().representations(), plain.representations());
}

// A clip's payload list holds one payload in place and any other number apart:
// every way of filling, copying and emptying it keeps the payloads in order.
TEST(PayloadTest, PayloadListKeepsEveryCountInOrder)
{
    const Payload a = payload({{Type::string, "a"}}), b = payload({{Type::png, "b"}});
    const struct {
        const char* name;
        std::vector<Payload> payloads;
    } cases[] = {
        {"none", {}},
        {"one", {a}},
        {"one empty", {Payload()}},
        {"empty then one", {Payload(), a}},
        {"two", {a, b}},
        {"three", {b, a, b}},
    };
    // Every case passes through four lists built differently; the one assigned to starts with four
    // payloads, so assignment has to shrink it to none, one or a few.
    for (const auto& c : cases) {
        PayloadList pushed;
        for (const Payload& one : c.payloads)
            pushed.push_back(one);
        const PayloadList given(c.payloads);
        PayloadList copied = given;
        PayloadList moved = std::move(copied);
        PayloadList assigned{b, b, b, b};
        assigned = moved;
        for (const PayloadList* list : std::initializer_list<const PayloadList*>{&pushed, &given, &moved, &assigned}) {
            EXPECT_EQ(std::vector<Payload>(*list), c.payloads) << c.name;
            EXPECT_EQ(list->size(), c.payloads.size()) << c.name;
        }
        // Emptying must hold whichever count the assignment left, including the single payload
        // kept in place.
        assigned.clear();
        EXPECT_TRUE(assigned.empty()) << c.name;
    }
}

}  // namespace
}  // namespace tz
