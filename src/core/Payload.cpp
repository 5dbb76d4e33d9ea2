/*
 * Holds one pasteboard item as a single reference-counted heap block. The block is a header whose
 * atomic word packs the reference count together with a remembered composability answer. The type
 * and bytes entries follow right after the header, in ascending identifier order. When the
 * CompositionType entry decodes, a pointer to the decoded part payloads comes last. Copies only
 * bump the count, and the last release destroys the entries, deletes the parts and frees the
 * block. PayloadList keeps either one payload in place or a vector pointer tagged in its lowest
 * bit, which the blocks' alignment leaves free.
 */
#include "Payload.h"

#include "ClipCoding.h"
#include "platform/ImageInfo.h"
#include "richtext/RichTextFormat.h"
#include "platform/TypeIdentifier.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>

namespace tz {

struct Payload::Data {
    // A payload is one block: this header, its entries, then the pointer to its
    // parts when it has any. Most hold one or two types, and a large history
    // holds millions of them.
    // The representations in ascending identifier order, as a map keeps them.
    static Data* make(const Representations& representations, std::unique_ptr<const std::vector<Payload>> parts)
    {
        // The entry count is known before any entry is placed, so the block is sized in one
        // allocation, and each entry is then constructed into the raw slot that follows the
        // previous one.
        Data* data = allocate(size_t(representations.size()), std::move(parts));
        HeldEntry* entry = data->begin();
        for (auto it = representations.constBegin(); it != representations.constEnd(); ++it)
            new (entry++) HeldEntry(SharedText(it.key()), it.value());
        return data;
    }
    static Data* make(std::vector<HeldEntry>&& entries, std::unique_ptr<const std::vector<Payload>> parts)
    {
        Data* data = allocate(entries.size(), std::move(parts));
        // The vector's elements are moved into the block's raw slots. The caller's vector keeps
        // the moved-from shells and destroys them itself.
        std::uninitialized_move(entries.begin(), entries.end(), data->begin());
        return data;
    }
    static void retain(Data* data)
    {
        // A relaxed increment is enough because the caller already holds a reference, so the block
        // cannot reach zero while this runs.
        if (data)
            data->state.fetch_add(1, std::memory_order_relaxed);
    }
    static void release(Data* data)
    {
        // Only the low 30 bits are the count, so the two flag bits are masked off before the test.
        // The one thread whose decrement takes the count from one to zero frees the block. acq_rel
        // makes every other holder's earlier reads happen before that.
        if (!data || (data->state.fetch_sub(1, std::memory_order_acq_rel) & refsMask) != 1)
            return;
        // The parts pointer lies after the last entry and is located through `count`, so it is
        // deleted before the entries are destroyed. Deleting the vector releases each part
        // payload.
        if (data->hasParts)
            delete *data->partsSlot();
        // The entries were constructed by placement, so they are destroyed explicitly, and the raw
        // storage goes back through the matching operator delete.
        std::destroy(data->begin(), data->begin() + data->count);
        ::operator delete(data);
    }

    // The entries start at the first byte past the header. The static_assert in allocate keeps
    // that address aligned for HeldEntry.
    HeldEntry* begin() { return reinterpret_cast<HeldEntry*>(this + 1); }
    const HeldEntry* begin() const { return reinterpret_cast<const HeldEntry*>(this + 1); }
    const std::vector<Payload>* parts() const
    {
        // The slot exists only when hasParts is set. Without parts the block ends right after the
        // last entry.
        return hasParts ? *reinterpret_cast<const Parts*>(begin() + count) : nullptr;
    }

    // A Shift range asks every row it crosses; for rich text the answer costs a
    // parse. The bytes never change, so it is remembered. Threads that race both
    // compute the same value.
    std::optional<bool> composable() const
    {
        const quint32 bits = state.load(std::memory_order_relaxed);
        // For example, a word of composableKnown | composableTrue | 2 means two holders and a
        // remembered true, while a word without composableKnown gives no answer.
        return bits & composableKnown ? std::optional(bool(bits & composableTrue)) : std::nullopt;
    }
    void setComposable(bool value) const
    {
        // fetch_or only sets bits, so concurrent retains and releases on the count bits are never
        // lost. Two racing threads OR in the same flags.
        state.fetch_or(composableKnown | (value ? composableTrue : 0), std::memory_order_relaxed);
    }

private:
    using Parts = const std::vector<Payload>*;
    // The reference count and the remembered composability share one word.
    static constexpr quint32 composableKnown = 1u << 31, composableTrue = 1u << 30, refsMask = composableTrue - 1;

    // The count is masked to 31 bits to fit its bitfield.
    Data(quint32 entryCount, bool withParts) : count(entryCount & 0x7fffffff), hasParts(withParts) {}
    // A block for `count` entries, which the caller constructs, and the parts.
    static Data* allocate(size_t count, std::unique_ptr<const std::vector<Payload>> parts)
    {
        // Both checks keep the entries, and the parts pointer after them, aligned inside the one
        // allocation.
        static_assert(sizeof(Data) % alignof(HeldEntry) == 0 && sizeof(HeldEntry) % alignof(Parts) == 0);
        // For example, two entries with parts take sizeof(Data) + 2 * sizeof(HeldEntry) +
        // sizeof(pointer) bytes.
        const size_t size = sizeof(Data) + count * sizeof(HeldEntry) + (parts ? sizeof(Parts) : 0);
        // The state starts at one, so the new payload holds the only reference.
        Data* data = new (::operator new(size)) Data(quint32(count), parts != nullptr);
        // From here the block owns the parts vector, and release deletes it.
        if (parts)
            new (data->partsSlot()) Parts(parts.release());
        return data;
    }
    Parts* partsSlot() { return reinterpret_cast<Parts*>(begin() + count); }

    mutable std::atomic<quint32> state{1};

public:
    // count and hasParts share one 32-bit word beside the atomic state.
    const quint32 count : 31;
    const quint32 hasParts : 1;
};

namespace {

// A URL the way a strict parser reads it; none when the text is no URL.
std::optional<QUrl> parseUrl(const QByteArray& bytes)
{
    const std::optional<QString> text = decodeUtf8(bytes);
    // Bytes that are not valid UTF-8, or that decode to empty text, give no URL.
    if (!text || text->isEmpty())
        return std::nullopt;
    // In StrictMode QUrl marks text with disallowed characters as invalid instead of correcting
    // it, so such text is not taken as a URL.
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
    // The scheme is compared lower-cased, so "HTTPS:" counts as well.
    const QString scheme = url->scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    return decodeUtf8(bytes);  // the text as stored, not the parsed form
}

// Plain text of rich text: the document's string, attachments as U+FFFC;
// none when the bytes do not parse as that type.
std::optional<QString> richPlainText(const QString& type, const QByteArray& bytes)
{
    // Types that RichTextFormat does not recognise give none, so text() goes on to its next
    // candidate.
    const std::optional<RichTextFormat::Kind> kind = RichTextFormat::kindOf(type);
    if (!kind)
        return std::nullopt;
    const std::optional<RichText> rich = RichTextFormat::read(*kind, bytes);
    if (!rich)
        return std::nullopt;
    return rich->plainString();
}

}  // namespace

// The copy shares the block, and retain does nothing for an empty payload.
Payload::Payload(const Payload& other) : d(other.d) { Data::retain(d); }

Payload& Payload::operator=(const Payload& other)
{
    // The copy retains the new block before the old one is released with `copy`, so assigning a
    // payload to itself leaves the count unchanged.
    Payload copy(other);
    std::swap(d, copy.d);
    return *this;
}

Payload& Payload::operator=(Payload&& other) noexcept
{
    // The old block moves into `other` and is released when `other` is destroyed.
    std::swap(d, other.d);
    return *this;
}

// An empty or moved-from payload holds null, and release ignores null.
Payload::~Payload() { Data::release(d); }

namespace {

std::unique_ptr<const std::vector<Payload>> compositionParts(const QByteArray* composition)
{
    // Parts exist only when the entry is present and decodes. Bytes that fail to decode still stay
    // as an ordinary entry.
    if (composition)
        if (std::optional<std::vector<Payload>> parts = ClipCoding::decodePayloads(*composition))
            return std::make_unique<const std::vector<Payload>>(std::move(*parts));
    return nullptr;
}

}  // namespace

Payload::Payload(const Representations& representations)
{
    // An empty map leaves d null, the same as a default payload.
    if (representations.isEmpty())
        return;
    const auto composition = representations.constFind(CompositionType);
    d = Data::make(representations,
                   compositionParts(composition != representations.constEnd() ? &composition.value() : nullptr));
}

Payload::Payload(std::vector<HeldEntry> entries)
{
    if (entries.empty())
        return;
    // In identifier order, the last bytes of a type listed twice kept, as a map
    // that each pair is inserted into keeps them.
    const auto byType = [](const HeldEntry& a, const HeldEntry& b) { return a.first.text() < b.first.text(); };
    // Equal neighbours also count as out of order, so a duplicated type forces the sort.
    const auto notAscending = [&](const HeldEntry& a, const HeldEntry& b) { return !byType(a, b); };
    // Input that is already strictly ascending skips the sort and deduplication entirely.
    if (std::adjacent_find(entries.begin(), entries.end(), notAscending) != entries.end()) {
        // A stable sort keeps duplicates in input order, so the last bytes given for a type end
        // each run.
        std::stable_sort(entries.begin(), entries.end(), byType);
        // Unique over reversed iterators keeps the first of each run seen from the end, packing
        // the survivors toward the tail. For example, [a:1, b:2, a:3] sorts to [a:1, a:3, b:2],
        // and after the erase below it becomes [a:3, b:2].
        const auto last = std::unique(entries.rbegin(), entries.rend(), [](const HeldEntry& a, const HeldEntry& b) {
            return a.first.text() == b.first.text();
        });
        entries.erase(entries.begin(), last.base());
    }
    const QByteArray* composition = nullptr;
    // After deduplication at most one entry matches.
    for (const HeldEntry& entry : entries)
        if (entry.first.text() == CompositionType)
            composition = &entry.second;
    // The parts are decoded before the entries move into the block, because `composition` points
    // into this vector.
    std::unique_ptr<const std::vector<Payload>> parts = compositionParts(composition);
    d = Data::make(std::move(entries), std::move(parts));
}

namespace {

Payload::Representations firstOfEachType(std::initializer_list<Payload::Entry> entries)
{
    Payload::Representations map;
    // A map insert overwrites, so the contains check keeps the first bytes given for each type.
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
    for (const auto& [type, bytes] : entries())
        map.insert(type, bytes);
    return map;
}

std::span<const Payload::HeldEntry> Payload::entries() const
{
    // An empty payload reads as an empty span.
    return d ? std::span<const HeldEntry>(d->begin(), d->count) : std::span<const HeldEntry>();
}

const std::vector<Payload>* Payload::decodedParts() const { return d ? d->parts() : nullptr; }

std::optional<QByteArray> Payload::data(const QString& type) const
{
    // A linear scan, since payloads hold few types. The key compares to a QString through
    // SharedText's operator==.
    for (const auto& [key, bytes] : entries())
        if (key == type)
            return bytes;
    return std::nullopt;
}

std::optional<QString> Payload::text() const
{
    // Candidates are tried in order: a plain string that decodes as UTF-8, then a web address,
    // then rich text.
    if (const auto plain = data(Type::string))
        if (auto text = decodeUtf8(*plain))
            return text;
    // The fileURL entry is read only when there is no url entry, and either must be http or https
    // to count as text.
    std::optional<QByteArray> address = data(Type::url);
    if (!address)
        address = data(Type::fileURL);
    if (address)
        if (auto text = webAddressText(*address))
            return text;
    // Rich formats are tried in the order rtf, html, rtfd, and the first that parses wins.
    for (const QString& type : {Type::rtf, Type::html, Type::rtfd})
        if (const auto bytes = data(type))
            if (auto text = richPlainText(type, *bytes))
                return text;
    return std::nullopt;
}

std::optional<QByteArray> Payload::imageData() const
{
    // PNG is preferred, then TIFF, then the first image-conforming type in identifier order.
    if (auto png = data(Type::png))
        return png;
    if (auto tiff = data(Type::tiff))
        return tiff;
    // The entries are in ascending identifier order.
    for (const auto& [type, bytes] : entries())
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
    // Only URLs that name a local file count.
    if (!url || !url->isLocalFile())
        return std::nullopt;
    return url;
}

bool Payload::isComposable() const
{
    // An empty payload is never composable.
    if (!d)
        return false;
    if (const std::optional<bool> known = d->composable())
        return *known;
    // Any file URL rules the payload out. Otherwise rtfd, any image or any text qualifies. The
    // answer is remembered in the block for later calls.
    const bool result = !fileURL() && (data(Type::rtfd) || imageData() || text());
    d->setComposable(result);
    return result;
}

Payload Payload::preservingComposition() const
{
    // A payload that is already a composition, or has no rtfd, comes back sharing the same block.
    if (isComposition() || !data(Type::rtfd))
        return *this;
    const std::optional<RichText> rich = RichTextFormat::read(RichTextFormat::Kind::FlatRtfd, *data(Type::rtfd));
    if (!rich)
        return *this;
    std::vector<Payload> parts;
    bool attachmentSeen = false, attachmentFailed = false;
    // Each run becomes one part: an attachment becomes an image payload, and a text run becomes
    // string and rtf.
    for (const AttachmentRun& run : rich->attachmentRuns()) {
        if (run.attachment) {
            attachmentSeen = true;
            // Our attachments hold only their file's bytes; there is no image to fall back on.
            const std::optional<QByteArray>& bytes = run.attachment->bytes;
            // Missing bytes, or bytes of no recognised image type, mark the attachment as failed.
            const std::optional<QString> type = bytes ? ImageInfo::detectType(*bytes) : std::nullopt;
            if (!type) {
                attachmentFailed = true;
                continue;
            }
            parts.emplace_back(Representations{{*type, *bytes}});
            continue;
        }
        // A text part always carries the UTF-8 string, and the rtf entry is added only when
        // writing succeeds.
        Representations text{{Type::string, run.text.plainString().toUtf8()}};
        if (const std::optional<QByteArray> rtf = RichTextFormat::writeRtf(run.text))
            text.insert(Type::rtf, *rtf);
        parts.emplace_back(std::move(text));
    }
    // The result is all or nothing. For example, text, picture, text gives three parts, but a
    // single unrecognised picture returns the payload unchanged.
    if (!attachmentSeen || attachmentFailed || parts.empty())
        return *this;
    // Every original representation is kept and the composition entry is added. The constructor
    // then decodes it back, so decodedParts is set on the result.
    Representations withParts = representations();
    withParts.insert(CompositionType, ClipCoding::encodePayloads(parts));
    return Payload(std::move(withParts));
}

// A payload is its block pointer, which operator new aligns.
static_assert(sizeof(Payload) == sizeof(quintptr) && __STDCPP_DEFAULT_NEW_ALIGNMENT__ > 1);

PayloadList::PayloadList(std::span<const Payload> payloads) : m_one()
{
    // A lone empty payload cannot sit in m_one, where a null block reads as size zero, so it goes
    // into a vector of one.
    if (payloads.size() == 1 && payloads.front().d)
        m_one = payloads.front();
    else if (!payloads.empty())
        setMany(new std::vector<Payload>(payloads.begin(), payloads.end()));
}

PayloadList::PayloadList(const PayloadList& other) : m_one()
{
    // m_one is already constructed empty, so setMany can destroy it before storing the tagged
    // pointer.
    if (other.isMany())
        setMany(new std::vector<Payload>(*other.many()));
    else
        m_one = other.m_one;
}

PayloadList::PayloadList(PayloadList&& other) noexcept : m_one()
{
    if (other.isMany()) {
        setMany(other.many());
        // The tag must leave `other`, or its destructor would delete the vector taken here, so an
        // empty payload is built over its union.
        new (&other.m_one) Payload();
    } else {
        m_one = std::move(other.m_one);
    }
}

PayloadList& PayloadList::operator=(const PayloadList& other)
{
    PayloadList copy(other);
    return *this = std::move(copy);
}

PayloadList& PayloadList::operator=(PayloadList&& other) noexcept
{
    if (this != &other) {
        // The list is destroyed and rebuilt in place, which reuses the move constructor's handling
        // of both forms.
        this->~PayloadList();
        new (this) PayloadList(std::move(other));
    }
    return *this;
}

PayloadList::~PayloadList()
{
    // The tag bit decides which union member is live.
    if (isMany())
        delete many();
    else
        m_one.~Payload();
}

void PayloadList::setMany(std::vector<Payload>* payloads)
{
    // Callers leave m_one empty first, so destroying it releases nothing. The low bit 1 then marks
    // the word as a vector pointer.
    m_one.~Payload();
    m_many = reinterpret_cast<quintptr>(payloads) | 1;
}

const Payload& PayloadList::at(size_t index) const
{
    if (index >= size())
        throw std::out_of_range("PayloadList::at");
    return begin()[index];
}

void PayloadList::push_back(Payload payload)
{
    // With one payload held, that payload and the new one move into a fresh vector. With none
    // held, the new payload is assigned as a list of one.
    if (isMany())
        many()->push_back(std::move(payload));
    else if (m_one.d)
        setMany(new std::vector<Payload>{std::exchange(m_one, Payload()), std::move(payload)});
    else
        assign({std::move(payload)});
}

void PayloadList::assign(std::vector<Payload> payloads)
{
    *this = PayloadList();
    // The same placement rule as the span constructor.
    if (payloads.size() == 1 && payloads.front().d)
        m_one = std::move(payloads.front());
    else if (!payloads.empty())
        setMany(new std::vector<Payload>(std::move(payloads)));
}

bool operator==(const Payload& a, const Payload& b)
{
    // The same block is equal without a scan. Otherwise types and bytes are compared in order, the
    // composition entry's bytes included.
    return a.d == b.d || std::ranges::equal(a.entries(), b.entries());
}

}  // namespace tz
