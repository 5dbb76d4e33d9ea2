#include "ClipCoding.h"

#include <simdjson.h>

#include <QSet>

#include <array>
#include <charconv>

namespace tz::ClipCoding {
namespace {

using simdjson::dom::array;
using simdjson::dom::element;
using simdjson::dom::object;

// Appends compact JSON to a byte array.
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
    void string(const QString& text) { string(text.toUtf8()); }
    void string(const QByteArray& utf8)
    {
        m_out.append('"');
        qsizetype runStart = 0;
        for (qsizetype i = 0; i < utf8.size(); ++i) {
            const auto c = static_cast<unsigned char>(utf8[i]);
            if (c >= 0x20 && c != '"' && c != '\\')
                continue;
            m_out.append(utf8.constData() + runStart, i - runStart);
            escape(c);
            runStart = i + 1;
        }
        m_out.append(utf8.constData() + runStart, utf8.size() - runStart);
        m_out.append('"');
    }
    void base64(const QByteArray& bytes) { m_out.append('"').append(bytes.toBase64()).append('"'); }
    void number(double value)
    {
        std::array<char, 32> buffer{};
        const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
        m_out.append(buffer.data(), result.ptr - buffer.data());
    }
    void boolean(bool value) { m_out.append(value ? "true" : "false"); }
    QByteArray take() { return std::move(m_out); }

private:
    void escape(unsigned char c)
    {
        switch (c) {
        case '"': m_out.append("\\\""); break;
        case '\\': m_out.append("\\\\"); break;
        case '\n': m_out.append("\\n"); break;
        case '\r': m_out.append("\\r"); break;
        case '\t': m_out.append("\\t"); break;
        case '\b': m_out.append("\\b"); break;
        case '\f': m_out.append("\\f"); break;
        default: {
            static const char hex[] = "0123456789abcdef";
            const char sequence[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
            m_out.append(sequence, 6);
        }
        }
    }

    QByteArray m_out;
};

void writePayload(JsonWriter& out, const Payload& payload)
{
    out.raw("{\"representations\":{");
    bool first = true;
    const Payload::Representations& representations = payload.representations();
    for (auto it = representations.constBegin(); it != representations.constEnd(); ++it) {
        if (!first)
            out.raw(',');
        first = false;
        out.string(it.key());
        out.raw(':');
        out.base64(it.value());
    }
    out.raw("}}");
}

void writeClip(JsonWriter& out, const Clip& clip)
{
    out.key("id", true);
    out.string(clip.id.toString(QUuid::WithoutBraces).toUpper().toLatin1());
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
        for (auto it = payload.representations().constBegin(); it != payload.representations().constEnd(); ++it)
            size += it.key().size() + 8 + (it.value().size() + 2) / 3 * 4;
    return size;
}

std::optional<QString> stringMember(object record, const char* name)
{
    std::string_view value;
    if (record[name].get_string().get(value))
        return std::nullopt;
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}

enum class Optional { Missing, Present, Invalid };

// A member that may be missing or null; anything else but a string is invalid.
Optional optionalString(object record, const char* name, QString& out)
{
    element value;
    if (record[name].get(value))
        return Optional::Missing;
    if (value.is_null())
        return Optional::Missing;
    std::string_view text;
    if (value.get_string().get(text))
        return Optional::Invalid;
    out = QString::fromUtf8(text.data(), qsizetype(text.size()));
    return Optional::Present;
}

std::optional<QByteArray> strictBase64(std::string_view text)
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

std::optional<Payload> readPayload(element node)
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
        map.insert(QString::fromUtf8(field.key.data(), qsizetype(field.key.size())), std::move(*bytes));
    }
    return Payload(std::move(map));
}

std::optional<std::vector<Payload>> readPayloads(element node)
{
    array list;
    if (node.get_array().get(list))
        return std::nullopt;
    std::vector<Payload> payloads;
    payloads.reserve(list.size());
    for (element item : list) {
        std::optional<Payload> payload = readPayload(item);
        if (!payload)
            return std::nullopt;
        payloads.push_back(std::move(*payload));
    }
    return payloads;
}

std::optional<Clip> readClip(element node)
{
    object record;
    if (node.get_object().get(record))
        return std::nullopt;
    Clip clip;
    const std::optional<QString> id = stringMember(record, "id");
    if (!id)
        return std::nullopt;
    clip.id = QUuid::fromString(*id);
    if (clip.id.isNull() && *id != QLatin1String("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    if (record["date"].get_double().get(clip.date))
        return std::nullopt;
    const std::optional<QString> source = stringMember(record, "source");
    element payloadsNode;
    if (!source || record["payloads"].get(payloadsNode))
        return std::nullopt;
    std::optional<std::vector<Payload>> payloads = readPayloads(payloadsNode);
    const std::optional<QString> title = stringMember(record, "title");
    const std::optional<QString> kind = stringMember(record, "kind");
    if (!payloads || !title || !kind)
        return std::nullopt;
    clip.source = *source;
    clip.title = *title;
    clip.kind = *kind;
    for (Payload& payload : *payloads)
        payload = payload.preservingComposition();
    clip.payloads = std::move(*payloads);

    const Optional metadata = optionalString(record, "metadata", clip.metadata);
    const Optional searchable = optionalString(record, "searchableText", clip.searchableText);
    if (metadata == Optional::Invalid || searchable == Optional::Invalid)
        return std::nullopt;
    if (metadata == Optional::Missing)
        clip.metadata = clip.kind;
    if (searchable == Optional::Missing) {
        QStringList texts;
        for (const Payload& payload : clip.payloads)
            if (auto text = payload.text())
                texts.append(*text);
        clip.searchableText = texts.join(QLatin1Char('\n'));
    }
    return clip;
}

// Parses with a parser of its own: a payload decoded inside a larger document
// parses its composition while the outer document is still in use.
template<typename Read>
auto parse(const QByteArray& json, Read read) -> decltype(read(element()))
{
    simdjson::dom::parser parser;
    element root;
    if (parser.parse(json.constData(), size_t(json.size()), true).get(root))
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

std::optional<std::vector<Clip>> decodeClips(const QByteArray& json)
{
    return parse(json, [](element root) -> std::optional<std::vector<Clip>> {
        array list;
        if (root.get_array().get(list))
            return std::nullopt;
        std::vector<Clip> clips;
        clips.reserve(list.size());
        QSet<QUuid> seen;
        for (element item : list) {
            std::optional<Clip> clip = readClip(item);
            if (!clip)
                return std::nullopt;
            if (seen.contains(clip->id))
                continue;  // ids are unique in the history: the first record wins
            seen.insert(clip->id);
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
    return parse(json, [](element root) { return readClip(root); });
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
    return parse(json, [](element root) { return readPayloads(root); });
}

QByteArray encodePreferences(const Preferences& p)
{
    JsonWriter out;
    out.raw('{');
    out.key("previews", true);
    out.boolean(p.previews);
    out.key("previewRight");
    out.boolean(p.previewRight);
    out.key("newest");
    out.boolean(p.newest);
    out.key("theme");
    out.string(p.theme);
    out.key("appearance");
    out.string(p.appearance);
    out.key("icon");
    out.string(p.icon);
    out.key("filled");
    out.boolean(p.filled);
    out.key("paused");
    out.boolean(p.paused);
    out.key("separator");
    out.string(p.separator);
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
        const auto flag = [&](const char* name, bool& out) { return !record[name].get_bool().get(out); };
        const auto text = [&](const char* name, QString& out) {
            std::optional<QString> value = stringMember(record, name);
            if (value)
                out = *value;
            return value.has_value();
        };
        if (flag("previews", p.previews) && flag("previewRight", p.previewRight) && flag("newest", p.newest)
            && text("theme", p.theme) && text("appearance", p.appearance) && text("icon", p.icon)
            && flag("filled", p.filled) && flag("paused", p.paused) && text("separator", p.separator))
            return p;
        return std::nullopt;
    });
}

}  // namespace tz::ClipCoding
