/*
 * Tests ClipCoding's JSON forms of a clip, a history of clips and the preferences, together with
 * the history read of HistoryLaunchRead. A known clip with every member set is encoded, parsed
 * into a QJsonObject, changed one member at a time, and written back compactly for the decoders to
 * accept or reject. Most history tests take decodeClips on the text with a leading space as the
 * general reader, then expect the compact reader, the reader in parts, the newest-records reader
 * and the launch read to agree with it, including where it fails.
 */
#include "HistoryForms.h"
#include "QtPrinters.h"
#include "TestClips.h"

#include "core/ClipCoding.h"
#include "core/HistoryLaunchRead.h"
#include "platform/TypeIdentifier.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

namespace tz {
namespace {

using TestClips::payload;

// The expected records write this id upper-case and without braces.
const QUuid knownId(QStringLiteral("{6f1c2d3e-4a5b-4c6d-8e9f-a0b1c2d3e4f5}"));

// A type with no special meaning to the coding, so its bytes travel only as an opaque
// representation.
QString privateType() { return QStringLiteral("com.example.private"); }

// Every member gets a short, distinct value, so an exact expected record stays readable and a
// member lost or swapped shows up at once.
Clip knownClip()
{
    Clip clip;
    clip.id = knownId;
    clip.date = 12.5;
    clip.setSource(QStringLiteral("App"));
    // One payload whose only representation is the plain-text type holding "a", written in the
    // record as "YQ==".
    clip.payloads = {payload({{Type::string, "a"}})};
    clip.setTitle(QStringLiteral("T"));
    clip.setKind(QStringLiteral("Plain text"));
    clip.setSearchableText(QStringLiteral("a"));
    clip.setMetadata(QStringLiteral("M"));
    return clip;
}

// Gives back an empty object when the encoder's output does not parse as one.
QJsonObject recordOf(const Clip& clip) { return QJsonDocument::fromJson(ClipCoding::encodeClip(clip)).object(); }

// QJsonObject keeps its keys sorted, so the output is no longer in the encoder's member order;
// together with the test of any member order, this shows that edited records still decode.
QByteArray compact(const QJsonValue& value)
{
    return value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

TEST(ClipCodingTest, ClipRecordIsCompactInMemberOrder)
{
    // The compact form has no spaces, members in the order id, date, source, payloads, title,
    // kind, searchableText, metadata, and representation bytes as Base64 strings keyed by type.
    EXPECT_EQ(ClipCoding::encodeClip(knownClip()),
              QByteArray("{\"id\":\"6F1C2D3E-4A5B-4C6D-8E9F-A0B1C2D3E4F5\",\"date\":12.5,\"source\":\"App\","
                         "\"payloads\":[{\"representations\":{\"public.utf8-plain-text\":\"YQ==\"}}],"
                         "\"title\":\"T\",\"kind\":\"Plain text\",\"searchableText\":\"a\",\"metadata\":\"M\"}"));
}

TEST(ClipCodingTest, LongBytesArePaddedBase64WithoutLineBreaks)
{
    Clip clip = knownClip();
    clip.payloads = {payload({{privateType(), QByteArray(200, '\xff')}})};
    const QByteArray json = ClipCoding::encodeClip(clip);
    // 200 bytes make 66 full groups of three, which give 264 '/', and two bytes left over, which
    // give "//8=", so the string is 266 '/' and then "8=" with its padding.
    EXPECT_TRUE(json.contains('"' + QByteArray(266, '/') + "8=\"")) << json.toStdString();
    EXPECT_FALSE(json.contains('\n'));
}

TEST(ClipCodingTest, TextsSurviveAnIndependentJsonReader)
{
    Clip clip = knownClip();
    // Quote, backslash, newline, tab, a control character, an accented letter, a flag made of two
    // non-BMP characters and U+2028 each need escaping or careful UTF-8.
    clip.setTitle(QStringLiteral("quote \" backslash \\ line\nfeed tab\t bell\x01 é 🇫🇷 \u2028"));
    const QByteArray json = ClipCoding::encodeClip(clip);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.toStdString();
    // QJsonDocument checks the output independently, and then the clip's own decoder must give
    // back an equal clip.
    EXPECT_EQ(document.object().value(QStringLiteral("title")).toString(), clip.title());
    EXPECT_EQ(ClipCoding::decodeClip(json), clip);
    // A text that starts with a byte-order mark keeps it, short (shared) or long.
    for (const QString& title : {QStringLiteral("\uFEFF"), QStringLiteral("\uFEFFfirst"), QString(QChar(0xFEFF)) + QString(100, u'x')}) {
        clip.setTitle(title);
        EXPECT_EQ(ClipCoding::decodeClip(ClipCoding::encodeClip(clip)), clip);
    }
    // Long texts are written a slice at a time: a pair of surrogates or an escape
    // astride a slice's end comes out whole, an unpaired surrogate as '?'.
    for (const qsizetype lead : {4094, 4095, 8191}) {
        const QString tail = QStringLiteral("\U0001F1EB\U0001F1F7\"\\\n\x01 \u00E9") + QString(5000, u'y');
        const QString text = QString(lead, u'x') + tail;
        // A lone high surrogate inserted just before the tail has no partner, so it cannot be
        // written as UTF-8.
        const QString unpaired = QString(lead, u'x') + QChar(0xD800) + tail;
        // The title and the searchable text are both set, so each member is written through the
        // long-text path on its own.
        clip.setTitle(text);  // a title of its own, not the start of the text
        clip.setSearchableText(text);
        QJsonObject record = recordOf(clip);
        EXPECT_EQ(record.value(QStringLiteral("title")).toString(), text) << lead;
        EXPECT_EQ(record.value(QStringLiteral("searchableText")).toString(), text) << lead;
        clip.setSearchableText(unpaired);
        record = recordOf(clip);
        // Only the unpaired surrogate turns into '?'; the lead and the whole tail must come back
        // unchanged.
        EXPECT_EQ(record.value(QStringLiteral("searchableText")).toString(), QString(lead, u'x') + u'?' + tail) << lead;
    }
}

TEST(ClipCodingTest, DatesRoundTripExactly)
{
    // Fractions that do not end in binary, negative and tiny values, values past 2^53 and 2^64,
    // the largest double and the smallest denormal all have to come back bit for bit.
    const double dates[] = {0.0,     0.1,     1.0 / 3.0, 756'000'000.123456789, -1234.5678, 1e-7, 1e15 + 0.5,
                            7.25e8,  1e21,    3.6893488147419103e19, 1.2345678901234568e17, std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min()};
    for (const double date : dates) {
        Clip clip = knownClip();
        clip.date = date;
        const std::optional<Clip> decoded = ClipCoding::decodeClip(ClipCoding::encodeClip(clip));
        ASSERT_TRUE(decoded) << date;
        // Exact equality is intended: a shortest-form writer that dropped a digit would fail here.
        EXPECT_EQ(decoded->date, date) << "written as " << ClipCoding::encodeClip(clip).toStdString();
    }
}

TEST(ClipCodingTest, ReaderAcceptsAnyMemberOrderAndIntegerDates)
{
    // Members arrive in reverse order, the id is lower-case and the date has no fraction; all
    // three must still decode.
    const QByteArray json = "{\"metadata\":\"M\",\"kind\":\"K\",\"title\":\"T\",\"payloads\":[],\"source\":\"S\","
                            "\"date\":700000000,\"id\":\"6f1c2d3e-4a5b-4c6d-8e9f-a0b1c2d3e4f5\",\"searchableText\":\"\"}";
    const std::optional<Clip> clip = ClipCoding::decodeClip(json);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->id, knownId);
    EXPECT_EQ(clip->date, 700000000.0);
    EXPECT_EQ(clip->kind(), QStringLiteral("K"));
}

// A named change to a good record that must make it undecodable, with the name printed when the
// record decodes anyway.
struct Mutation {
    const char* name;
    std::function<void(QJsonObject&)> apply;
};

QJsonObject firstPayload(const QJsonObject& record) { return record[QStringLiteral("payloads")].toArray().at(0).toObject(); }

// Replaces the first payload, reassigning the copies upward because QJsonObject and QJsonArray
// hand out values, not references.
void setFirstPayload(QJsonObject& record, const QJsonValue& value)
{
    QJsonArray payloads = record[QStringLiteral("payloads")].toArray();
    payloads[0] = value;
    record[QStringLiteral("payloads")] = payloads;
}

// Puts `value` in place of the plain-text representation of the first payload.
void setRepresentation(QJsonObject& record, const QJsonValue& value)
{
    QJsonObject payload = firstPayload(record);
    QJsonObject representations = payload[QStringLiteral("representations")].toObject();
    representations[Type::string] = value;
    payload[QStringLiteral("representations")] = representations;
    setFirstPayload(record, payload);
}

std::vector<Mutation> failingMutations()
{
    std::vector<Mutation> mutations;
    // Metadata and searchableText are not removed here because a missing one is derived, as the
    // derivation test below expects.
    for (const char* member : {"id", "date", "source", "payloads", "title", "kind"})
        mutations.push_back({member, [member](QJsonObject& r) { r.remove(QLatin1String(member)); }});
    const auto set = [](const char* member, QJsonValue value) {
        // The lambda captures `member` and `value` by copy, so each mutation keeps its own value
        // after `set` returns.
        return [member, value](QJsonObject& r) { r[QLatin1String(member)] = value; };
    };
    const std::vector<Mutation> wrongTypes = {
        {"id as number", set("id", 5)},
        {"id not a UUID", set("id", QStringLiteral("not-a-uuid"))},
        {"date as string", set("date", QStringLiteral("12.5"))},
        {"date null", set("date", QJsonValue::Null)},
        {"source as number", set("source", 1)},
        {"title null", set("title", QJsonValue::Null)},
        {"kind as bool", set("kind", true)},
        {"payloads as object", set("payloads", QJsonObject())},
        {"payload not an object", [](QJsonObject& r) { setFirstPayload(r, 5); }},
        {"payload without representations", [](QJsonObject& r) { setFirstPayload(r, QJsonObject()); }},
        {"representations as array",
         [](QJsonObject& r) { setFirstPayload(r, QJsonObject{{QStringLiteral("representations"), QJsonArray()}}); }},
        {"representation as number", [](QJsonObject& r) { setRepresentation(r, 5); }},
        {"bad Base64 character", [](QJsonObject& r) { setRepresentation(r, QStringLiteral("YW@j")); }},
        {"URL-safe Base64", [](QJsonObject& r) { setRepresentation(r, QStringLiteral("ab-_")); }},
        {"Base64 with a line break", [](QJsonObject& r) { setRepresentation(r, QStringLiteral("YW\nJj")); }},
        {"metadata as number", set("metadata", 3)},
        {"searchableText as array", set("searchableText", QJsonArray())},
    };
    mutations.insert(mutations.end(), wrongTypes.begin(), wrongTypes.end());
    return mutations;
}

TEST(ClipCodingTest, BadClipRecordFailsTheClipAndTheWholeHistory)
{
    const QJsonObject good = recordOf(knownClip());
    // The unchanged record must decode first, so any failure in the loop comes from the mutation
    // alone.
    ASSERT_TRUE(ClipCoding::decodeClip(compact(good)));
    for (const Mutation& mutation : failingMutations()) {
        QJsonObject bad = good;
        mutation.apply(bad);
        EXPECT_FALSE(ClipCoding::decodeClip(compact(bad))) << mutation.name;
        // One bad record after a good one fails the whole history rather than being skipped.
        EXPECT_FALSE(ClipCoding::decodeClips(compact(QJsonArray{good, bad}))) << mutation.name;
    }
}

TEST(ClipCodingTest, HistoryMustBeAJsonArray)
{
    const QByteArray one = ClipCoding::encodeClip(knownClip());
    // An empty input, null, text that is not JSON, a single record outside an array, an unclosed
    // array and an extra closing bracket all fail; only a real array decodes.
    for (const QByteArray& json : {QByteArray(), QByteArray("null"), QByteArray("not json"), one,
                                   QByteArray("[") + one, QByteArray("[") + one + "]]"})
        EXPECT_FALSE(ClipCoding::decodeClips(json)) << json.toStdString();
    // An empty array is a valid history with no clips, unlike the failures above.
    EXPECT_EQ(ClipCoding::decodeClips("[]"), std::vector<Clip>());
}

TEST(ClipCodingTest, MissingOrNullMetadataAndSearchableTextAreDerived)
{
    Clip clip = knownClip();
    clip.setKind(QStringLiteral("Plain text"));
    // Three payloads: plain text, the private type and a URL; only the text and the URL should
    // feed the derived searchable text.
    clip.payloads = {payload({{Type::string, "one"}}), payload({{privateType(), "x"}}),
                     payload({{Type::url, "https://example.com/two"}})};
    const QJsonObject record = recordOf(clip);
    // Each case runs twice, once with the member removed and once with it set to null, and both
    // must behave alike.
    for (const bool null : {false, true}) {
        QJsonObject withoutMetadata = record;
        QJsonObject withoutText = record;
        if (null) {
            withoutMetadata[QStringLiteral("metadata")] = QJsonValue::Null;
            withoutText[QStringLiteral("searchableText")] = QJsonValue::Null;
        } else {
            withoutMetadata.remove(QStringLiteral("metadata"));
            withoutText.remove(QStringLiteral("searchableText"));
        }
        const std::optional<Clip> a = ClipCoding::decodeClip(compact(withoutMetadata));
        const std::optional<Clip> b = ClipCoding::decodeClip(compact(withoutText));
        ASSERT_TRUE(a && b) << (null ? "null" : "missing");
        // Derived metadata is expected to equal the kind, while the member that was left in place
        // is kept as written.
        EXPECT_EQ(a->metadata(), QStringLiteral("Plain text"));
        EXPECT_EQ(a->searchableText(), clip.searchableText());
        // The expected derived text joins the text payload and the URL with a newline and skips
        // the private payload.
        EXPECT_EQ(b->searchableText(), QStringLiteral("one\nhttps://example.com/two"));
        EXPECT_EQ(b->metadata(), clip.metadata());
    }
}

TEST(ClipCodingTest, DuplicateIdsKeepTheFirstRecord)
{
    std::vector<Clip> clips = TestClips::textClips(3);
    // The third clip takes the first one's id, so the decoded history keeps only the first two.
    clips[2].id = clips[0].id;
    const std::optional<std::vector<Clip>> decoded = ClipCoding::decodeClips(ClipCoding::encodeClips(clips));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, (std::vector<Clip>{clips[0], clips[1]}));
}

TEST(ClipCodingTest, NestedCompositionsKeepTheirPartsThroughTheHistoryFile)
{
    // A composition holds the encoded payloads of its parts as the bytes of its CompositionType
    // representation, so compositions nest by encoding inside encoding.
    const QByteArray inner = ClipCoding::encodePayloads({payload({{Type::string, "inner"}})});
    const Payload middle = payload({{CompositionType, inner}, {Type::string, "middle"}});
    // The outer composition holds a picture part and the middle payload, which is itself a
    // composition beside a plain string.
    const QByteArray outer = ClipCoding::encodePayloads({payload({{Type::png, "P"}}), middle});
    Clip clip = knownClip();
    clip.payloads = {payload({{CompositionType, outer}})};

    const std::optional<std::vector<Clip>> decoded = ClipCoding::decodeClips(ClipCoding::encodeClips({clip}));
    ASSERT_TRUE(decoded && decoded->size() == 1);
    const auto& parts = decoded->front().payloads.front().decodedParts();
    ASSERT_TRUE(parts && parts->size() == 2);
    EXPECT_EQ((*parts)[0].imageData(), QByteArray("P"));
    const auto& innerParts = (*parts)[1].decodedParts();
    ASSERT_TRUE(innerParts && innerParts->size() == 1);
    EXPECT_EQ(innerParts->front().text(), QStringLiteral("inner"));
    // After the checks on each part, the whole clip must compare equal after the round trip
    // through the history.
    EXPECT_EQ(decoded->front(), clip);
}

// A leading space is no longer the compact form: decodeClips then reads the general way.
std::optional<std::vector<Clip>> generalDecode(const QByteArray& json) { return ClipCoding::decodeClips(' ' + json); }

// The history as a launch reads it, with the readers from `first` on.
std::optional<std::vector<Clip>> launchDecode(const QByteArray& json,
                                              HistoryLaunchRead::Reader first = HistoryLaunchRead::Reader::Compact)
{
    const std::optional<ClipCoding::LoadedHistory> history =
        HistoryLaunchRead::decode(std::string_view(json.constData(), size_t(json.size())), nullptr, first);
    if (!history)
        return std::nullopt;
    for (size_t i = 0; i < history->clips.size(); ++i)
        if (history->index.value(history->clips[i].id, -1) != qsizetype(i))
            return std::vector<Clip>();  // an index that does not match fails every comparison
    return std::vector<Clip>(history->clips.begin(), history->clips.end());
}

using HistoryForms::firstOfEachId;
using HistoryForms::largeHistory;

TEST(ClipCodingTest, CompactReaderReadsWhatTheEncoderWritesAsTheGeneralReaderDoes)
{
    Clip escapes = knownClip();
    // Control characters, a carriage return, non-BMP characters, U+2028 and a NUL all have to
    // survive the compact reader's unescaping exactly as the general reader's.
    escapes.setTitle(QStringLiteral("quote \" backslash \\ line\nfeed\r tab\t bell\x01\x1f é 🇫🇷 \u2028 \u0000"));
    escapes.setSearchableText(escapes.title());
    escapes.setSource(QStringLiteral("Text\tEditor"));
    escapes.setKind(QString());
    Clip pictures = knownClip();
    pictures.id = QUuid();  // the null id is a valid record
    pictures.date = -1234.5678;
    // The PNG bytes include a NUL and 0xff, and the private representation is empty, which must
    // stay present in the decoded clip.
    pictures.payloads = {payload({{Type::png, QByteArray("\x89PNG\r\n\x1a\n\0\xff", 10)}, {privateType(), QByteArray()}}),
                         payload({{Type::string, "b"}, {Type::html, "<b>b</b>"}})};
    Clip empty = knownClip();
    empty.id = QUuid::createUuid();
    // A date too large for a 64-bit integer, so the compact reader must read it as a double.
    empty.date = 7e21;
    empty.payloads.clear();
    const QByteArray outer = ClipCoding::encodePayloads({payload({{Type::string, "part"}})});
    Clip composed = knownClip();
    composed.id = QUuid::createUuid();
    composed.date = 800000000;
    // A composition payload checks that nested encoded payloads pass through the compact reader.
    composed.payloads = {payload({{CompositionType, outer}})};
    Clip marked = knownClip();  // a leading byte-order mark is kept
    marked.id = QUuid::createUuid();
    marked.setTitle(QStringLiteral("\uFEFFmarked"));
    marked.setSource(QStringLiteral("\uFEFF"));
    Clip repeated = knownClip();  // the same id again: the first record wins
    // Keeps knownClip's id with a new title, so firstOfEachId drops it and the first record wins.
    repeated.setTitle(QStringLiteral("later"));

    const std::vector<std::vector<Clip>> histories = {
        {}, {knownClip()}, {escapes, pictures, empty, composed, marked, repeated}, TestClips::textClips(40)};
    for (const std::vector<Clip>& clips : histories) {
        const QByteArray json = ClipCoding::encodeClips(clips);
        const std::optional<std::vector<Clip>> compact =
            ClipCoding::decodeCompactClips(std::string_view(json.constData(), size_t(json.size())));
        ASSERT_TRUE(compact) << json.toStdString();
        EXPECT_EQ(compact, generalDecode(json)) << json.toStdString();
        // Besides agreeing with the general reader, the result must be the input without its later
        // repeated ids.
        EXPECT_EQ(*compact, firstOfEachId(clips));
    }
}

TEST(ClipCodingTest, HistoryReadInPartsIsTheHistoryReadWhole)
{
    const std::vector<Clip> clips = largeHistory();
    const QByteArray json = ClipCoding::encodeClips(clips);
    // 2 << 20 is 2 MiB, the least size this test accepts before it relies on the history being
    // read in several parts.
    ASSERT_GT(json.size(), 2 << 20) << "not large enough for several parts";
    const std::string_view text(json.constData(), size_t(json.size()));
    std::vector<ClipCoding::RecordSpan> records;
    const std::optional<std::vector<Clip>> compact = ClipCoding::decodeCompactClips(text, &records);
    ASSERT_TRUE(compact);
    const std::vector<Clip> expected = firstOfEachId(clips);
    EXPECT_EQ(*compact, expected);
    EXPECT_EQ(compact, generalDecode(json));
    // A record per clip in file order, each where the encoder put it.
    ASSERT_EQ(records.size(), expected.size());
    // Checks every 997th record to keep the test quick; each span must hold exactly the bytes
    // encodeClip writes for that clip.
    for (size_t i = 0; i < expected.size(); i += 997)
        EXPECT_EQ(json.mid(records[i].offset, records[i].length), ClipCoding::encodeClip(expected[i])) << i;

    std::vector<ClipCoding::RecordSpan> historyRecords;
    // The loaded history also carries an index from each id to the position of its clip, checked
    // for every clip.
    const std::optional<ClipCoding::LoadedHistory> history = ClipCoding::decodeCompactHistory(text, &historyRecords);
    ASSERT_TRUE(history);
    EXPECT_TRUE(std::equal(history->clips.begin(), history->clips.end(), expected.begin(), expected.end()));
    EXPECT_EQ(history->index.size(), qsizetype(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(history->index.value(expected[i].id, -1), qsizetype(i)) << i;
    EXPECT_EQ(historyRecords.size(), records.size());

    // A broken record in a late part fails the whole compact read.
    QByteArray broken = json;
    // Replacing the colon with a space keeps the length, so only that record's syntax changes and
    // every other offset stays as it was.
    broken.replace(broken.lastIndexOf("\"date\":"), 7, "\"date\" ");
    EXPECT_FALSE(ClipCoding::decodeCompactClips(std::string_view(broken.constData(), size_t(broken.size()))));
    EXPECT_FALSE(ClipCoding::decodeCompactHistory(std::string_view(broken.constData(), size_t(broken.size()))));
}

TEST(ClipCodingTest, NewestClipsAreTheLastRecordsReadAlike)
{
    const std::vector<Clip> clips = largeHistory();
    const QByteArray json = ClipCoding::encodeClips(clips);
    const QByteArray one = ClipCoding::encodeClips({knownClip()});
    // The last ']' becomes " ]", a whitespace change that the compact form does not allow.
    const QByteArray spaced = json.chopped(1) + " ]";
    const QByteArray empty = "[]";
    const std::vector<Clip> tail(clips.end() - 100, clips.end());
    const QByteArray tailOnly = ClipCoding::encodeClips(tail);
    // The last `count` clips of the history in file order.
    const auto last = [&](size_t count) { return std::vector<Clip>(clips.end() - qsizetype(count), clips.end()); };
    const struct {
        const char* name;
        const QByteArray& json;
        size_t count, withinBytes;
        std::optional<std::vector<Clip>> expected;
    } cases[] = {
        // The tail holds a repeated id (clips[5999] repeats clips[3000]): its record still shows here.
        {"last hundred", json, 100, size_t(1) << 30, tail},
        {"bytes run out first", json, 100, 10, last(1)},
        {"the only record", one, 100, size_t(1) << 30, std::vector<Clip>{knownClip()}},
        {"every record", tailOnly, 1000, size_t(1) << 30, tail},
        {"not the compact form", spaced, 100, size_t(1) << 30, std::nullopt},
        {"empty", empty, 100, size_t(1) << 30, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClipCoding::decodeNewestClips(std::string_view(c.json.constData(), size_t(c.json.size())), c.count,
                                                c.withinBytes),
                  c.expected)
            << c.name;
}

// `depth` arrays, one inside the other.
QByteArray nested(int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); }

TEST(ClipCodingTest, AnyNearCompactDocumentDecodesAsTheGeneralReaderDecidesIt)
{
    const QByteArray good = ClipCoding::encodeClips({knownClip()});
    const QByteArray record = ClipCoding::encodeClip(knownClip());
    // Fails the expectation when `from` is missing, so a variant can never quietly equal the good
    // document.
    const auto replaced = [&](const char* from, const QByteArray& to) {
        EXPECT_TRUE(good.contains(from)) << from;
        return QByteArray(good).replace(from, to);
    };
    const QByteArray documents[] = {
        good + '\n',
        good + ",",
        good.chopped(1),
        "[" + good.mid(1, good.size() - 2) + "," + good.mid(1, good.size() - 2) + "]",
        replaced("\"date\":12.5", "\"date\":-0"),
        replaced("\"date\":12.5", "\"date\":-0.0"),
        replaced("\"date\":12.5", "\"date\":12"),
        replaced("\"date\":12.5", "\"date\":123456789012345678901234"),
        replaced("\"date\":12.5", "\"date\":18446744073709551615"),
        replaced("\"date\":12.5", "\"date\":1e400"),
        replaced("\"date\":12.5", "\"date\":1e-400"),
        replaced("\"date\":12.5", "\"date\":012"),
        replaced("\"date\":12.5", "\"date\":1."),
        replaced("\"date\":12.5", "\"date\":+1"),
        replaced("\"date\":12.5", "\"date\":\"12.5\""),
        replaced("\"date\":12.5", "\"date\":Infinity"),
        replaced("\"title\":\"T\"", "\"title\":\"\\u00e9\\/\\ud83d\\ude00\""),
        replaced("\"title\":\"T\"", "\"title\":\"\\x41\""),
        replaced("\"title\":\"T\"", "\"title\":\"a\tb\""),
        replaced("\"title\":\"T\"", "\"title\":\"\xc3\x28\""),
        replaced("\"title\":\"T\"", "\"title\":\"\xed\xa0\x80\""),
        replaced("\"title\":\"T\"", "\"title\":null"),
        replaced("\"metadata\":\"M\"", "\"metadata\":null"),
        replaced(",\"metadata\":\"M\"", ""),
        replaced("\"kind\":\"Plain text\"", "\"kind\":\"Plain\\u0020text\""),
        replaced("\"YQ==\"", "\"YQ\""),
        replaced("\"YQ==\"", "\"Y Q==\""),
        replaced("\"YQ==\"", "\"YQ=\\u003d\""),
        replaced("\"YQ==\"", "\"Y\\/==\""),
        replaced("\"YQ==\"", "\"YQ==\",\"public.utf8-plain-text\":\"Yg==\""),
        replaced("\"YQ==\"", "\"YQ==\",\"a.type\":\"Yg==\",\"public.utf8-plain-text\":\"Yw==\""),
        replaced("\"YQ==\"", "\"YQ==\",\"a.type\":\"Yg==\""),
        replaced("6F1C2D3E", "6f1c2d3e"),
        replaced("6F1C2D3E-", "{6F1C2D3E-"),
        replaced("6F1C2D3E-4A5B-4C6D-8E9F-A0B1C2D3E4F5", "00000000-0000-0000-0000-000000000000"),
        replaced("6F1C2D3E-4A5B-4C6D-8E9F-A0B1C2D3E4F5", "not an id"),
        replaced("{\"representations\":{", "{\"representations\": {"),
        replaced("\"payloads\":[", "\"payloads\":[{\"representations\":{}},"),
        replaced("\"payloads\":[", "\"payloads\":[{\"representations\":[]},"),
        replaced("}}]", "},\"extra\":1}]"),
        replaced(",\"date\"", ",\"date\":1,\"date\""),
        // What only the general reader meets: the text around and between records,
        // and what lies inside a record without being part of a clip.
        " \r\n\t" + good + " \n",
        "\xef\xbb\xbf" + good,
        good + '\0',
        good + " x",
        "[ ]",
        "[",
        "[ " + record + " , " + record + " ]",
        "[" + record + ",," + record + "]",
        "[" + record + " " + record + "]",
        "[" + record + ",]",
        "[," + record + "]",
        "[" + record + ",1]",
        record,
        replaced("}}]", "},\"extra\":[{\"a\":1}, \"}]\", \"\\\\\", \"\\\"\"]}]"),
        replaced("}}]", "},\"extra\":[}}]"),
        replaced("}}]", "},\"extra\":\"}]"),
        replaced("}}]", "},\"extra\":" + nested(1021) + "}]"),
        replaced("}}]", "},\"extra\":" + nested(1022) + "}]"),
        replaced("}}]", "},\"extra\":" + nested(1023) + "}]"),
    };
    using Reader = HistoryLaunchRead::Reader;
    for (const QByteArray& json : documents) {
        // decodeClips is compared against itself with the leading space, so a compact read that
        // differs from the general one fails here.
        EXPECT_EQ(ClipCoding::decodeClips(json), generalDecode(json)) << json.toStdString();
        // Starting the launch read at each reader must give the general reader's answer every
        // time.
        for (const Reader first : {Reader::Compact, Reader::GeneralInParts, Reader::GeneralInOnePart})
            EXPECT_EQ(launchDecode(json, first), generalDecode(json)) << int(first) << " " << json.toStdString();
    }
}

// Every member the preferences record holds, in order; the rejection test removes and mistypes
// each one in turn.
const char* const preferenceMembers[] = {"previews", "previewRight", "newest", "theme", "appearance",
                                         "icon",     "filled",       "paused", "separator"};

TEST(ClipCodingTest, PreferencesRecordIsCompactInMemberOrder)
{
    // The defaults are written compactly in member order, the theme and the appearance by name and
    // an empty separator as an empty string.
    EXPECT_EQ(ClipCoding::encodePreferences(Preferences()),
              QByteArray("{\"previews\":true,\"previewRight\":true,\"newest\":true,\"theme\":\"orchid\","
                         "\"appearance\":\"system\",\"icon\":\"feather\",\"filled\":false,\"paused\":false,"
                         "\"separator\":\"\"}"));
}

TEST(ClipCodingTest, PreferencesRoundTripEveryMember)
{
    // Every member differs from its default, so a member the decoder dropped would show as the
    // default and fail.
    const Preferences changed{false, false, false, Theme::Ink, Appearance::Dark,
                              QStringLiteral("clip"), true, true, QStringLiteral("\n---\n")};
    const std::optional<Preferences> decoded = ClipCoding::decodePreferences(ClipCoding::encodePreferences(changed));
    ASSERT_TRUE(decoded);
    // Comparing the two encodings compares every member at once.
    EXPECT_EQ(ClipCoding::encodePreferences(*decoded), ClipCoding::encodePreferences(changed));
    EXPECT_FALSE(decoded->previews || decoded->previewRight || decoded->newest);
    EXPECT_TRUE(decoded->filled && decoded->paused);
    EXPECT_EQ(decoded->separator, QStringLiteral("\n---\n"));
}

// The record keeps the theme and the appearance as names; a name it does not
// know (compared exactly) reads as orchid and light, as the windows draw it.
TEST(ClipCodingTest, ThemeAndAppearanceNamesReadBackAndUnknownOnesFallBack)
{
    // Each case carries a predicate on the decoded preferences; these two build the predicates
    // that check one theme or one appearance.
    const auto theme = [](Theme expected) { return [expected](const Preferences& p) { return p.theme == expected; }; };
    const auto appearance = [](Appearance expected) {
        return [expected](const Preferences& p) { return p.appearance == expected; };
    };
    const struct {
        const char* member;
        const char* name;
        std::function<bool(const Preferences&)> reads;
        bool known;
    } cases[] = {
        {"theme", "orchid", theme(Theme::Orchid), true},
        {"theme", "native", theme(Theme::Native), true},
        {"theme", "ink", theme(Theme::Ink), true},
        {"theme", "glass", theme(Theme::Glass), true},
        {"theme", "Ink", theme(Theme::Orchid), false},
        {"theme", "", theme(Theme::Orchid), false},
        {"theme", "neon", theme(Theme::Orchid), false},
        {"appearance", "system", appearance(Appearance::System), true},
        {"appearance", "light", appearance(Appearance::Light), true},
        {"appearance", "dark", appearance(Appearance::Dark), true},
        {"appearance", "Dark", appearance(Appearance::Light), false},
        {"appearance", "sepia", appearance(Appearance::Light), false},
        {"appearance", "", appearance(Appearance::Light), false},
    };
    // The default record as an object, so each case changes only one member of it.
    const QJsonObject plain = QJsonDocument::fromJson(ClipCoding::encodePreferences(Preferences())).object();
    for (const auto& c : cases) {
        QJsonObject changed = plain;
        changed[QLatin1String(c.member)] = QLatin1String(c.name);
        const std::optional<Preferences> decoded = ClipCoding::decodePreferences(compact(changed));
        ASSERT_TRUE(decoded) << c.member << " " << c.name;
        EXPECT_TRUE(c.reads(*decoded)) << c.member << " " << c.name;
        // A known name is written back as it was read; an unknown one as what it reads as.
        const QByteArray stored = QByteArray("\"") + c.member + "\":\"" + c.name + '"';
        // An unknown name, including "" and a different capitalisation, must not be written back,
        // since the encoder writes the name of what it was read as.
        EXPECT_EQ(ClipCoding::encodePreferences(*decoded).contains(stored), c.known) << c.member << " " << c.name;
    }
}

TEST(ClipCodingTest, PreferencesRecordLackingOrMistypingAnyMemberIsRejected)
{
    const QJsonObject good = QJsonDocument::fromJson(ClipCoding::encodePreferences(Preferences())).object();
    QJsonObject extra = good;
    extra[QStringLiteral("future")] = 1;
    // A member the record does not know is ignored, not a reason to reject it.
    EXPECT_TRUE(ClipCoding::decodePreferences(compact(extra)));
    for (const char* member : preferenceMembers) {
        QJsonObject lacking = good;
        lacking.remove(QLatin1String(member));
        EXPECT_FALSE(ClipCoding::decodePreferences(compact(lacking))) << "without " << member;
        QJsonObject mistyped = good;
        const QJsonValue value = good[QLatin1String(member)];
        // A boolean becomes the string "true" and a string becomes false, so each member meets a
        // value of the other JSON type.
        mistyped[QLatin1String(member)] = value.isBool() ? QJsonValue(QStringLiteral("true")) : QJsonValue(false);
        EXPECT_FALSE(ClipCoding::decodePreferences(compact(mistyped))) << "mistyped " << member;
    }
    // An array, even an empty one, is not a preferences record.
    EXPECT_FALSE(ClipCoding::decodePreferences("[]"));
}

}  // namespace
}  // namespace tz
