#include "Composer.h"

#include "ClipCoding.h"
#include "platform/ImageInfo.h"
#include "platform/RichTextFormat.h"
#include "platform/TypeIdentifier.h"
#include "platform/Utf8.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QRegularExpression>

#include <algorithm>

namespace tz::Composer {
namespace {

constexpr double maximumAttachmentWidth = 640;  // points
constexpr double plainFontSize = 13;

struct Combined {
    RichText text;
    QStringList clipTexts;
};

// The picture of an image part, or none when the bytes are no image.
std::optional<TextAttachment> attachmentFor(const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid())
        return std::nullopt;
    // A point is a pixel here: images carry no reliable density on this platform.
    const double width = size.width();
    const double height = size.height();
    const double scale = width <= 1 ? 1 : std::min(maximumAttachmentWidth / width, 1.0);
    const std::optional<QString> type = ImageInfo::detectType(bytes);
    const QString extension =
        (type ? TypeIdentifier::preferredExtension(*type) : std::nullopt).value_or(QStringLiteral("image"));
    return TextAttachment{QStringLiteral("image.") + extension, bytes, QSizeF(width * scale, height * scale)};
}

// The rich text of a part: its RTFD, else its RTF, else its HTML.
std::optional<RichText> richTextOf(const Payload& part)
{
    const std::pair<QString, RichTextFormat::Kind> kinds[] = {
        {Type::rtfd, RichTextFormat::Kind::FlatRtfd},
        {Type::rtf, RichTextFormat::Kind::Rtf},
        {Type::html, RichTextFormat::Kind::Html},
    };
    for (const auto& [type, kind] : kinds)
        if (const std::optional<QByteArray> bytes = part.data(type))
            if (std::optional<RichText> text = RichTextFormat::read(kind, *bytes))
                return text;
    return std::nullopt;
}

std::optional<Combined> combine(const std::vector<Clip>& clips, const QString& separator)
{
    Combined result;
    TextStyle plainStyle;
    plainStyle.pointSize = plainFontSize;
    for (size_t i = 0; i < clips.size(); ++i) {
        if (i > 0 && !separator.isEmpty())
            result.text.appendText(separator, TextStyle());
        QString clipText;
        for (const Payload& part : clips[i].displayPayloads()) {
            if (const std::optional<QByteArray> image = part.imageData()) {
                std::optional<TextAttachment> attachment = attachmentFor(*image);
                if (!attachment)
                    return std::nullopt;
                result.text.appendAttachment(std::move(*attachment));
                clipText += QStringLiteral("[Image]");
                continue;
            }
            const QString text = part.text().value_or(QString());
            if (std::optional<RichText> rich = richTextOf(part))
                result.text.append(*rich);
            else
                result.text.appendText(text, plainStyle);
            clipText += text;
        }
        result.clipTexts.append(clipText);
    }
    return result;
}

// A PNG data URI of an attachment's picture; none when it does not decode or encode.
std::optional<QString> pngDataUri(const TextAttachment& attachment)
{
    if (!attachment.bytes)
        return std::nullopt;
    const QImage image = QImage::fromData(*attachment.bytes);
    if (image.isNull())
        return std::nullopt;
    QByteArray png;
    if (ImageInfo::detectType(*attachment.bytes) == Type::png) {
        png = *attachment.bytes;  // already a PNG that decodes: encoding it again changes nothing
    } else {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!QImageWriter(&buffer, "png").write(image))
            return std::nullopt;
    }
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// Points every image tag of `html` at its data URI, in document order.
std::optional<QString> embedImages(QString html, const QStringList& uris)
{
    static const QRegularExpression tagPattern(QStringLiteral("<img\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression srcPattern(QStringLiteral("src\\s*=\\s*([\"'])[\\s\\S]*?\\1"),
                                               QRegularExpression::CaseInsensitiveOption);
    std::vector<std::pair<qsizetype, qsizetype>> tags;
    for (auto it = tagPattern.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        tags.emplace_back(match.capturedStart(), match.capturedLength());
    }
    if (qsizetype(tags.size()) != uris.size())
        return std::nullopt;
    for (qsizetype k = qsizetype(tags.size()) - 1; k >= 0; --k) {
        const auto [start, length] = tags[size_t(k)];
        if (start < 0 || start + length > html.size())
            return std::nullopt;
        QString tag = html.mid(start, length);
        tag.replace(srcPattern, QStringLiteral("src=\"") + uris[k] + QLatin1Char('"'));
        html.replace(start, length, tag);
    }
    return html;
}

std::vector<Payload> partsOf(const std::vector<Clip>& clips, const QString& separator)
{
    std::vector<Payload> parts;
    for (size_t i = 0; i < clips.size(); ++i) {
        if (i > 0 && !separator.isEmpty()) {
            Payload::Representations separatorPart;
            separatorPart.insert(Type::string, separator.toUtf8());
            parts.emplace_back(std::move(separatorPart));
        }
        const std::vector<Payload> display = clips[i].displayPayloads();
        parts.insert(parts.end(), display.begin(), display.end());
    }
    return parts;
}

Outcome failed(Failure failure) { return {{}, failure}; }

}  // namespace

QString text(Failure failure)
{
    switch (failure) {
    case Failure::unsupported:
        return QStringLiteral("These items cannot be combined. Your selection is preserved.");
    case Failure::encoding:
        return QStringLiteral("Could not encode rich content. Your selection is preserved.");
    }
    return {};
}

Outcome compose(const std::vector<Clip>& clips, const QString& separator)
{
    if (clips.empty())
        return failed(Failure::unsupported);
    if (clips.size() == 1)
        return {clips.front().payloads, std::nullopt};
    for (const Clip& clip : clips)
        if (!clip.composable())
            return failed(Failure::unsupported);

    const std::optional<Combined> combined = combine(clips, separator);
    if (!combined)
        return failed(Failure::encoding);
    Payload::Representations representations;
    representations.insert(Type::string, combined->clipTexts.join(separator).toUtf8());

    const std::optional<QByteArray> rtfd = RichTextFormat::writeFlatRtfd(combined->text);
    if (!rtfd)
        return failed(Failure::encoding);
    representations.insert(Type::rtfd, *rtfd);

    const std::optional<QByteArray> htmlBytes = RichTextFormat::writeHtml(combined->text);
    const std::optional<QString> html = htmlBytes ? decodeUtf8(*htmlBytes) : std::nullopt;
    if (!html)
        return failed(Failure::encoding);
    QStringList uris;
    bool attachmentFailed = false;
    for (const AttachmentRun& run : combined->text.attachmentRuns()) {
        if (!run.attachment)
            continue;
        if (std::optional<QString> uri = pngDataUri(*run.attachment))
            uris.append(*uri);
        else
            attachmentFailed = true;
    }
    if (attachmentFailed)
        return failed(Failure::encoding);
    const std::optional<QString> embedded = embedImages(*html, uris);
    if (!embedded)
        return failed(Failure::encoding);
    representations.insert(Type::html, embedded->toUtf8());

    if (uris.isEmpty())
        if (const std::optional<QByteArray> rtf = RichTextFormat::writeRtf(combined->text))
            representations.insert(Type::rtf, *rtf);

    representations.insert(CompositionType, ClipCoding::encodePayloads(partsOf(clips, separator)));
    return {{Payload(std::move(representations))}, std::nullopt};
}

}  // namespace tz::Composer
