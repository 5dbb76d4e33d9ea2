#include "ClipCoding.h"

#include "SharedStrings.h"
#include "platform/Utf8.h"

#include <simdjson.h>

#include <QSet>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sys/mman.h>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace tz::ClipCoding {
namespace {

using simdjson::dom::array;
using simdjson::dom::element;
using simdjson::dom::object;

constexpr char base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The six-bit value of each Base64 character; 0xff for every other byte.
constexpr std::array<uchar, 256> base64Values = [] {
    std::array<uchar, 256> values{};
    values.fill(0xff);
    for (int i = 0; i < 64; ++i)
        values[uchar(base64Alphabet[i])] = uchar(i);
    return values;
}();

// Appends compact JSON to a byte array. Strings and Base64 are written straight
// into the output: on large histories the temporary copies cost more than the coding.
class JsonWriter {
public:
    explicit JsonWriter(qsizetype reserve = 0) { m_out.reserve(reserve); }

    void raw(char c) { m_out.append(c); }
    void raw(const char* text) { m_out.append(text); }
    void key(const char* name, bool first = false)
    {
        if (!first)
            m_out.append(',');
        m_out.append('"').append(name).append("\":");
    }
    // The same bytes as string(text.toUtf8()), an unpaired surrogate included ('?').
    void string(const QString& text)
    {
        char* out = tail(text.size() * 6 + 2);  // worst case: every unit a \u00XX escape
        *out++ = '"';
        const auto* in = reinterpret_cast<const char16_t*>(text.constData());
        const char16_t* const end = in + text.size();
        while (in != end) {
            const char16_t unit = *in++;
            if (unit < 0x80)
                out = ascii(out, char(unit));
            else if (!QChar::isSurrogate(unit))
                out = utf8(out, unit);
            else if (QChar::isHighSurrogate(unit) && in != end && QChar::isLowSurrogate(*in))
                out = utf8(out, QChar::surrogateToUcs4(unit, *in++));
            else
                *out++ = '?';
        }
        *out++ = '"';
        commit(out);
    }
    void string(const QByteArray& utf8)
    {
        char* out = tail(utf8.size() * 6 + 2);
        *out++ = '"';
        for (const char c : utf8)
            out = ascii(out, c);
        *out++ = '"';
        commit(out);
    }
    void base64(const QByteArray& bytes)
    {
        char* out = tail((bytes.size() + 2) / 3 * 4 + 2);
        *out++ = '"';
        const auto* in = reinterpret_cast<const uchar*>(bytes.constData());
        const qsizetype whole = bytes.size() / 3 * 3;
        for (qsizetype i = 0; i < whole; i += 3) {
            const uint bits = uint(in[i]) << 16 | uint(in[i + 1]) << 8 | in[i + 2];
            out[0] = base64Alphabet[bits >> 18];
            out[1] = base64Alphabet[bits >> 12 & 63];
            out[2] = base64Alphabet[bits >> 6 & 63];
            out[3] = base64Alphabet[bits & 63];
            out += 4;
        }
        if (const qsizetype rest = bytes.size() - whole) {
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
        m_out.append(buffer.data(), result.ptr - buffer.data());
    }
    void boolean(bool value) { m_out.append(value ? "true" : "false"); }
    QByteArray take() { return std::move(m_out); }

private:
    // Room for `length` more bytes at the end; commit() trims to what was written.
    // Grows at least twofold, so a low size estimate never copies the output often.
    char* tail(qsizetype length)
    {
        const qsizetype size = m_out.size();
        if (size + length > m_out.capacity())
            m_out.reserve(std::max(size + length, m_out.capacity() * 2));
        m_out.resize(size + length);
        return m_out.data() + size;
    }
    void commit(const char* end) { m_out.truncate(end - m_out.constData()); }

    static char* ascii(char* out, char c)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && c != '"' && c != '\\') {
            *out = c;
            return out + 1;
        }
        return escape(out, byte);
    }
    static char* utf8(char* out, char32_t code)
    {
        if (code < 0x800) {
            out[0] = char(0xc0 | code >> 6);
            out[1] = char(0x80 | (code & 0x3f));
            return out + 2;
        }
        if (code < 0x10000) {
            out[0] = char(0xe0 | code >> 12);
            out[1] = char(0x80 | (code >> 6 & 0x3f));
            out[2] = char(0x80 | (code & 0x3f));
            return out + 3;
        }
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
            const char sequence[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
            std::copy_n(sequence, 6, out);
            return out + 6;
        }
        }
    }

    QByteArray m_out;
};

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

void writeClip(JsonWriter& out, const Clip& clip)
{
    out.key("id", true);
    out.string(clip.id.toByteArray(QUuid::WithoutBraces).toUpper());
    out.key("date");
    out.number(clip.date);
    out.key("source");
    out.string(clip.source);
    out.key("payloads");
    out.raw('[');
    for (size_t i = 0; i < clip.payloads.size(); ++i) {
        if (i)
            out.raw(',');
        writePayload(out, clip.payloads[i]);
    }
    out.raw(']');
    out.key("title");
    out.string(clip.title);
    out.key("kind");
    out.string(clip.kind);
    out.key("searchableText");
    out.string(clip.searchableText);
    out.key("metadata");
    out.string(clip.metadata);
}

qsizetype estimatedSize(const Clip& clip)
{
    qsizetype size = 160 + (clip.source.size() + clip.title.size() + clip.kind.size() + clip.searchableText.size()
                            + clip.metadata.size()) * 3;
    for (const Payload& payload : clip.payloads)
        for (const auto& [type, bytes] : payload.entries())
            size += type.size() + 8 + (bytes.size() + 2) / 3 * 4;
    return size;
}

std::optional<QString> stringMember(object record, const char* name)
{
    std::string_view value;
    if (record[name].get_string().get(value))
        return std::nullopt;
    return utf8Text(QByteArrayView(value.data(), qsizetype(value.size())));
}

// The short texts one document repeats on every record (type identifiers, source
// names, kinds, metadata lines), made once per document and shared by its clips.
class Interner {
public:
    // `lasting`: the view stays valid for the whole document, so it can be kept as a key.
    QString text(std::string_view utf8, bool lasting = true)
    {
        if (utf8.size() > maxLength)
            return utf8Text(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
        const auto found = m_texts.find(utf8);
        if (found != m_texts.end())
            return found->second;
        QString made = SharedStrings::shared(utf8Text(QByteArrayView(utf8.data(), qsizetype(utf8.size()))));
        if (lasting)
            m_texts.emplace(utf8, made);
        return made;
    }

private:
    static constexpr size_t maxLength = 64;
    std::unordered_map<std::string_view, QString> m_texts;
};

std::optional<QString> sharedMember(object record, const char* name, Interner& interner)
{
    std::string_view value;
    if (record[name].get_string().get(value))
        return std::nullopt;
    return interner.text(value);
}

enum class Optional { Missing, Present, Invalid };

// A member that may be missing or null; anything else but a string is invalid.
Optional optionalString(object record, const char* name, QString& out, Interner* interner = nullptr)
{
    element value;
    if (record[name].get(value))
        return Optional::Missing;
    if (value.is_null())
        return Optional::Missing;
    std::string_view text;
    if (value.get_string().get(text))
        return Optional::Invalid;
    out = interner ? interner->text(text) : utf8Text(QByteArrayView(text.data(), qsizetype(text.size())));
    return Optional::Present;
}

// Qt's strict decoder: the reference for what a payload may hold.
std::optional<QByteArray> qtStrictBase64(std::string_view text)
{
    auto result = QByteArray::fromBase64Encoding(QByteArray::fromRawData(text.data(), qsizetype(text.size())),
                                                 QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    // fromRawData does not own the text: take a deep copy.
    QByteArray bytes = std::move(result.decoded);
    bytes.detach();
    return bytes;
}

// The common form only: alphabet characters, then up to two '=' that pad the text
// to a multiple of four. Qt's decoder accepts all of these with the same bytes;
// none means "not the common form", not "invalid".
std::optional<QByteArray> plainBase64(std::string_view text)
{
    size_t length = text.size();
    if (length % 4 == 0)
        for (int pad = 0; pad < 2 && length > 0 && text[length - 1] == '='; ++pad)
            --length;
    QByteArray bytes(qsizetype(length / 4 * 3 + length % 4 * 3 / 4), Qt::Uninitialized);
    const auto* in = reinterpret_cast<const uchar*>(text.data());
    auto* out = reinterpret_cast<uchar*>(bytes.data());
    size_t i = 0;
    for (; i + 4 <= length; i += 4, out += 3) {
        const uint a = base64Values[in[i]], b = base64Values[in[i + 1]];
        const uint c = base64Values[in[i + 2]], d = base64Values[in[i + 3]];
        if ((a | b | c | d) & 0x80)
            return std::nullopt;
        const uint bits = a << 18 | b << 12 | c << 6 | d;
        out[0] = uchar(bits >> 16);
        out[1] = uchar(bits >> 8);
        out[2] = uchar(bits);
    }
    uint bits = 0;
    for (int count = 0; i < length; ++i, ++count) {
        if (base64Values[in[i]] & 0x80)
            return std::nullopt;
        bits = bits << 6 | base64Values[in[i]];
        if (count > 0)  // the second and third character each complete a byte
            *out++ = uchar(bits >> (6 - 2 * count));
    }
    return bytes;
}

std::optional<QByteArray> strictBase64(std::string_view text)
{
    if (std::optional<QByteArray> bytes = plainBase64(text))
        return bytes;
    return qtStrictBase64(text);
}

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
    payloads.reserve(list.size());
    for (element item : list) {
        std::optional<Payload> payload = readPayload(item, interner);
        if (!payload)
            return std::nullopt;
        payloads.push_back(std::move(*payload));
    }
    return payloads;
}

// What every reader does once a record's members are read.
void complete(Clip& clip, bool hasMetadata, bool hasSearchableText)
{
    for (Payload& payload : clip.payloads)
        payload = payload.preservingComposition();
    if (!hasMetadata)
        clip.metadata = clip.kind;
    if (!hasSearchableText)
        clip.searchableText = Clip::searchableTextOf(clip.payloads);
    if (clip.title == clip.searchableText)  // a short text is its own title: keep it once
        clip.title = clip.searchableText;
}

std::optional<Clip> readClip(element node, Interner& interner)
{
    object record;
    if (node.get_object().get(record))
        return std::nullopt;
    // Id and date are read below: no random id and no clock reading per record.
    Clip clip{QUuid(), 0, {}, {}, {}, {}, {}, {}};
    const std::optional<QString> id = stringMember(record, "id");
    if (!id)
        return std::nullopt;
    clip.id = QUuid::fromString(*id);
    if (clip.id.isNull() && *id != QLatin1String("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    if (record["date"].get_double().get(clip.date))
        return std::nullopt;
    const std::optional<QString> source = sharedMember(record, "source", interner);
    element payloadsNode;
    if (!source || record["payloads"].get(payloadsNode))
        return std::nullopt;
    std::optional<std::vector<Payload>> payloads = readPayloads(payloadsNode, interner);
    const std::optional<QString> title = stringMember(record, "title");
    const std::optional<QString> kind = sharedMember(record, "kind", interner);
    if (!payloads || !title || !kind)
        return std::nullopt;
    clip.source = *source;
    clip.title = *title;
    clip.kind = *kind;
    clip.payloads = std::move(*payloads);

    const Optional metadata = optionalString(record, "metadata", clip.metadata, &interner);
    const Optional searchable = optionalString(record, "searchableText", clip.searchableText);
    if (metadata == Optional::Invalid || searchable == Optional::Invalid)
        return std::nullopt;
    complete(clip, metadata == Optional::Present, searchable == Optional::Present);
    return clip;
}

// A large buffer about to be filled at once goes on huge pages where the system
// allows: a fresh process pays a page fault for every page it touches.
void adviseHugePages(void* begin, size_t length)
{
    constexpr uintptr_t huge = uintptr_t(2) << 20;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(begin) + huge - 1) & ~(huge - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(begin) + length) & ~(huge - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

// Reads the compact form encodeClips writes (no white space, members in its order,
// only the escapes it writes) straight into clips, without a parse tree: a large
// history loads without touching memory for a copy of the document. Anything else
// gives none, and the general reader decides; what this reader accepts, it reads
// as the general one does.
class CompactReader {
public:
    explicit CompactReader(std::string_view json) : m_begin(json.data()), m_at(json.data()), m_end(json.data() + json.size()) {}

    std::optional<std::vector<Clip>> clips(std::vector<RecordSpan>* records)
    {
        if (!simdjson::validate_utf8(m_at, size_t(m_end - m_at)) || !take('['))
            return std::nullopt;
        std::vector<Clip> clips;
        // No record is shorter than this: the reservation is an upper bound, and
        // untouched capacity costs no memory.
        constexpr size_t shortestRecord = 100;
        clips.reserve(size_t(m_end - m_at) / shortestRecord + 1);
        adviseHugePages(clips.data(), clips.capacity() * sizeof(Clip));
        std::vector<RecordSpan> spans;
        if (records)
            spans.reserve(clips.capacity());
        if (!take(']')) {
            do {
                const char* const start = m_at;
                std::optional<Clip> clip = record();
                if (!clip)
                    return std::nullopt;
                if (records)
                    spans.push_back({clip->id, start - m_begin, m_at - start});
                clips.push_back(std::move(*clip));
            } while (take(','));
            if (!take(']'))
                return std::nullopt;
        }
        if (m_at != m_end)
            return std::nullopt;
        dropRepeatedIds(clips);
        if (records)
            *records = std::move(spans);  // in file order; a repeated id has a record per copy
        return clips;
    }

private:
    // Ids are unique in the history: the first record wins. Found once all clips are
    // read, in one block of memory: a set grown beside the clips would leave holes
    // among them that the history keeps for its lifetime.
    static void dropRepeatedIds(std::vector<Clip>& clips)
    {
        std::vector<std::pair<QUuid, size_t>> order;
        order.reserve(clips.size());
        for (size_t i = 0; i < clips.size(); ++i)
            order.emplace_back(clips[i].id, i);
        std::sort(order.begin(), order.end());
        std::vector<bool> repeated;
        for (size_t i = 1; i < order.size(); ++i) {
            if (order[i].first != order[i - 1].first)
                continue;
            repeated.resize(clips.size());
            repeated[order[i].second] = true;
        }
        if (repeated.empty())
            return;
        size_t kept = 0;
        for (size_t i = 0; i < clips.size(); ++i) {
            if (repeated[i])
                continue;
            if (kept != i)
                clips[kept] = std::move(clips[i]);
            ++kept;
        }
        clips.erase(clips.begin() + qsizetype(kept), clips.end());
    }

    bool take(char c)
    {
        if (m_at == m_end || *m_at != c)
            return false;
        ++m_at;
        return true;
    }
    bool take(std::string_view text)
    {
        if (size_t(m_end - m_at) < text.size() || std::memcmp(m_at, text.data(), text.size()) != 0)
            return false;
        m_at += text.size();
        return true;
    }

    // A string's UTF-8 bytes: a view of the document itself, or, when it has escapes,
    // of a scratch buffer that the next string reuses (`lasting` false).
    bool string(std::string_view& out, bool* lasting = nullptr)
    {
        if (!take('"'))
            return false;
        const char* const start = m_at;
        const char* at = start;
        while (at != m_end && *at != '"' && *at != '\\' && uchar(*at) >= 0x20)
            ++at;
        if (at != m_end && *at == '"') {
            out = std::string_view(start, size_t(at - start));
            m_at = at + 1;
            if (lasting)
                *lasting = true;
            return true;
        }
        m_scratch.assign(start, at);
        while (at != m_end && *at != '"') {
            if (uchar(*at) < 0x20)
                return false;
            if (*at != '\\') {
                m_scratch.push_back(*at++);
                continue;
            }
            if (m_end - at < 2)
                return false;
            const char escaped = at[1];
            at += 2;
            switch (escaped) {
            case '"': m_scratch.push_back('"'); break;
            case '\\': m_scratch.push_back('\\'); break;
            case '/': m_scratch.push_back('/'); break;
            case 'n': m_scratch.push_back('\n'); break;
            case 'r': m_scratch.push_back('\r'); break;
            case 't': m_scratch.push_back('\t'); break;
            case 'b': m_scratch.push_back('\b'); break;
            case 'f': m_scratch.push_back('\f'); break;
            case 'u': {
                // The encoder escapes only control characters; others go the general way.
                uint code = 0;
                if (m_end - at < 4 || std::from_chars(at, at + 4, code, 16).ptr != at + 4 || code >= 0x80)
                    return false;
                m_scratch.push_back(char(code));
                at += 4;
                break;
            }
            default: return false;
            }
        }
        if (at == m_end)
            return false;
        m_at = at + 1;
        out = m_scratch;
        if (lasting)
            *lasting = false;
        return true;
    }
    bool text(QString& out)
    {
        std::string_view utf8;
        if (!string(utf8))
            return false;
        out = utf8Text(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
        return true;
    }
    bool sharedText(QString& out)
    {
        std::string_view utf8;
        bool lasting = false;
        if (!string(utf8, &lasting))
            return false;
        out = m_interner.text(utf8, lasting);
        return true;
    }

    // A JSON number read as the general reader reads it: integers as 64-bit
    // integers made double, others correctly rounded; none outside those ranges.
    bool number(double& out)
    {
        const auto digit = [&](const char* at) { return at != m_end && *at >= '0' && *at <= '9'; };
        const char* at = m_at;
        if (at != m_end && *at == '-')
            ++at;
        if (!digit(at))
            return false;
        if (*at++ != '0')
            while (digit(at))
                ++at;
        bool integer = true;
        if (at != m_end && *at == '.') {
            integer = false;
            if (!digit(++at))
                return false;
            while (digit(at))
                ++at;
        }
        if (at != m_end && (*at == 'e' || *at == 'E')) {
            integer = false;
            ++at;
            if (at != m_end && (*at == '+' || *at == '-'))
                ++at;
            if (!digit(at))
                return false;
            while (digit(at))
                ++at;
        }
        if (integer) {
            long long value = 0;
            if (*m_at == '-' && at - m_at == 2 && m_at[1] == '0')
                return false;  // "-0": left to the general reader
            const auto [end, error] = std::from_chars(m_at, at, value);
            if (error != std::errc() || end != at)
                return false;
            out = double(value);
        } else {
            const auto [end, error] = std::from_chars(m_at, at, out);
            if (error != std::errc() || end != at)
                return false;
        }
        m_at = at;
        return true;
    }

    std::optional<Payload> payload()
    {
        if (!take(R"({"representations":{)"))
            return std::nullopt;
        Payload::Representations map;
        if (!take('}')) {
            do {
                std::string_view type;
                bool lasting = false;
                if (!string(type, &lasting))
                    return std::nullopt;
                const QString key = m_interner.text(type, lasting);
                std::string_view text;
                if (!take(':') || !string(text))
                    return std::nullopt;
                std::optional<QByteArray> bytes = strictBase64(text);
                if (!bytes)
                    return std::nullopt;
                map.insert(key, std::move(*bytes));
            } while (take(','));
            if (!take('}'))
                return std::nullopt;
        }
        if (!take('}'))
            return std::nullopt;
        return Payload(map);
    }

    std::optional<Clip> record()
    {
        Clip clip{QUuid(), 0, {}, {}, {}, {}, {}, {}};
        std::string_view id;
        if (!take(R"({"id":)") || !string(id))
            return std::nullopt;
        clip.id = QUuid::fromString(QUtf8StringView(id.data(), qsizetype(id.size())));
        if (clip.id.isNull() && id != "00000000-0000-0000-0000-000000000000")
            return std::nullopt;
        if (!take(R"(,"date":)") || !number(clip.date) || !take(R"(,"source":)") || !sharedText(clip.source)
            || !take(R"(,"payloads":[)"))
            return std::nullopt;
        if (!take(']')) {
            do {
                std::optional<Payload> read = payload();
                if (!read)
                    return std::nullopt;
                clip.payloads.push_back(std::move(*read));
            } while (take(','));
            if (!take(']'))
                return std::nullopt;
        }
        if (!take(R"(,"title":)") || !text(clip.title) || !take(R"(,"kind":)") || !sharedText(clip.kind)
            || !take(R"(,"searchableText":)") || !text(clip.searchableText) || !take(R"(,"metadata":)")
            || !sharedText(clip.metadata) || !take('}'))
            return std::nullopt;
        complete(clip, true, true);
        return clip;
    }

    const char* const m_begin;
    const char* m_at;
    const char* const m_end;
    std::string m_scratch;
    Interner m_interner;
};

// simdjson reads up to SIMDJSON_PADDING bytes past the document. A buffer that
// ends in that many spaces (HistoryFile::load reads files so) is parsed in place
// with the spaces as that margin; any other is first copied into a padded buffer.
size_t trailingPadding(const QByteArray& json)
{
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
    simdjson::dom::parser parser;
    element root;
    const size_t padding = trailingPadding(json);
    if (parser.parse(json.constData(), size_t(json.size()) - padding, padding == 0).get(root))
        return std::nullopt;
    return read(root);
}

}  // namespace

QByteArray encodeClips(const std::vector<Clip>& clips)
{
    qsizetype size = 2;
    for (const Clip& clip : clips)
        size += estimatedSize(clip);
    JsonWriter out(size);
    out.raw('[');
    for (size_t i = 0; i < clips.size(); ++i) {
        out.raw(i ? ",{" : "{");
        writeClip(out, clips[i]);
        out.raw('}');
    }
    out.raw(']');
    return out.take();
}

std::optional<std::vector<Clip>> decodeCompactClips(std::string_view json, std::vector<RecordSpan>* records)
{
    return CompactReader(json).clips(records);
}

std::optional<std::vector<Clip>> decodeClips(const QByteArray& json)
{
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
        for (element item : list) {
            std::optional<Clip> clip = readClip(item, interner);
            if (!clip)
                return std::nullopt;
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
    JsonWriter out(estimatedSize(clip));
    out.raw('{');
    writeClip(out, clip);
    out.raw('}');
    return out.take();
}

std::optional<Clip> decodeClip(const QByteArray& json)
{
    return parse(json, [](element root) {
        Interner interner;
        return readClip(root, interner);
    });
}

QByteArray encodePayloads(const std::vector<Payload>& payloads)
{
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
    const char* name;
    bool Preferences::*flag = nullptr;
    QString Preferences::*text = nullptr;
};

const PreferenceField preferenceFields[] = {
    {"previews", &Preferences::previews},
    {"previewRight", &Preferences::previewRight},
    {"newest", &Preferences::newest},
    {"theme", nullptr, &Preferences::theme},
    {"appearance", nullptr, &Preferences::appearance},
    {"icon", nullptr, &Preferences::icon},
    {"filled", &Preferences::filled},
    {"paused", &Preferences::paused},
    {"separator", nullptr, &Preferences::separator},
};

}  // namespace

QByteArray encodePreferences(const Preferences& p)
{
    JsonWriter out;
    out.raw('{');
    bool first = true;
    for (const PreferenceField& field : preferenceFields) {
        out.key(field.name, std::exchange(first, false));
        if (field.flag)
            out.boolean(p.*field.flag);
        else
            out.string(p.*field.text);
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
                if (record[field.name].get_bool().get(p.*field.flag))
                    return std::nullopt;
            } else if (std::optional<QString> value = stringMember(record, field.name)) {
                p.*field.text = *value;
            } else {
                return std::nullopt;
            }
        }
        return p;
    });
}

}  // namespace tz::ClipCoding
