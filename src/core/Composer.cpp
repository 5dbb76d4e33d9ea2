/*
 * Combines a selection of clips into one pasteable payload. A single clip comes back unchanged.
 * Several composable clips are first merged into one rich text, with pictures as attachments, rich
 * parts as read and plain parts in a 13-point style, together with each clip's plain text. From
 * that it writes plain text, flat RTFD, HTML with every picture inlined as a PNG data URI, and RTF
 * only when no picture was inlined. It also stores the encoded source parts under CompositionType.
 * Any part that fails to encode turns the whole result into an encoding failure.
 */
#include "Composer.h"

#include "ClipCoding.h"
#include "platform/ImageInfo.h"
#include "richtext/RichTextFormat.h"
#include "platform/TypeIdentifier.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>

namespace tz::Composer {
namespace {

// Wider pictures are scaled down to this width, keeping their aspect ratio.
constexpr double maximumAttachmentWidth = 640;  // points
constexpr double plainFontSize = 13;

struct Combined {
    RichText text;
    QStringList clipTexts;
};

// The picture of an image part, or none when the bytes are no image.
std::optional<TextAttachment> attachmentFor(const QByteArray& bytes)
{
    // QBuffer takes a non-const array, so the reader works on a copy of the bytes.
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
    // Example: 1280×800 gives scale 0.5 and a 640×400 attachment, while 320×200 keeps scale 1. A
    // width of 0 or 1 skips the division, so a zero width cannot divide by zero.
    const double scale = width <= 1 ? 1 : std::min(maximumAttachmentWidth / width, 1.0);
    const std::optional<QString> type = ImageInfo::detectType(bytes);
    // Falls back to "image" when the type is not detected or has no preferred extension.
    const QString extension =
        (type ? TypeIdentifier::preferredExtension(*type) : std::nullopt).value_or(QStringLiteral("image"));
    return TextAttachment{QStringLiteral("image.") + extension, bytes, QSizeF(width * scale, height * scale)};
}

// The rich text of a part: its RTFD, else its RTF, else its HTML.
std::optional<RichText> richTextOf(const Payload& part)
{
    // The order is the preference: the first format present that also reads successfully wins.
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
        // A separator goes only between clips, never before the first, and an empty one adds
        // nothing.
        if (i > 0 && !separator.isEmpty())
            result.text.appendText(separator, TextStyle());
        QString clipText;
        for (const Payload& part : clips[i].displayPayloads()) {
            // An image part becomes an attachment. One undecodable image fails the whole
            // combination, and compose reports that as an encoding failure.
            if (const std::optional<QByteArray> image = part.imageData()) {
                std::optional<TextAttachment> attachment = attachmentFor(*image);
                if (!attachment)
                    return std::nullopt;
                result.text.appendAttachment(std::move(*attachment));
                clipText += QStringLiteral("[Image]");
                continue;
            }
            // Even when the rich form is used, the plain text still feeds this clip's plain
            // string.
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

// A PNG data URI of an attachment's picture, always encoded anew; none when it
// does not decode or encode. Only the pixels and their colour space go in: text
// chunks and other notes of the source (a private comment in a screenshot) must
// not travel with the stack.
std::optional<QByteArray> pngDataUri(const TextAttachment& attachment)
{
    if (!attachment.bytes)
        return std::nullopt;
    QImage image = QImage::fromData(*attachment.bytes);
    if (image.isNull())
        return std::nullopt;
    const QColorSpace colorSpace = image.colorSpace();
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    // Conversion to a 32-bit format gives the writer a known layout. The colour space is read
    // before the move so it survives.
    const QImage pixels = std::move(image).convertToFormat(format);
    // An image over the same pixels, without a copy of them: a decoded picture
    // can take a gigabyte.
    QImage bare(pixels.constBits(), pixels.width(), pixels.height(), pixels.bytesPerLine(), pixels.format());
    bare.setColorSpace(colorSpace);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, "png").write(bare))
        return std::nullopt;
    return "data:image/png;base64," + png.toBase64();
}

std::vector<Payload> partsOf(const std::vector<Clip>& clips, const QString& separator)
{
    std::vector<Payload> parts;
    for (size_t i = 0; i < clips.size(); ++i) {
        // Separators are placed as combine places them, each as a payload holding only the
        // separator as a string.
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

}  // namespace

QString text(const Failure& failure)
{
    switch (failure.kind) {
    case Failure::Kind::unsupported:
        return QStringLiteral("These items cannot be combined. Your selection is preserved.");
    case Failure::Kind::encoding:
        return QStringLiteral("Could not encode rich content. Your selection is preserved.");
    case Failure::Kind::source:
    case Failure::Kind::system:
    case Failure::Kind::refused:
        break;
    }
    return {};
}

Outcome compose(const std::vector<Clip>& clips, const QString& separator)
{
    // An empty selection is unsupported. A single clip skips the composability check and returns
    // its payloads as they are.
    if (clips.empty())
        return failed(Failure::unsupported());
    if (clips.size() == 1)
        return clips.front().payloads;
    for (const Clip& clip : clips)
        if (!clip.isComposable())
            return failed(Failure::unsupported());

    const std::optional<Combined> combined = combine(clips, separator);
    if (!combined)
        return failed(Failure::encoding());
    Payload::Representations representations;
    // Images appear here as "[Image]" and clips are joined by the separator. Example: "a", "b" and
    // " / " give "a / b".
    representations.insert(Type::string, combined->clipTexts.join(separator).toUtf8());

    const std::optional<QByteArray> rtfd = RichTextFormat::writeFlatRtfd(combined->text);
    if (!rtfd)
        return failed(Failure::encoding());
    representations.insert(Type::rtfd, *rtfd);

    // Every picture goes into the HTML as PNG, whatever its own format.
    QList<QByteArray> uris;
    // Runs without an attachment are skipped. The URIs are collected in run order and passed to
    // writeHtml, and any picture that cannot be re-encoded fails the compose.
    for (const AttachmentRun& run : combined->text.attachmentRuns()) {
        if (!run.attachment)
            continue;
        std::optional<QByteArray> uri = pngDataUri(*run.attachment);
        if (!uri)
            return failed(Failure::encoding());
        uris.append(std::move(*uri));
    }
    const std::optional<QByteArray> html = RichTextFormat::writeHtml(combined->text, &uris);
    if (!html)
        return failed(Failure::encoding());
    representations.insert(Type::html, *html);

    // RTF is added only when no picture was inlined into the HTML. If RTF writing fails, it is
    // simply omitted instead of failing the compose.
    if (uris.isEmpty())
        if (const std::optional<QByteArray> rtf = RichTextFormat::writeRtf(combined->text))
            representations.insert(Type::rtf, *rtf);

    // The parts that make up the composition are kept encoded, so they can be recovered from the
    // result.
    representations.insert(CompositionType, ClipCoding::encodePayloads(partsOf(clips, separator)));
    return std::vector<Payload>{Payload(std::move(representations))};
}

}  // namespace tz::Composer
