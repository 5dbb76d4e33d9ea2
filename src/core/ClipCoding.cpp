/*
 * Turns clips, payload lists and preferences into compact JSON and reads them back with simdjson.
 * A JsonWriter appends straight into a RecordOutput, asking it for more room through room().
 * writeClip and writePayload lay the members out in a fixed order, and estimatedSize sizes the
 * first request so that growth is rare. decodeClips first tries decodeCompactClips and otherwise
 * builds a simdjson tree, where readClip checks each record. One Interner serves every record of a
 * decode, and preferences are written and read by walking a single field table.
 */
#include "ClipCoding.h"

#include "ClipRecordReading.h"
#include "CompactLayout.h"
#include "platform/Utf8.h"

#include <simdjson.h>

#include <QSet>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace tz::ClipCoding {
namespace {

using simdjson::dom::array;
using simdjson::dom::element;
using simdjson::dom::object;

using ClipRecordReading::base64Alphabet;
using ClipRecordReading::completePayloads;
using ClipRecordReading::Interner;
using ClipRecordReading::strictBase64;

// A byte array of its own as a writer's output.
class ByteArrayOutput final : public RecordOutput {
public:
    // Takes over the memory of `bytes`, so a caller's reused array keeps its allocation.
    explicit ByteArrayOutput(QByteArray bytes = {}) : m_bytes(std::move(bytes)) {}
    // The written count can be ignored: QByteArray::resize keeps the bytes already there, and the
    // returned start is refreshed on every call.
    char* room(qsizetype, qsizetype capacity) override
    {
        m_bytes.resize(capacity);
        return m_bytes.data();
    }
    // room() resized the array to the full capacity, so truncating to `size` drops the unwritten
    // tail. The array is moved out and this output is left empty.
    QByteArray take(qsizetype size)
    {
        m_bytes.truncate(size);
        return std::move(m_bytes);
    }

private:
    QByteArray m_bytes;
};

// Appends compact JSON to an output. Strings and Base64 are written straight into
// it: on large histories the temporary copies cost more than the coding.
class JsonWriter {
public:
    // Into a byte array of its own (take()) that reuses `buffer`'s memory, with
    // `reserve` bytes of room to start.
    explicit JsonWriter(qsizetype reserve = 0, QByteArray buffer = {}) : m_bytes(std::move(buffer)), m_output(m_bytes)
    {
        // With a reserve of 0, m_size + 0 > m_capacity is false, so no room is asked for and
        // m_data stays null until the first append.
        tail(reserve);
    }
    // Into `output`, which is asked for `reserve` bytes of room to start.
    JsonWriter(RecordOutput& output, qsizetype reserve) : m_output(output) { tail(reserve); }
    // A copy would keep referring to the original's m_bytes through m_output.
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    void raw(char c) { append(&c, 1); }
    void raw(const char* text) { append(text, qsizetype(std::strlen(text))); }
    void raw(std::string_view text) { append(text.data(), qsizetype(text.size())); }
    // Pass `first` for the object's first member, which takes no leading comma.
    void key(const char* name, bool first = false)
    {
        if (!first)
            raw(',');
        raw('"');
        raw(name);
        raw("\":");
    }
    // The same bytes as string(text.toUtf8()), an unpaired surrogate included ('?').
    void string(const QString& text)
    {
        raw('"');
        // QChar data is read as raw UTF-16 code units.
        const auto* in = reinterpret_cast<const char16_t*>(text.constData());
        const char16_t* const end = in + text.size();
        while (in < end) {
            // A slice at a time: room for its worst case (every unit a \u00XX escape)
            // stays small however long the text is. A pair may end one unit past it.
            const char16_t* const slice = in + std::min<qsizetype>(end - in, sliceLength);
            // Six bytes per unit covers every case: a BMP character takes at most 3, and a pair
            // takes 4 for two units. For example, 4096 units never need more than 24576 bytes.
            char* out = tail((slice - in) * 6);
            while (in < slice) {
                const char16_t unit = *in++;
                // Units below 0x80 go through ascii(), which escapes controls, quotes and
                // backslashes.
                if (unit < 0x80)
                    out = ascii(out, char(unit));
                else if (!QChar::isSurrogate(unit))
                    out = utf8(out, unit);
                else if (QChar::isHighSurrogate(unit) && in != end && QChar::isLowSurrogate(*in))
                    out = utf8(out, QChar::surrogateToUcs4(unit, *in++));
                else
                    *out++ = '?';
            }
            // m_size moves only here, not per byte.
            commit(out);
        }
        raw('"');
    }
    // Valid UTF-8 as string(QString) writes its text; `newlinesAsSpaces` writes
    // each line break as a space, as a title made from the text has it.
    void utf8String(QByteArrayView utf8, bool newlinesAsSpaces = false)
    {
        raw('"');
        // Slicing by bytes may split a multi-byte sequence, which is harmless: ascii() copies
        // every byte of 0x80 and above unchanged.
        for (qsizetype from = 0; from < utf8.size(); from += sliceLength) {
            const QByteArrayView slice = utf8.sliced(from, std::min(sliceLength, utf8.size() - from));
            char* out = tail(slice.size() * 6);
            for (const char c : slice)
                out = ascii(out, newlinesAsSpaces && c == '\n' ? ' ' : c);
            commit(out);
        }
        raw('"');
    }
    void base64(const QByteArray& bytes)
    {
        // Four characters per started group of three bytes, plus two quotes. For example, 5 bytes
        // need 8 + 2 = 10.
        char* out = tail((bytes.size() + 2) / 3 * 4 + 2);
        *out++ = '"';
        const auto* in = reinterpret_cast<const uchar*>(bytes.constData());
        // Bytes in complete groups; for 5 bytes, whole is 3 and rest is 2.
        const qsizetype whole = bytes.size() / 3 * 3;
        for (qsizetype i = 0; i < whole; i += 3) {
            // The 24 bits of three bytes are split into four 6-bit indexes into the alphabet.
            const uint bits = uint(in[i]) << 16 | uint(in[i + 1]) << 8 | in[i + 2];
            out[0] = base64Alphabet[bits >> 18];
            out[1] = base64Alphabet[bits >> 12 & 63];
            out[2] = base64Alphabet[bits >> 6 & 63];
            out[3] = base64Alphabet[bits & 63];
            out += 4;
        }
        if (const qsizetype rest = bytes.size() - whole) {
            // Missing bytes count as zero. One leftover byte gives two characters and "==", two
            // give three characters and "=".
            const uint bits = uint(in[whole]) << 16 | (rest == 2 ? uint(in[whole + 1]) << 8 : 0);
            out[0] = base64Alphabet[bits >> 18];
            out[1] = base64Alphabet[bits >> 12 & 63];
            out[2] = rest == 2 ? base64Alphabet[bits >> 6 & 63] : '=';
            out[3] = '=';
            out += 4;
        }
        *out++ = '"';
        commit(out);
    }
    void number(double value)
    {
        std::array<char, 32> buffer{};
        // The shortest form spells values up to 1e21 as integer literals, and the
        // reader refuses integers beyond 64 bits: large values go out with an exponent.
        const auto result = std::abs(value) < 1e18
            ? std::to_chars(buffer.data(), buffer.data() + buffer.size(), value)
            : std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
        // to_chars writes no terminator; result.ptr marks where its characters end.
        append(buffer.data(), result.ptr - buffer.data());
    }
    void boolean(bool value) { raw(value ? "true" : "false"); }
    // The bytes written, for a writer into a byte array of its own.
    QByteArray take() { return m_bytes.take(m_size); }
    // The number of bytes written so far; encodeClip returns it as the record's length in an
    // outside output.
    qsizetype size() const { return m_size; }

private:
    // Limits one slice's room request to 6 × 4096 = 24576 bytes.
    static constexpr qsizetype sliceLength = 4096;

    // Unlike tail(), this advances m_size itself.
    void append(const char* bytes, qsizetype length)
    {
        if (length == 0)
            return;  // no room may have been made yet, and memcpy wants a valid pointer
        std::memcpy(tail(length), bytes, size_t(length));
        m_size += length;
    }
    // Room for `length` more bytes at the end; commit() says where the writing ended.
    // Grows at least twofold, so a low size estimate never copies the output often.
    char* tail(qsizetype length)
    {
        // For example, with capacity 100, size 90 and a need of 20, the new capacity is max(110,
        // 200) = 200.
        if (m_size + length > m_capacity) {
            m_capacity = std::max(m_size + length, m_capacity * 2);
            // The output may move the bytes, so m_data is refreshed. Any pointer from an earlier
            // tail() is stale after this, which is why each one is used only until its commit().
            m_data = m_output.room(m_size, m_capacity);
        }
        return m_data + m_size;
    }
    // `end` must lie within the room made by the last tail().
    void commit(const char* end) { m_size = end - m_data; }

    static char* ascii(char* out, char c)
    {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes of 0x20 and above, other than quote and backslash, pass through as they are,
        // including UTF-8 lead and continuation bytes.
        if (byte >= 0x20 && c != '"' && c != '\\') {
            *out = c;
            return out + 1;
        }
        return escape(out, byte);
    }
    static char* utf8(char* out, char32_t code)
    {
        // Callers pass only code points of 0x80 and above. For example, U+00E9 becomes c3 a9.
        if (code < 0x800) {
            out[0] = char(0xc0 | code >> 6);
            out[1] = char(0x80 | (code & 0x3f));
            return out + 2;
        }
        // Surrogates never arrive here: string() either joins a pair or writes '?'.
        if (code < 0x10000) {
            out[0] = char(0xe0 | code >> 12);
            out[1] = char(0x80 | (code >> 6 & 0x3f));
            out[2] = char(0x80 | (code & 0x3f));
            return out + 3;
        }
        // Supplementary planes take four bytes. For example, U+1F600 becomes f0 9f 98 80.
        out[0] = char(0xf0 | code >> 18);
        out[1] = char(0x80 | (code >> 12 & 0x3f));
        out[2] = char(0x80 | (code >> 6 & 0x3f));
        out[3] = char(0x80 | (code & 0x3f));
        return out + 4;
    }
    static char* escape(char* out, unsigned char c)
    {
        const auto pair = [&](char second) {
            out[0] = '\\';
            out[1] = second;
            return out + 2;
        };
        switch (c) {
        case '"': return pair('"');
        case '\\': return pair('\\');
        case '\n': return pair('n');
        case '\r': return pair('r');
        case '\t': return pair('t');
        case '\b': return pair('b');
        case '\f': return pair('f');
        default: {
            static const char hex[] = "0123456789abcdef";
            // The high and low nibbles select the two hex digits.
            const char sequence[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
            std::copy_n(sequence, 6, out);
            return out + 6;
        }
        }
    }

    // Must stay declared before m_output, which the first constructor binds to it; a writer into
    // an outside output leaves it unused.
    ByteArrayOutput m_bytes;
    RecordOutput& m_output;
    // Null until the first room() call.
    char* m_data = nullptr;
    qsizetype m_size = 0;
    // The room asked of the output so far, not the bytes written.
    qsizetype m_capacity = 0;
};

// One object per payload, each representation keyed by its type, with Base64 values, in entries()
// order.
void writePayload(JsonWriter& out, const Payload& payload)
{
    out.raw("{\"representations\":{");
    bool first = true;
    for (const auto& [type, bytes] : payload.entries()) {
        if (!first)
            out.raw(',');
        first = false;
        out.string(type);
        out.raw(':');
        out.base64(bytes);
    }
    out.raw("}}");
}

// A whole record, its id first as the compact layout has it.
void writeClip(JsonWriter& out, const Clip& clip)
{
    // The record's opening brace must come from this constant, since only the closing '}' is
    // written below.
    out.raw(CompactLayout::idMember);
    // The UUID is written upper case without braces; it is ASCII, so the UTF-8 path suffices.
    out.utf8String(clip.id.toByteArray(QUuid::WithoutBraces).toUpper());
    out.key("date");
    out.number(clip.date);
    out.key("source");
    out.string(clip.source());
    out.key("payloads");
    out.raw('[');
    for (size_t i = 0; i < clip.payloads.size(); ++i) {
        if (i)
            out.raw(',');
        writePayload(out, clip.payloads[i]);
    }
    out.raw(']');
    out.key("title");
    // A title made from the text is written from the text's UTF-8 bytes, with no QString built.
    if (clip.isTitleFromText())
        out.utf8String(clip.titleTextBytes(), true);
    else
        out.string(clip.title());
    out.key("kind");
    out.string(clip.kind());
    out.key("searchableText");
    // A UTF-16 text holds an unpaired surrogate, which string() writes as '?'.
    if (clip.isTextUtf16())
        out.string(clip.searchableText());
    else
        out.utf8String(clip.textBytes());
    out.key("metadata");
    out.string(clip.metadata());
    out.raw('}');
}

// The estimate is 160 bytes for names and punctuation, three bytes per UTF-16 unit, and Base64's
// 4/3 for payload bytes; an underestimate only makes the writer grow. For example, a 10-unit
// source, empty kind and metadata, 100 text bytes, a 40-byte title from the text and one 300-byte
// representation with a 16-unit type give 160 + 30 + 300 + 40 + 16 + 8 + 400 = 954.
qsizetype estimatedSize(const Clip& clip)
{
    qsizetype size = 160 + (clip.source().size() + clip.kind().size() + clip.metadata().size()) * 3
        + clip.textBytes().size() * 3 + (clip.isTitleFromText() ? clip.titleTextBytes().size() : clip.title().size() * 3);
    for (const Payload& payload : clip.payloads)
        for (const auto& [type, bytes] : payload.entries())
            size += type.text().size() + 8 + (bytes.size() + 2) / 3 * 4;
    return size;
}

// None when the member is missing or not a string.
std::optional<QString> stringMember(object record, const char* name)
{
    std::string_view value;
    if (record[name].get_string().get(value))
        return std::nullopt;
    return utf8Text(QByteArrayView(value.data(), qsizetype(value.size())));
}

// Goes through the interner that the caller keeps for the whole decode.
std::optional<SharedText> sharedMember(object record, const char* name, Interner& interner)
{
    std::string_view value;
    if (record[name].get_string().get(value))
        return std::nullopt;
    return interner.shared(value);
}

// A third state lets an absent or null member fall back, while a member of the wrong type rejects
// the record.
enum class Optional { Missing, Present, Invalid };

// A member that may be missing or null; anything else but a string is invalid.
Optional optionalString(object record, const char* name, std::string_view& out)
{
    element value;
    // An error here means the key is absent.
    if (record[name].get(value))
        return Optional::Missing;
    if (value.is_null())
        return Optional::Missing;
    if (value.get_string().get(out))
        return Optional::Invalid;
    return Optional::Present;
}

// Any value that is not a string, or not strict Base64, rejects the payload, and readPayloads then
// rejects the whole list.
std::optional<Payload> readPayload(element node, Interner& interner)
{
    object record;
    if (node.get_object().get(record))
        return std::nullopt;
    object representations;
    if (record["representations"].get_object().get(representations))
        return std::nullopt;
    Payload::Representations map;
    for (auto field : representations) {
        std::string_view text;
        if (field.value.get_string().get(text))
            return std::nullopt;
        std::optional<QByteArray> bytes = strictBase64(text);
        if (!bytes)
            return std::nullopt;
        map.insert(interner.text(field.key), std::move(*bytes));
    }
    return Payload(std::move(map));
}

std::optional<std::vector<Payload>> readPayloads(element node, Interner& interner)
{
    array list;
    if (node.get_array().get(list))
        return std::nullopt;
    std::vector<Payload> payloads;
    // simdjson counts the array's elements, so the vector is filled with no reallocation.
    payloads.reserve(list.size());
    for (element item : list) {
        std::optional<Payload> payload = readPayload(item, interner);
        if (!payload)
            return std::nullopt;
        payloads.push_back(std::move(*payload));
    }
    return payloads;
}

std::optional<Clip> readClip(element node, Interner& interner)
{
    object record;
    if (node.get_object().get(record))
        return std::nullopt;
    // Id and date are read below: no random id and no clock reading per record.
    Clip clip(QUuid(), 0);
    // The id is required.
    const std::optional<QString> id = stringMember(record, "id");
    if (!id)
        return std::nullopt;
    clip.id = QUuid::fromString(*id);
    // fromString gives a null UUID for text it cannot parse; only that one literal spelling is
    // accepted as a real null id.
    if (clip.id.isNull() && *id != QLatin1String("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    if (record["date"].get_double().get(clip.date))
        return std::nullopt;
    std::optional<SharedText> source = sharedMember(record, "source", interner);
    element payloadsNode;
    // The payloads member must exist before its shape is checked.
    if (!source || record["payloads"].get(payloadsNode))
        return std::nullopt;
    std::optional<std::vector<Payload>> payloads = readPayloads(payloadsNode, interner);
    const std::optional<QString> title = stringMember(record, "title");
    std::optional<SharedText> kind = sharedMember(record, "kind", interner);
    // Payloads, title and kind are required, and any failure among them rejects the record.
    if (!payloads || !title || !kind)
        return std::nullopt;
    std::string_view metadata, searchable;
    // Metadata and searchableText may be missing or null; either then gets a fallback below.
    const Optional hasMetadata = optionalString(record, "metadata", metadata);
    const Optional hasSearchable = optionalString(record, "searchableText", searchable);
    if (hasMetadata == Optional::Invalid || hasSearchable == Optional::Invalid)
        return std::nullopt;

    completePayloads(*payloads);
    clip.payloads = std::move(*payloads);
    // A record without metadata takes its kind as metadata.
    clip.setLabels(interner.labels(*source, *kind, hasMetadata == Optional::Present ? interner.shared(metadata) : *kind));
    // The payloads are in place first, as setSearchableText requires, so a text equal to the
    // plain-text payload shares its bytes. A missing text is rebuilt from the payloads.
    clip.setSearchableText(hasSearchable == Optional::Present
                               ? utf8Text(QByteArrayView(searchable.data(), qsizetype(searchable.size())))
                               : Clip::searchableTextOf(clip.payloads));
    // Set after the text, so a title that starts the text can be kept as a length.
    clip.setTitle(*title);
    return clip;
}

// simdjson reads up to SIMDJSON_PADDING bytes past the document. A buffer that
// ends in that many spaces is parsed in place with the spaces as that margin; any
// other is first copied into a padded buffer.
size_t trailingPadding(const QByteArray& json)
{
    // With a padding of P bytes, a buffer ending in P spaces returns P; anything shorter, or
    // ending otherwise, returns 0.
    constexpr qsizetype padding = qsizetype(simdjson::SIMDJSON_PADDING);
    if (json.size() < padding)
        return 0;
    for (qsizetype i = json.size() - padding; i < json.size(); ++i)
        if (json[i] != ' ')
            return 0;
    return size_t(padding);
}

// Parses with a parser of its own: a payload decoded inside a larger document
// parses its composition while the outer document is still in use.
template<typename Read>
auto parse(const QByteArray& json, Read read) -> decltype(read(element()))
{
    // Each call uses a fresh parser, so nested parses never disturb an outer document.
    simdjson::dom::parser parser;
    element root;
    const size_t padding = trailingPadding(json);
    // The padding is left out of the parsed length, and only a buffer without such a margin is
    // copied. A parse error gives none.
    if (parser.parse(json.constData(), size_t(json.size()) - padding, padding == 0).get(root))
        return std::nullopt;
    return read(root);
}

}  // namespace

QByteArray encodeClips(const std::vector<Clip>& clips)
{
    // The count starts at 2 for the enclosing brackets.
    qsizetype size = 2;
    for (const Clip& clip : clips)
        size += estimatedSize(clip);
    JsonWriter out(size);
    out.raw(CompactLayout::arrayOpen);
    for (size_t i = 0; i < clips.size(); ++i) {
        if (i)
            out.raw(CompactLayout::separator);
        writeClip(out, clips[i]);
    }
    out.raw(CompactLayout::arrayClose);
    return out.take();
}

std::optional<std::vector<Clip>> decodeClips(const QByteArray& json)
{
    // The compact reader is handed the length without the space padding; any refusal falls through
    // to the general parse.
    if (std::optional<std::vector<Clip>> clips =
            decodeCompactClips(std::string_view(json.constData(), size_t(json.size()) - trailingPadding(json))))
        return clips;
    return parse(json, [](element root) -> std::optional<std::vector<Clip>> {
        array list;
        if (root.get_array().get(list))
            return std::nullopt;
        std::vector<Clip> clips;
        clips.reserve(list.size());
        QSet<QUuid> seen;
        Interner interner;
        // One invalid record rejects the whole document.
        for (element item : list) {
            std::optional<Clip> clip = readClip(item, interner);
            if (!clip)
                return std::nullopt;
            // A set that does not grow after insert() already held the id.
            const qsizetype known = seen.size();
            seen.insert(clip->id);
            if (seen.size() == known)
                continue;  // ids are unique in the history: the first record wins
            clips.push_back(std::move(*clip));
        }
        return clips;
    });
}

QByteArray encodeClip(const Clip& clip)
{
    QByteArray encoded;
    encodeClip(clip, encoded);
    return encoded;
}

void encodeClip(const Clip& clip, QByteArray& into)
{
    // `into` is empty while the writer owns its memory, and it gets the result back at the end.
    JsonWriter out(estimatedSize(clip), std::move(into));
    writeClip(out, clip);
    into = out.take();
}

qsizetype encodeClip(const Clip& clip, RecordOutput& output)
{
    // The bytes stay in `output`; only their length is returned.
    JsonWriter out(output, estimatedSize(clip));
    writeClip(out, clip);
    return out.size();
}

std::optional<Clip> decodeClip(const QByteArray& json)
{
    // Each decode has its own interner.
    return parse(json, [](element root) {
        Interner interner;
        return readClip(root, interner);
    });
}

QByteArray encodePayloads(const std::vector<Payload>& payloads)
{
    // There is no reserve: the first byte makes a room of 1, and each later growth at least
    // doubles it.
    JsonWriter out;
    out.raw('[');
    for (size_t i = 0; i < payloads.size(); ++i) {
        if (i)
            out.raw(',');
        writePayload(out, payloads[i]);
    }
    out.raw(']');
    return out.take();
}

std::optional<std::vector<Payload>> decodePayloads(const QByteArray& json)
{
    return parse(json, [](element root) {
        Interner interner;
        return readPayloads(root, interner);
    });
}

namespace {

// Every preference under its record key, in the record's order. The encoder and
// the decoder both walk this table; each entry names exactly one member.
struct PreferenceField {
    // Exactly one pointer is set per entry. A flag is written as a JSON boolean, and every other
    // entry as a string through textOf and setText.
    const char* name;
    bool Preferences::*flag = nullptr;
    QString Preferences::*text = nullptr;
    Theme Preferences::*theme = nullptr;
    Appearance Preferences::*appearance = nullptr;
};

// The order of this table is the record's member order; it has nine entries.
const PreferenceField preferenceFields[] = {
    {"previews", &Preferences::previews},
    {"previewRight", &Preferences::previewRight},
    {"newest", &Preferences::newest},
    {"theme", nullptr, nullptr, &Preferences::theme},
    {"appearance", nullptr, nullptr, nullptr, &Preferences::appearance},
    {"icon", nullptr, &Preferences::icon},
    {"filled", &Preferences::filled},
    {"paused", &Preferences::paused},
    {"separator", nullptr, &Preferences::separator},
};

// The record's names of an enum's values; the first entry is the default.
template<typename Value>
struct Named {
    Value value;
    const char* name;
};

// The first entry is nameIn's fallback only; valueIn takes its own, which for appearance is light
// rather than system.
const Named<Theme> themeNames[] = {
    {Theme::Orchid, "orchid"}, {Theme::Native, "native"}, {Theme::Ink, "ink"}, {Theme::Glass, "glass"}};
const Named<Appearance> appearanceNames[] = {
    {Appearance::System, "system"}, {Appearance::Light, "light"}, {Appearance::Dark, "dark"}};

template<typename Value, std::size_t count>
QString nameIn(const Named<Value> (&names)[count], Value value)
{
    for (const Named<Value>& entry : names)
        if (entry.value == value)
            return QString::fromLatin1(entry.name);
    // Reached only for a value missing from the table.
    return QString::fromLatin1(names[0].name);
}

template<typename Value, std::size_t count>
Value valueIn(const Named<Value> (&names)[count], const QString& name, Value unknown)
{
    for (const Named<Value>& entry : names)
        if (name == QLatin1String(entry.name))
            return entry.value;
    return unknown;
}

// Theme and appearance are written by name; every other non-flag entry is a plain text member.
QString textOf(const Preferences& p, const PreferenceField& field)
{
    if (field.theme)
        return themeName(p.*field.theme);
    if (field.appearance)
        return appearanceName(p.*field.appearance);
    return p.*field.text;
}

// An unknown theme or appearance name becomes a fallback value, so such a name never rejects the
// record.
void setText(Preferences& p, const PreferenceField& field, const QString& value)
{
    if (field.theme)
        p.*field.theme = themeNamed(value);
    else if (field.appearance)
        p.*field.appearance = appearanceNamed(value);
    else
        p.*field.text = value;
}

}  // namespace

QString themeName(Theme theme) { return nameIn(themeNames, theme); }

Theme themeNamed(const QString& name) { return valueIn(themeNames, name, Theme::Orchid); }

QString appearanceName(Appearance appearance) { return nameIn(appearanceNames, appearance); }

Appearance appearanceNamed(const QString& name) { return valueIn(appearanceNames, name, Appearance::Light); }

QByteArray encodePreferences(const Preferences& p)
{
    JsonWriter out;
    out.raw('{');
    bool first = true;
    for (const PreferenceField& field : preferenceFields) {
        // std::exchange yields true only for the first entry, so only that entry goes without a
        // comma.
        out.key(field.name, std::exchange(first, false));
        if (field.flag)
            out.boolean(p.*field.flag);
        else
            out.string(textOf(p, field));
    }
    out.raw('}');
    return out.take();
}

std::optional<Preferences> decodePreferences(const QByteArray& json)
{
    return parse(json, [](element root) -> std::optional<Preferences> {
        object record;
        if (root.get_object().get(record))
            return std::nullopt;
        Preferences p;
        // Every member is required; a missing or mistyped one rejects the record.
        for (const PreferenceField& field : preferenceFields) {
            if (field.flag) {
                // A flag must be a JSON boolean; a string "true" is refused.
                if (record[field.name].get_bool().get(p.*field.flag))
                    return std::nullopt;
            } else if (std::optional<QString> value = stringMember(record, field.name)) {
                setText(p, field, *value);
            } else {
                return std::nullopt;
            }
        }
        return p;
    });
}

}  // namespace tz::ClipCoding

namespace tz::ClipRecordReading {

// Gives the other record readers readClip, working with the caller's interner.
std::optional<Clip> readParsedRecord(const simdjson::dom::element& record, Interner& interner)
{
    return ClipCoding::readClip(record, interner);
}

}  // namespace tz::ClipRecordReading
