#include "Clip.h"

#include "SharedStrings.h"

#include "platform/ImageInfo.h"
#include "platform/TypeIdentifier.h"

#include <QDateTime>
#include <QLocale>
#include <QTextBoundaryFinder>

#include <algorithm>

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

QString titleWithoutText(const std::vector<Payload>& payloads)
{
    if (payloads.empty())
        return QStringLiteral("Clipboard item");
    QStringList types;
    for (const auto& [type, bytes] : payloads.front().entries())
        types.append(type);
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
    clip.source = SharedStrings::shared(source);
    for (Payload& payload : payloads)
        payload = payload.preservingComposition();

    const QString text = searchableTextOf(payloads);
    clip.searchableText = text;

    QStringList fileNames;
    for (const Payload& payload : payloads)
        if (auto url = payload.fileURL())
            fileNames.append(url->adjusted(QUrl::StripTrailingSlash).fileName());  // a folder's URL ends in "/"
    const bool hasImage = std::any_of(payloads.begin(), payloads.end(), [](const Payload& p) { return p.imageData().has_value(); });

    if (!fileNames.isEmpty()) {
        clip.kind = QStringLiteral("Files");
        clip.title = fileNames.join(QStringLiteral(", "));
    } else if (hasImage && text.isEmpty()) {
        clip.kind = QStringLiteral("Image");
        clip.title = QStringLiteral("Image");
    } else {
        if (hasImage)
            clip.kind = QStringLiteral("Rich content");
        else if (std::any_of(payloads.begin(), payloads.end(), hasRichType))
            clip.kind = QStringLiteral("Rich text");
        else
            clip.kind = text.isEmpty() ? QStringLiteral("Object") : QStringLiteral("Plain text");
        clip.title = text.isEmpty() ? titleWithoutText(payloads) : titleFromText(text);
    }
    clip.metadata = metadataLine(payloads, clip.kind);
    clip.payloads = std::move(payloads);
    return clip;
}

QString Clip::searchableTextOf(const std::vector<Payload>& payloads)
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
    return (metadata.isEmpty() ? kind : metadata) + QStringLiteral(" \u00B7 ") + source;
}

bool operator==(const Clip& a, const Clip& b)
{
    return a.id == b.id && a.date == b.date && a.source == b.source && a.payloads == b.payloads && a.title == b.title
        && a.kind == b.kind && a.searchableText == b.searchableText && a.metadata == b.metadata;
}

}  // namespace tz
