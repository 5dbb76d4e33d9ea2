#include "ClipRecordReading.h"

#include "ClipCoding.h"
#include "SharedStrings.h"
#include "platform/Utf8.h"

#include <array>

namespace tz::ClipRecordReading {
namespace {

// The six-bit value of each Base64 character; 0xff for every other byte.
constexpr std::array<uchar, 256> base64Values = [] {
    std::array<uchar, 256> values{};
    values.fill(0xff);
    for (int i = 0; i < 64; ++i)
        values[uchar(base64Alphabet[i])] = uchar(i);
    return values;
}();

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

}  // namespace

std::optional<QByteArray> strictBase64(std::string_view text)
{
    if (std::optional<QByteArray> bytes = plainBase64(text))
        return bytes;
    return qtStrictBase64(text);
}

SharedText Interner::shared(std::string_view utf8, bool lasting)
{
    const QByteArrayView bytes(utf8.data(), qsizetype(utf8.size()));
    if (utf8.size() > maxLength)
        return SharedText(utf8Text(bytes));
    const auto found = m_texts.find(utf8);
    if (found != m_texts.end())
        return found->second;
    SharedText made(utf8Text(bytes));
    if (m_copiesKeys)
        m_texts.emplace(m_keys.emplace_back(utf8), made);
    else if (lasting)
        m_texts.emplace(utf8, made);
    return made;
}

ClipLabels Interner::labels(const SharedText& source, const SharedText& kind, const SharedText& metadata)
{
    const auto key = std::tuple(source.text().constData(), kind.text().constData(), metadata.text().constData());
    if (const auto found = m_labels.find(key); found != m_labels.end())
        return found->second.labels;
    ClipLabels made(source, kind, metadata);
    if (m_labels.size() < maxLabels)
        m_labels.emplace(key, Labels{source, kind, metadata, made});
    return made;
}

void completePayloads(std::vector<Payload>& payloads)
{
    for (Payload& payload : payloads)
        payload = payload.preservingComposition();
}

bool encodesAs(const Clip& clip, std::string_view record, QByteArray& scratch)
{
    ClipCoding::encodeClip(clip, scratch);
    return std::string_view(scratch.constData(), size_t(scratch.size())) == record;
}

}  // namespace tz::ClipRecordReading
