#include "Clip.h"

#include "SharedStrings.h"

#include "platform/ImageInfo.h"
#include "platform/TypeIdentifier.h"
#include "platform/Utf8.h"

#include <QDateTime>
#include <QLocale>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

namespace tz {
namespace {

constexpr qint64 referenceEpochMs = 978307200000;  // 2001-01-01T00:00:00Z in Unix milliseconds
constexpr qsizetype titleLength = 180;             // user-perceived characters

// The first `count` grapheme clusters of `text`. The boundary finder analyses all
// it is given, so it sees a prefix that grows until the clusters end inside it:
// a text of many megabytes costs no more than its title.
QString leadingCharacters(const QString& text, qsizetype count)
{
    if (text.size() <= count)
        return text;
    for (qsizetype window = count * 4;; window *= 4) {
        const bool whole = window >= text.size();
        const QStringView prefix = whole ? QStringView(text) : QStringView(text).first(window);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, prefix);
        qsizetype end = 0;
        for (qsizetype taken = 0; taken < count && end >= 0; ++taken)
            end = finder.toNextBoundary();
        if (whole)
            return end < 0 ? text : text.left(end);
        // A boundary at the very end of a prefix may be the prefix's, not the text's.
        if (end >= 0 && end < prefix.size())
            return text.left(end);
    }
}

QString titleFromText(const QString& text)
{
    QString title = leadingCharacters(text, titleLength);
    title.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return title;
}

// titleFromText() of valid UTF-8, decoding no more than the title needs: a prefix
// cut where a character ends is the start of the text, and a cluster that ends
// inside it ends there in the whole text too.
QString titleFromUtf8(QByteArrayView utf8)
{
    for (qsizetype window = titleLength * 16; window < utf8.size(); window *= 4) {
        qsizetype cut = window;
        while (cut > 0 && (uchar(utf8[cut]) & 0xc0) == 0x80)
            --cut;
        const QString prefix = utf8Text(utf8.first(cut));
        QString title = leadingCharacters(prefix, titleLength);
        if (title.size() < prefix.size())
            return title.replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    return titleFromText(utf8Text(utf8));
}

// The plain text of a clip's only payload when it is all of the clip's search text:
// valid UTF-8, kept as the payload holds it instead of decoded and encoded again.
std::optional<QByteArray> onlyPlainText(const std::vector<Payload>& payloads)
{
    if (payloads.size() != 1)
        return std::nullopt;
    std::optional<QByteArray> plain = payloads.front().data(Type::string);
    if (!plain || !QByteArrayView(*plain).isValidUtf8())
        return std::nullopt;
    return plain;
}

QString titleWithoutText(const std::vector<Payload>& payloads)
{
    if (payloads.empty())
        return QStringLiteral("Clipboard item");
    QStringList types;
    for (const auto& [type, bytes] : payloads.front().entries())
        types.append(type.text());
    return types.join(QStringLiteral(", "));
}

bool hasRichType(const Payload& payload)
{
    return payload.data(Type::html) || payload.data(Type::rtf) || payload.data(Type::rtfd);
}

QString metadataLine(const std::vector<Payload>& payloads, const QString& kind)
{
    for (const Payload& payload : payloads) {
        const std::optional<QByteArray> image = payload.imageData();
        if (!image)
            continue;
        const std::optional<ImageInfo> info = ImageInfo::read(*image);
        if (!info)
            return kind;
        const QString extension = TypeIdentifier::preferredExtension(info->typeIdentifier).value_or(QString());
        const QString format = extension.isEmpty() ? QStringLiteral("Image") : extension.toUpper();
        const QLocale locale;
        return format + QStringLiteral(" image \u00B7 ") + locale.toString(info->pixelSize.width())
            + QStringLiteral(" \u00D7 ") + locale.toString(info->pixelSize.height());
    }
    return kind;
}

}  // namespace

ReferenceTime referenceNow()
{
    return double(QDateTime::currentMSecsSinceEpoch() - referenceEpochMs) / 1000.0;
}

Clip Clip::make(std::vector<Payload> payloads, const QString& source)
{
    Clip clip;
    for (Payload& payload : payloads)
        payload = payload.preservingComposition();

    // A plain text, the usual copy, is its own search text.
    const std::optional<QByteArray> plain = onlyPlainText(payloads);
    const QString text = plain ? QString() : searchableTextOf(payloads);
    const bool hasText = plain ? !plain->isEmpty() : !text.isEmpty();

    QStringList fileNames;
    for (const Payload& payload : payloads)
        if (auto url = payload.fileURL())
            fileNames.append(url->adjusted(QUrl::StripTrailingSlash).fileName());  // a folder's URL ends in "/"
    const bool hasImage = std::any_of(payloads.begin(), payloads.end(), [](const Payload& p) { return p.imageData().has_value(); });

    QString kind, title;
    if (!fileNames.isEmpty()) {
        kind = QStringLiteral("Files");
        title = fileNames.join(QStringLiteral(", "));
    } else if (hasImage && !hasText) {
        kind = QStringLiteral("Image");
        title = QStringLiteral("Image");
    } else {
        if (hasImage)
            kind = QStringLiteral("Rich content");
        else if (std::any_of(payloads.begin(), payloads.end(), hasRichType))
            kind = QStringLiteral("Rich text");
        else
            kind = hasText ? QStringLiteral("Plain text") : QStringLiteral("Object");
        title = !hasText ? titleWithoutText(payloads) : plain ? titleFromUtf8(*plain) : titleFromText(text);
    }
    clip.setLabels(ClipLabels(source, kind, metadataLine(payloads, kind)));
    clip.payloads = std::move(payloads);
    if (plain)
        clip.m_text = *plain;  // the payload's own bytes
    else
        clip.setSearchableText(text);
    clip.setTitle(title);
    return clip;
}

QString Clip::searchableTextOf(std::span<const Payload> payloads)
{
    QStringList texts;
    for (const Payload& payload : payloads)
        if (auto text = payload.text())
            texts.append(*text);
    return texts.join(QLatin1Char('\n'));
}

bool Clip::isComposable() const
{
    if (payloads.empty())
        return false;
    return std::all_of(payloads.begin(), payloads.end(), [](const Payload& p) { return p.isComposable(); });
}

std::vector<Payload> Clip::displayPayloads() const
{
    std::vector<Payload> result;
    result.reserve(payloads.size());
    for (const Payload& payload : payloads) {
        if (const auto& parts = payload.decodedParts())
            result.insert(result.end(), parts->begin(), parts->end());
        else
            result.push_back(payload);
    }
    return result;
}

QString Clip::rowMetadata() const
{
    return (metadata().isEmpty() ? kind() : metadata()) + QStringLiteral(" \u00B7 ") + source();
}

QString Clip::title() const
{
    if (!isTitleFromText())
        return m_title.text();
    QString title = utf8Text(QByteArrayView(m_text).first(m_titleLength));
    title.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return title;
}

void Clip::setTitle(const QString& title)
{
    m_flags &= ~TitleFromText;
    m_title = {};
    if (!isTextUtf16() && title.isValidUtf16() && deriveTitle(title.toUtf8()))
        return;
    m_title = SharedText(title);
}

bool Clip::deriveTitle(QByteArrayView utf8)
{
    const qsizetype length = utf8.size();
    if (isTextUtf16() || length > m_text.size() || length > qsizetype(std::numeric_limits<quint32>::max()))
        return false;
    // Both are valid UTF-8, so a title that matches ends where a character of the text ends.
    const char* const text = m_text.constData();
    // memcmp and memchr want valid pointers even for no bytes, and an empty view has none.
    const bool same = length == 0 || std::memcmp(text, utf8.data(), size_t(length)) == 0;
    if (!same || (length > 0 && std::memchr(text, '\n', size_t(length)))) {
        for (qsizetype i = 0; i < length; ++i)
            if (text[i] == '\n' ? utf8[i] != ' ' : utf8[i] != text[i])
                return false;
    }
    m_flags |= TitleFromText;
    m_titleLength = quint32(length);
    m_title = {};
    return true;
}

QString Clip::searchableText() const
{
    if (isTextUtf16())
        return QString(reinterpret_cast<const QChar*>(m_text.constData()), m_text.size() / qsizetype(sizeof(QChar)));
    return utf8Text(m_text);
}

void Clip::setSearchableText(const QString& text)
{
    if (text.isValidUtf16())
        setTextBytes(text.toUtf8(), false);
    else
        setTextBytes(QByteArray(reinterpret_cast<const char*>(text.constData()), text.size() * qsizetype(sizeof(QChar))),
                     true);
}

void Clip::setTitleAndTextUtf8(QByteArrayView title, QByteArrayView text)
{
    setTextBytes(text.toByteArray(), false);
    m_flags &= ~TitleFromText;
    m_title = {};
    if (!deriveTitle(title))
        m_title = SharedText(utf8Text(title));
}

void Clip::setTextBytes(QByteArray bytes, bool utf16)
{
    // A title kept as a length of the old text is made again against the new one.
    const std::optional<QString> title = isTitleFromText() ? std::optional(this->title()) : std::nullopt;
    if (!utf16)
        for (const Payload& payload : payloads)
            if (const std::optional<QByteArray> plain = payload.data(Type::string); plain && *plain == bytes) {
                bytes = *plain;  // the text once, in the payload's bytes
                break;
            }
    m_text = std::move(bytes);
    m_flags = utf16 ? quint8(m_flags | TextUtf16) : quint8(m_flags & ~TextUtf16);
    if (title)
        setTitle(*title);
}

bool operator==(const Clip& a, const Clip& b)
{
    const bool sameText = a.isTextUtf16() == b.isTextUtf16() ? a.m_text == b.m_text : a.searchableText() == b.searchableText();
    return a.id == b.id && a.date == b.date && a.m_labels == b.m_labels && a.payloads == b.payloads && sameText
        && a.title() == b.title();
}

}  // namespace tz
