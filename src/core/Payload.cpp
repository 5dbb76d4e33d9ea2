#include "Payload.h"

#include "ClipCoding.h"
#include "platform/ImageInfo.h"
#include "richtext/RichTextFormat.h"
#include "platform/TypeIdentifier.h"
#include "platform/Utf8.h"

#include <atomic>

namespace tz {

struct Payload::Data {
    static constexpr signed char unknown = -1;

    // A flat array rather than a map: most payloads hold one or two types, and a
    // large history holds millions of them.
    std::vector<Entry> entries;
    // Most payloads have no parts: a pointer keeps them small.
    std::unique_ptr<const std::vector<Payload>> parts;
    // A Shift range asks every row it crosses; for rich text the answer costs a
    // parse. The bytes never change, so it is remembered. Threads that race
    // both compute the same value.
    mutable std::atomic<signed char> composable{unknown};
};

namespace {

// A URL the way a strict parser reads it; none when the text is no URL.
std::optional<QUrl> parseUrl(const QByteArray& bytes)
{
    const std::optional<QString> text = decodeUtf8(bytes);
    if (!text || text->isEmpty())
        return std::nullopt;
    QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

std::optional<QString> webAddressText(const QByteArray& bytes)
{
    const std::optional<QUrl> url = parseUrl(bytes);
    if (!url)
        return std::nullopt;
    const QString scheme = url->scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    return decodeUtf8(bytes);  // the text as stored, not the parsed form
}

// Plain text of rich text: the document's string, attachments as U+FFFC;
// none when the bytes do not parse as that type.
std::optional<QString> richPlainText(const QString& type, const QByteArray& bytes)
{
    const std::optional<RichTextFormat::Kind> kind = RichTextFormat::kindOf(type);
    if (!kind)
        return std::nullopt;
    const std::optional<RichText> rich = RichTextFormat::read(*kind, bytes);
    if (!rich)
        return std::nullopt;
    return rich->plainString();
}

}  // namespace

Payload::Payload()
{
    static const auto empty = std::make_shared<const Data>();
    d = empty;
}

Payload::Payload(const Representations& representations)
{
    auto data = std::make_shared<Data>();
    const auto composition = representations.constFind(CompositionType);
    if (composition != representations.constEnd())
        if (std::optional<std::vector<Payload>> parts = ClipCoding::decodePayloads(composition.value()))
            data->parts = std::make_unique<const std::vector<Payload>>(std::move(*parts));
    // QMap iterates in ascending key order, which the entries keep.
    data->entries.reserve(size_t(representations.size()));
    for (auto it = representations.constBegin(); it != representations.constEnd(); ++it)
        data->entries.emplace_back(it.key(), it.value());
    d = std::move(data);
}

namespace {

Payload::Representations firstOfEachType(std::initializer_list<Payload::Entry> entries)
{
    Payload::Representations map;
    for (const auto& [type, bytes] : entries)
        if (!map.contains(type))
            map.insert(type, bytes);
    return map;
}

}  // namespace

Payload::Payload(std::initializer_list<Entry> entries) : Payload(firstOfEachType(entries)) {}

Payload::Representations Payload::representations() const
{
    Representations map;
    for (const auto& [type, bytes] : d->entries)
        map.insert(type, bytes);
    return map;
}

const std::vector<Payload::Entry>& Payload::entries() const { return d->entries; }

const std::vector<Payload>* Payload::decodedParts() const { return d->parts.get(); }

std::optional<QByteArray> Payload::data(const QString& type) const
{
    for (const auto& [key, bytes] : d->entries)
        if (key == type)
            return bytes;
    return std::nullopt;
}

std::optional<QString> Payload::text() const
{
    if (const auto plain = data(Type::string))
        if (auto text = decodeUtf8(*plain))
            return text;
    std::optional<QByteArray> address = data(Type::url);
    if (!address)
        address = data(Type::fileURL);
    if (address)
        if (auto text = webAddressText(*address))
            return text;
    for (const QString& type : {Type::rtf, Type::html, Type::rtfd})
        if (const auto bytes = data(type))
            if (auto text = richPlainText(type, *bytes))
                return text;
    return std::nullopt;
}

std::optional<QByteArray> Payload::imageData() const
{
    if (auto png = data(Type::png))
        return png;
    if (auto tiff = data(Type::tiff))
        return tiff;
    // The entries are in ascending identifier order.
    for (const auto& [type, bytes] : d->entries)
        if (TypeIdentifier::isConformingTo(type, Type::image))
            return bytes;
    return std::nullopt;
}

std::optional<QUrl> Payload::fileURL() const
{
    const auto bytes = data(Type::fileURL);
    if (!bytes)
        return std::nullopt;
    std::optional<QUrl> url = parseUrl(*bytes);
    if (!url || !url->isLocalFile())
        return std::nullopt;
    return url;
}

bool Payload::isComposable() const
{
    const signed char known = d->composable.load(std::memory_order_relaxed);
    if (known != Data::unknown)
        return known;
    const bool result = !fileURL() && (data(Type::rtfd) || imageData() || text());
    d->composable.store(result, std::memory_order_relaxed);
    return result;
}

Payload Payload::preservingComposition() const
{
    if (isComposition() || !data(Type::rtfd))
        return *this;
    const std::optional<RichText> rich = RichTextFormat::read(RichTextFormat::Kind::FlatRtfd, *data(Type::rtfd));
    if (!rich)
        return *this;
    std::vector<Payload> parts;
    bool attachmentSeen = false, attachmentFailed = false;
    for (const AttachmentRun& run : rich->attachmentRuns()) {
        if (run.attachment) {
            attachmentSeen = true;
            // Our attachments hold only their file's bytes; there is no image to fall back on.
            const std::optional<QByteArray>& bytes = run.attachment->bytes;
            const std::optional<QString> type = bytes ? ImageInfo::detectType(*bytes) : std::nullopt;
            if (!type) {
                attachmentFailed = true;
                continue;
            }
            parts.emplace_back(Representations{{*type, *bytes}});
            continue;
        }
        Representations text{{Type::string, run.text.plainString().toUtf8()}};
        if (const std::optional<QByteArray> rtf = RichTextFormat::writeRtf(run.text))
            text.insert(Type::rtf, *rtf);
        parts.emplace_back(std::move(text));
    }
    if (!attachmentSeen || attachmentFailed || parts.empty())
        return *this;
    Representations withParts = representations();
    withParts.insert(CompositionType, ClipCoding::encodePayloads(parts));
    return Payload(std::move(withParts));
}

bool operator==(const Payload& a, const Payload& b)
{
    return a.d == b.d || a.d->entries == b.d->entries;
}

}  // namespace tz
